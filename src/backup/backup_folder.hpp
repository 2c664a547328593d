// The backup folder, $XDG_STATE_HOME/quivo/backups: the automatic
// backups, named by date and time, the newest of each archive kept.
#pragma once

#include "backup/backup_file.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace backup {

// $XDG_STATE_HOME/quivo/backups, or ~/.local/state/quivo/backups when
// XDG_STATE_HOME is unset, empty or not absolute.
std::string cartella_dei_backup();
// Makes the folder and those above it that are missing (only the user's:
// a backup holds the whole log). 0 or the errno.
int crea_cartella(const std::string& cartella);

// A name a backup of the folder has: quivo-2026-12-24_173012.tar.gz,
// with -N before .tar.gz when several fall in one second.
bool nome_di_backup(std::string_view nome);

struct backup_trovato {
    std::string nome;
    std::uint64_t misura = 0;
    bool letto = false; // the manifest could be read
    std::string perche; // why not
    manifesto m;
};

// The backups in `cartella`, newest first (by the manifest's time, then
// by name; those that can't be read last).
std::vector<backup_trovato> elenco_dei_backup(const std::string& cartella);

// Removes the backups of the archive in the working directory beyond the
// newest `tieni` (never one whose manifest can't be read), and the hidden
// copies of backups whose program is gone.
void ruota(const std::string& cartella, int tieni);

// The automatic backup of the archive in the working directory (whose
// lock the caller holds) into the backup folder, then the rotation; the
// settings' `backup` says how many are kept, 0 none made. Empty when done
// or off, else the one line that says why it was not made. With
// `ai_segnali` an end signal stops it (the commands), else it waits for it
// to end (the interactive program, which ends on the signal anyway).
std::string backup_automatico(bool ai_segnali);

} // namespace backup

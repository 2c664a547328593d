// A backup: a .tar.gz of the archive's own files (country.lst, every
// <n>.cnt the list numbers, testo.qvo) with a manifest first, which names
// each file with its size and SHA-256. The same reading checks a backup
// read back after it is written and one that is about to be restored:
// only the archive's own names, regular files, each once, each as the
// manifest says, nothing the manifest does not name.
#pragma once

#include "command/command_error.hpp"
#include "platform/end_signals.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace backup {

// The first member of every backup.
inline constexpr const char* nome_manifesto = "quivo-backup.txt";
// The gzip level, gzip's own default: what `tar czf` uses too.
inline constexpr int livello_gzip = 6;

struct voce_manifesto {
    std::string nome;
    std::uint64_t misura = 0;
    std::string sha256; // 64 lower-case hex digits
    bool operator==(const voce_manifesto&) const = default;
};

struct manifesto {
    long long secondi = 0; // when it was made, seconds since the epoch
    std::string archivio;  // the archive's directory
    // `archivio` is the directory byte for byte. Not so for "." (a
    // directory that could not be named), nor in a backup of the first
    // format, which wrote the name as shown, '?' for what a terminal can't
    // show: then one name stands for several directories.
    bool archivio_esatto = false;
    long qso = 0;          // the QSOs of every <n>.cnt
    std::vector<voce_manifesto> file; // in the order of the members
    bool operator==(const manifesto&) const = default;
};

// The text of a manifest, always of the newest format, 2: as the first,
// but the archive's directory is written byte for byte, each byte a
// terminal can't show (and the backslash) as \xHH.
std::string testo_del_manifesto(const manifesto& m);
// The manifest from its text, of either format; empty when read, else
// why not.
std::string leggi_manifesto(std::string_view testo, manifesto& m);

// A file name a backup may hold (the manifest's, or an archive file's in
// the program's own spelling: country.lst, testo.qvo, 12.cnt).
bool nome_ammesso(std::string_view nome);

// Why something failed, for the exit code.
enum class guasto {
    nessuno,
    archivio,     // a file of the archive could not be read
    uscita,       // the backup (or the restored folder) could not be written
    backup,       // the backup file is missing, damaged or not one of ours
    destinazione, // a place the command may not write in (an archive file, a folder not empty)
    interrotto,   // an end signal came: nothing is left behind, the signal ends the program
};

struct esito {
    guasto tipo = guasto::nessuno;
    std::string perche;   // UTF-8, one line
    std::string percorso; // the backup written, the folder restored
    std::size_t file = 0; // the archive's files in it
    long qso = 0;
    std::string avviso = {}; // done, but with something to say (UTF-8, one line)
    bool riuscito() const { return tipo == guasto::nessuno; }
};
inline esito guasto_di(guasto tipo, std::string perche) { return {tipo, std::move(perche), {}}; }

// The end signals held back while a command works, and looked at between
// two pieces of work: one that came makes the work give up cleanly, and
// it ends the program once they are let through again. The interactive
// program has handlers of its own that only set a flag, and doesn't use
// this.
using platform::segnale_in_attesa;
using platform::segnali_trattenuti;

// Where a backup goes: a new file of a dated name in `cartella` (never
// over another), or the file `file` (replaced when there).
struct destinazione {
    std::string cartella;
    std::string file;
};

// Writes a backup of the archive in the working directory, whose lock the
// caller holds. The backup is written into a file of no name (or a hidden
// one) beside its place, flushed to the disk, read back and checked, and
// only then given its name; it is readable by its owner alone. A sheet
// (testo.qvo) that is no file, as a folder or a FIFO, is no sheet for the
// program, and is left out, with an `avviso`. The hidden copies that a
// killed backup left in that folder go first.
esito scrivi_backup(const destinazione& dove);

// What a member read from a backup is handed on to: its name, a piece of
// its data; called once more with no data at its end. 0 or an errno.
using ricevitore = std::function<int(const std::string& nome, std::string_view dati, bool fine, long long mtime)>;

// Reads the whole backup from `fd` (from where it stands), checking it.
// Only the manifest when `solo_manifesto`.
esito leggi_backup(int fd, manifesto& m, const ricevitore& ricevi = {}, bool solo_manifesto = false);

// The file at `percorso` is the one the manifest's line names: its size
// and its SHA-256.
bool come_nel_manifesto(const std::string& percorso, const voce_manifesto& v);

// The working directory byte for byte: the archive a backup is of; empty
// when it can't be named (longer than any manifest holds).
std::string archivio_corrente();

// The command kit's, for the text of a backup and the errno of its files.
using command::causa;
using command::mostrabile;
// The same for a file or folder being written that is not the archive's:
// a read-only one is not "archivio in sola lettura".
std::string causa_in_scrittura(int errore);

// .quivo-backup-<pid>-<n>.tmp, the hidden copy of a backup being written:
// the pid, else 0.
long pid_della_copia(std::string_view nome);
// The process `pid` is gone: what it left is a leftover.
bool processo_finito(long pid);

} // namespace backup

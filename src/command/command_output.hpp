// The one writer of a command's output: the file named with -o (or
// standard output, "-"), found through its links, refused when it is a
// file of the archive or the settings, and replaced only once the new one
// is whole (a temporary copy beside it, flushed and renamed over it). A
// pipe, a terminal or a device is written as it is, as standard output is.
#pragma once

#include "command/command_error.hpp"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace command {

// The words a command's output is told with.
struct parole_uscita {
    std::string_view comando;    // "export": the refusal starts with it
    std::string_view niente;     // "nulla è stato esportato": a file that stays as it was
    std::string_view incompleto; // "l'esportazione è incompleta": what went to a pipe or a device
    std::string_view rifiuto;    // "l'esportazione non lo sovrascrive"
    const char* uso = nullptr;   // the command's usage, after a refusal
};

// What a command writes into the descriptor it is given: 0 when all of it
// is there, the errno of a write that failed, or `gia_detto` for a failure
// of the command's own (a file it read) that it has said or will say:
// then the file stays as it was, and nothing more is said of a stream.
using scrittura = std::function<int(int fd)>;
inline constexpr int gia_detto = -1;

class uscita {
public:
    // Finds where `nome` leads ("-" for standard output); nothing is
    // opened yet. Refused: a missing folder, a folder, a file of the
    // archive (by archive::file_dell_archivio) or the settings file.
    errore trova(const std::string& nome, const parole_uscita& parole);
    // Standard output, a pipe, a terminal, a device: written as it is.
    bool diretta() const { return diretta_; }
    // The file replaced (its links followed), when not diretta().
    const std::string& file() const { return percorso_; }
    // Where to say what was written: standard error when the output is
    // standard output, where it would mix with what was written.
    std::FILE* riepilogo() const { return standard_ ? stderr : stdout; }
    // Opens, writes with `cosa`, flushes and names: nothing, or what went
    // wrong, and then a file stays as it was, with nothing left beside it.
    errore scrivi(const scrittura& cosa);

private:
    errore fallita(int e) const;

    std::string nome_;  // as the command line gave it
    const parole_uscita* parole_ = nullptr;
    std::string percorso_, cartella_, base_;
    bool standard_ = false, diretta_ = false, esiste_ = false;
    struct stat vecchio_ {};
};

// trova and scrivi in one.
errore scrivi_uscita(const std::string& nome, const parole_uscita& parole, const scrittura& cosa);

} // namespace command

// Runs the crash driver (and strace around it) in a directory of its own
// and compares the archive files before and after, byte for byte.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace robustezza {

// An archive as its files: name -> bytes.
using archivio_file = std::map<std::string, std::string>;

struct esito {
    bool ucciso = false; // ended by SIGKILL
    int codice = -1;     // exit code otherwise
    std::string uscita;  // what it printed
};

// Runs argv with `cartella` as working directory, stdin from /dev/null.
esito esegui(const std::vector<std::string>& argv, const std::filesystem::path& cartella);

void scrivi_archivio(const std::filesystem::path& cartella, const archivio_file& a);
archivio_file leggi_archivio(const std::filesystem::path& cartella);

// Names and sizes, for a failure message.
std::string descrivi(const archivio_file& a);

bool strace_presente();

// argv run under strace, killed (SIGKILL) at the `volta`-th call of the
// system call `chiamata`.
std::vector<std::string> ucciso_alla_chiamata(const char* chiamata, int volta, const std::vector<std::string>& argv);

} // namespace robustezza

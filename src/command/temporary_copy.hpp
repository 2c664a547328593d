// A file that shows up whole or not at all: written into a copy beside
// its place (of no name where the file system has such files, else of a
// hidden name), flushed to the disk, then given its name in one step, and
// the folder flushed after it. A copy that is not named goes: when the
// object goes, on every failure, and on the signals that end the program
// (a copy of no name goes with the process however it ends, SIGKILL too).
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace command {

class copia_temporanea {
public:
    copia_temporanea() = default;
    ~copia_temporanea();
    copia_temporanea(const copia_temporanea&) = delete;
    copia_temporanea& operator=(const copia_temporanea&) = delete;

    // Opens the copy in `cartella`, readable and writable, with the
    // permissions `modo` (less the umask). A hidden name is
    // .<radice>-<pid>-<n>.tmp. 0 or the errno.
    int apri(const std::string& cartella, std::string_view radice, mode_t modo);
    int fd() const { return fd_; }
    // The new file stands for `vecchio`: its owner and permissions, as far
    // as the system lets them be given.
    void come(const struct stat& vecchio);
    // Its data on the disk: 0 or the errno (after a failed flush the state
    // of the copy is unknown: it goes).
    int scarica();
    // Named `percorso`, in place of the file that has that name: 0 or the
    // errno, and the copy goes on a failure.
    int sostituisci(const std::string& percorso);
    // Named `percorso` only if nothing has that name: EEXIST, and the
    // copy stays for another name; 0 or another errno, and it goes.
    int prendi_se_libero(const std::string& percorso);

private:
    void togli();
    int chiudi_prima();
    int nome_nascosto();

    std::string cartella_, radice_;
    int fd_ = -1;
    bool senza_nome_ = false; // an O_TMPFILE copy, not yet linked
    std::string temporaneo_;  // a hidden name, while the copy has one
};

// Removes the hidden copy, if one exists now: for a handler of the end
// signals that ends the program its own way. No allocation, no lock.
void togli_copia_temporanea() noexcept;

} // namespace command

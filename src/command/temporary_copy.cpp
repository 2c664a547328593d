#include "command/temporary_copy.hpp"

#include "archive/directory_sync.hpp"
#include "base/file_descriptor.hpp"
#include "base/interrupted_call.hpp"
#include "platform/end_signals.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace command {
namespace {

// More hidden names than any run takes at once.
constexpr unsigned volte = 100;

// The hidden copies that exist now, for the handlers: fixed buffers, each
// changed only while the end signals are held back, so that a name the
// handlers know is always one on the disk.
constexpr int posti = 4;
char registrate[posti][PATH_MAX];
volatile std::sig_atomic_t usato[posti] = {};

void alla_fine(int segnale) {
    togli_copia_temporanea();
    // The handler was reset on entry: the signal, held until it returns,
    // then ends the program as it would have.
    std::raise(segnale);
}

// Each end signal that would end the program as it stands first removes
// the hidden copies. A signal ignored (nohup) or with a handler of the
// program's own (the logbook's) is left as it is: the program does not
// end on it there, and the copy goes with its owner.
void prepara_segnali() {
    static bool fatto = false;
    if (fatto) return;
    fatto = true;
    platform::per_ogni_segnale_di_fine([](int s) {
        struct sigaction prima {};
        if (::sigaction(s, nullptr, &prima) != 0 || prima.sa_handler != SIG_DFL) return;
        struct sigaction a {};
        a.sa_handler = alla_fine;
        a.sa_flags = SA_RESETHAND;
        sigfillset(&a.sa_mask);
        ::sigaction(s, &a, nullptr);
    });
}

// Called with the signals held back. False when there is no room (a name
// too long for the buffer, every place taken).
bool registra(const std::string& nome) {
    if (nome.size() >= PATH_MAX) return false;
    for (int i = 0; i < posti; ++i)
        if (!usato[i]) {
            std::memcpy(registrate[i], nome.c_str(), nome.size() + 1);
            usato[i] = 1;
            return true;
        }
    return false;
}

void cancella_registrazione(const std::string& nome) {
    for (int i = 0; i < posti; ++i)
        if (usato[i] && nome == registrate[i]) usato[i] = 0;
}

std::string nome_della_copia(const std::string& cartella, std::string_view radice, unsigned volta) {
    char coda[48];
    std::snprintf(coda, sizeof coda, "-%ld-%u.tmp", static_cast<long>(::getpid()), volta);
    // The radix shortened to leave room for the rest in a name's 255 bytes.
    return cartella + "/." + std::string(radice.substr(0, 180)) + coda;
}

} // namespace

void togli_copia_temporanea() noexcept {
    for (int i = 0; i < posti; ++i)
        if (usato[i]) {
            ::unlink(registrate[i]);
            usato[i] = 0;
        }
}

copia_temporanea::~copia_temporanea() { togli(); }

void copia_temporanea::togli() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    senza_nome_ = false;
    if (!temporaneo_.empty()) {
        const platform::segnali_trattenuti trattenuti;
        ::unlink(temporaneo_.c_str());
        cancella_registrazione(temporaneo_);
        temporaneo_.clear();
    }
}

int copia_temporanea::apri(const std::string& cartella, std::string_view radice, mode_t modo) {
    togli();
    cartella_ = cartella;
    radice_ = radice;
    // A copy of no name is named at the end through /proc: it needs /proc.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd_ = base::ritenta([&] { return ::open(cartella.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, modo); });
        if (fd_ >= 0) {
            senza_nome_ = true;
            return 0;
        }
        // A file system without them (FAT, an old kernel) takes a named one;
        // any other failure would be the named one's too.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    }
    prepara_segnali();
    for (unsigned volta = 0; volta < volte; ++volta) {
        const std::string nome = nome_della_copia(cartella_, radice_, volta);
        const platform::segnali_trattenuti trattenuti;
        fd_ = base::ritenta(
            [&] { return ::open(nome.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo); });
        if (fd_ < 0 && errno == EEXIST) continue;
        if (fd_ < 0) return errno;
        if (!registra(nome)) {
            ::close(fd_);
            fd_ = -1;
            ::unlink(nome.c_str());
            return ENAMETOOLONG;
        }
        temporaneo_ = nome;
        return 0;
    }
    return EEXIST;
}

void copia_temporanea::come(const struct stat& vecchio) {
    if (::fchown(fd_, vecchio.st_uid, vecchio.st_gid) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), vecchio.st_gid) != 0) {
        // Another owner's file, and a group we are not in: the new file is
        // the writer's own.
    }
    (void)::fchmod(fd_, vecchio.st_mode & 0777);
}

int copia_temporanea::scarica() {
    if (fd_ < 0) return EBADF;
    if (::fsync(fd_) == 0) return 0;
    const int e = errno;
    togli();
    return e;
}

int copia_temporanea::chiudi_prima() {
    if (fd_ < 0) return 0;
    const int e = base::chiudi(fd_);
    fd_ = -1;
    return e;
}

int copia_temporanea::nome_nascosto() {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd_);
    for (unsigned volta = 0; volta < volte; ++volta) {
        const std::string nome = nome_della_copia(cartella_, radice_, volta);
        if (!registra(nome)) return ENAMETOOLONG;
        if (::linkat(AT_FDCWD, proc, AT_FDCWD, nome.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporaneo_ = nome;
            senza_nome_ = false;
            return 0;
        }
        const int e = errno;
        cancella_registrazione(nome);
        if (e != EEXIST) return e;
    }
    return EEXIST;
}

int copia_temporanea::sostituisci(const std::string& percorso) {
    if (fd_ < 0 && temporaneo_.empty()) return EBADF;
    // A named copy is closed first, so that a close that fails (a network
    // file system that writes then) still leaves the old file.
    int errore = senza_nome_ ? 0 : chiudi_prima();
    if (!errore) {
        // The copy of no name gets one right before it takes the old
        // file's: nothing else runs between the two.
        const platform::segnali_trattenuti trattenuti;
        if (senza_nome_) errore = nome_nascosto();
        if (!errore && ::rename(temporaneo_.c_str(), percorso.c_str()) != 0) errore = errno;
        if (!errore) {
            cancella_registrazione(temporaneo_);
            temporaneo_.clear();
        }
    }
    togli();
    // The rename is done; a failure to flush the folder can't undo it.
    if (!errore) archive::sincronizza_cartella(cartella_);
    return errore;
}

int copia_temporanea::prendi_se_libero(const std::string& percorso) {
    if (fd_ < 0 && temporaneo_.empty()) return EBADF;
    int errore = 0;
    if (senza_nome_) {
        // A link never replaces what has the name.
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd_);
        if (::linkat(AT_FDCWD, proc, AT_FDCWD, percorso.c_str(), AT_SYMLINK_FOLLOW) != 0) errore = errno;
    } else if (!(errore = chiudi_prima())) {
        const platform::segnali_trattenuti trattenuti;
        if (::renameat2(AT_FDCWD, temporaneo_.c_str(), AT_FDCWD, percorso.c_str(), RENAME_NOREPLACE) != 0) {
            errore = errno;
            if (errore == EINVAL || errore == ENOSYS) {
                // A file system that can't refuse to replace: looked at first.
                struct stat st;
                errore = ::lstat(percorso.c_str(), &st) == 0 ? EEXIST
                         : ::rename(temporaneo_.c_str(), percorso.c_str()) != 0 ? errno
                                                                                 : 0;
            }
        }
        if (!errore) {
            cancella_registrazione(temporaneo_);
            temporaneo_.clear();
        }
    }
    if (errore == EEXIST) return errore;
    togli();
    if (!errore) archive::sincronizza_cartella(cartella_);
    return errore;
}

} // namespace command

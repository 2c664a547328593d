#include "archive/archive_lock.hpp"

#include "archive/archive_names.hpp"
#include "platform/ascii.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {
namespace {

int apri(const char* nome, int modo) {
    int fd;
    do fd = ::open(nome, modo | O_CLOEXEC | O_NOFOLLOW, 0644);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// 0 when locked, EWOULDBLOCK when another program holds it, else the errno.
int blocca(int fd) {
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
}

// The locked descriptor still names the file under `nome`: nobody
// removed or replaced it between the open and the lock.
bool ancora_li(int fd, const char* nome) {
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::lstat(nome, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void chiudi(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string& chi_sono() {
    static std::string chi = "QUIVO";
    return chi;
}

// A lock file's few bytes; none from one larger than a record.
constexpr std::size_t massimo_record = 512;

bool leggi_piccolo(int fd, std::string& s) {
    char b[massimo_record + 1];
    ssize_t n;
    do n = ::pread(fd, b, sizeof b, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0 || static_cast<std::size_t>(n) > massimo_record) return false;
    s.assign(b, static_cast<std::size_t>(n));
    return true;
}

bool scrivi_da_capo(int fd, const std::string& s) {
    if (::ftruncate(fd, 0) != 0) return false;
    return ::pwrite(fd, s.data(), s.size(), 0) == static_cast<ssize_t>(s.size());
}

} // namespace

void imposta_titolare(std::string chi) { chi_sono() = std::move(chi); }

titolare titolare_del_blocco() {
    titolare t;
    const int fd = apri(file_blocco, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return t;
    std::string s;
    struct stat st;
    const bool letto = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && leggi_piccolo(fd, s);
    ::close(fd);
    // The first line is the record: what follows it is not the holder's.
    const std::size_t fine_riga = s.find('\n');
    if (fine_riga != std::string::npos) s.resize(fine_riga + 1);
    const std::size_t spazio = s.find(' ');
    if (!letto || !s.ends_with('\n') || spazio == std::string::npos) return t;
    const long pid = platform::numero_di_cifre(std::string_view(s).substr(0, spazio), 9);
    // A record left by a program gone says nothing of who holds it now.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) return t;
    t.pid = pid;
    t.chi = s.substr(spazio + 1, s.size() - spazio - 2);
    return t;
}

blocco_archivio::~blocco_archivio() {
    chiudi(fd_);
    chiudi(cartella_);
}

int blocco_archivio::prendi() {
    if (preso()) return 0;
    // No archive here: start-up stops on the missing list, and a stray
    // lock file would be left in a directory that is not an archive.
    if (::access(nome_sul_disco("country.lst").c_str(), F_OK) != 0) return 0;
    // The directory is locked as well as the lock file: a lock file removed
    // by hand while a program runs would let a second one lock a new file,
    // but the directory can't go while it holds the archive. A file system
    // that can't lock a directory still has the lock file.
    cartella_ = apri(".", O_RDONLY | O_DIRECTORY);
    if (const int e = cartella_ >= 0 ? blocca(cartella_) : 0; e != 0) {
        chiudi(cartella_);
        if (e == EWOULDBLOCK) return EWOULDBLOCK;
    }
    // A lock file removed (by its holder giving up a start, or by hand)
    // between the open and the lock is locked for nothing: take the one
    // under the name again.
    for (int tentativo = 0; tentativo < 100; ++tentativo) {
        creato_ = true;
        int fd = apri(file_blocco, O_RDWR | O_CREAT | O_EXCL);
        if (fd < 0 && errno == EEXIST) {
            creato_ = false;
            fd = apri(file_blocco, O_RDWR);
        }
        // A directory we may not write in: an existing lock file can still
        // be locked read-only; without one, the directory is the lock.
        if (fd < 0) {
            creato_ = false;
            fd = apri(file_blocco, O_RDONLY);
        }
        // Nothing to lock at all: no other program can change this archive
        // either, so running unlocked loses nothing.
        if (fd < 0) return 0;
        const int e = blocca(fd);
        if (e == EWOULDBLOCK) {
            ::close(fd);
            chiudi(cartella_);
            return EWOULDBLOCK;
        }
        if (e != 0) {
            ::close(fd);
            return 0;
        }
        if (ancora_li(fd, file_blocco)) {
            fd_ = fd;
            scrivi_chi_lo_tiene();
            return 0;
        }
        ::close(fd);
    }
    return 0;
}

void blocco_archivio::scrivi_chi_lo_tiene() {
    // A lock file of someone else's stays as it was (one opened read-only,
    // or larger than a record).
    if ((!creato_ && !leggi_piccolo(fd_, prima_)) || (::fcntl(fd_, F_GETFL) & O_ACCMODE) != O_RDWR) return;
    scritto_ = true;
    scrivi_da_capo(fd_, std::to_string(::getpid()) + " " + chi_sono() + "\n");
}

void blocco_archivio::abbandona() {
    // Removed while still held, so that whoever opened it meanwhile finds
    // it gone once the lock is free and takes the one under the name; one
    // that was there before gets back what it held.
    if (fd_ >= 0 && creato_) ::unlink(file_blocco);
    else if (fd_ >= 0 && scritto_) scrivi_da_capo(fd_, prima_);
    chiudi(fd_);
    chiudi(cartella_);
}

} // namespace archive

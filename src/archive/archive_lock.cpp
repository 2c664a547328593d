#include "archive/archive_lock.hpp"

#include "archive/archive_names.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace archivio {
namespace {

int apri(const char* nome, int modo) {
    int fd;
    do fd = ::open(nome, modo | O_CLOEXEC | O_NOFOLLOW, 0644);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

blocco_archivio::~blocco_archivio() {
    if (fd_ >= 0) ::close(fd_);
}

int blocco_archivio::prendi() {
    if (fd_ >= 0) return 0;
    // No archive here: start-up stops on the missing list, and a stray
    // lock file would be left in a directory that is not an archive.
    if (::access(nome_sul_disco("country.lst").c_str(), F_OK) != 0) return 0;
    // The lock file is never truncated or removed: its contents don't
    // matter, and removing it would let two programs lock two files.
    int fd = apri(file_blocco, O_RDWR | O_CREAT);
    // A directory we may not write in: an existing lock file can still be
    // locked read-only; without one, the directory itself is the lock, so
    // that two programs that can't write here still exclude each other.
    if (fd < 0) fd = apri(file_blocco, O_RDONLY);
    if (fd < 0) fd = apri(".", O_RDONLY | O_DIRECTORY);
    // Nothing to lock at all: no other program can change this archive
    // either, so running unlocked loses nothing.
    if (fd < 0) return 0;
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int e = errno;
        ::close(fd);
        return e == EWOULDBLOCK ? EWOULDBLOCK : 0;
    }
    fd_ = fd;
    return 0;
}

} // namespace archivio

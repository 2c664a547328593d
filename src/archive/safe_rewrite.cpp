#include "archive/safe_rewrite.hpp"

#include "archive/archive_names.hpp"
#include "archive/directory_sync.hpp"
#include "archive/token_reader.hpp"
#include "base/file_descriptor.hpp"
#include "base/interrupted_call.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

int scrivi_tutto(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t k = base::ritenta([&] { return ::write(fd, p, n); });
        if (k < 0) return errno;
        if (k == 0) return EIO;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return 0;
}

namespace {

constexpr std::size_t soglia = 64 * 1024;

long modifiche_fatte = 0;

using base::chiudi;

// The temporary copy, made afresh: whatever stands under the fixed name (a
// stale copy, a FIFO that would block the open, a link that would send the
// copy elsewhere) is removed first, and the new file is created only if
// nothing took the name meanwhile, never through a link.
int crea_temporaneo(const char* nome) {
    if (::unlink(nome) != 0 && errno != ENOENT) return -errno;
    const int fd = base::ritenta([&] { return ::open(nome, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); });
    return fd >= 0 ? fd : -errno;
}

} // namespace

void scrittore_archivio::grezzo(std::string_view byte) {
    if (errore_) return;
    buf_.append(byte);
    if (buf_.size() >= soglia) scarica();
}

void scrittore_archivio::token(std::string_view t) {
    grezzo(t);
    grezzo("\r\n");
}

void scrittore_archivio::annulla(int errore) {
    if (!errore_) errore_ = errore;
    buf_.clear();
}

void scrittore_archivio::scarica() {
    if (!errore_ && !buf_.empty()) errore_ = scrivi_tutto(fd_, buf_.data(), buf_.size());
    buf_.clear();
}

namespace {

int riscrivi(const std::string& nome, const char* temporaneo,
             const std::function<void(scrittore_archivio&)>& contenuto, bool fine) {
    // The copy takes the place of the file under the name it has on disk.
    const std::string destinazione = nome_sul_disco(nome);
    const int fd = crea_temporaneo(temporaneo);
    if (fd < 0) return -fd;

    scrittore_archivio s(fd);
    contenuto(s);
    if (fine) s.byte("#FINE");
    s.scarica();
    int errore = s.errore();
    // After a failed fsync the state of the copy is unknown: give it up.
    if (!errore && ::fsync(fd) != 0) errore = errno;
    const int e_chiusura = chiudi(fd);
    if (!errore) errore = e_chiusura;
    if (!errore && ::rename(temporaneo, destinazione.c_str()) != 0) errore = errno;
    if (errore) {
        ::unlink(temporaneo);
        return errore;
    }
    ++modifiche_fatte;
    sincronizza_cartella(".");
    return 0;
}

} // namespace

int riscrivi_file(const std::string& nome, const char* temporaneo,
                  const std::function<void(scrittore_archivio&)>& contenuto) {
    return riscrivi(nome, temporaneo, contenuto, true);
}

int riscrivi_byte(const std::string& nome, const char* temporaneo,
                  const std::function<void(scrittore_archivio&)>& contenuto) {
    return riscrivi(nome, temporaneo, contenuto, false);
}

long modifiche() { return modifiche_fatte; }

int rimuovi_file(const std::string& nome) {
    if (::unlink(nome_sul_disco(nome).c_str()) != 0) return errno == ENOENT ? 0 : errno;
    ++modifiche_fatte;
    sincronizza_cartella(".");
    return 0;
}

int rimuovi_se_leggibile(const std::string& nome) {
    const std::string su_disco = nome_sul_disco(nome);
    struct stat st;
    if (::lstat(su_disco.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    {
        const lettore_token f(su_disco);
        // A link whose file is gone is there all the same.
        if (!f.aperto()) return f.errore() ? f.errore() : ENOENT;
    }
    return rimuovi_file(su_disco);
}

} // namespace archive

#include "backup/restore.hpp"

#include "archive/directory_sync.hpp"
#include "archive/regular_file.hpp"
#include "archive/safe_rewrite.hpp"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace backup {
namespace {

char minuscola(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// What stands in the folder: nothing, something, or an archive.
enum class contenuto { vuota, piena, archivio };

int esamina(const std::string& cartella, contenuto& c) {
    DIR* d = ::opendir(cartella.c_str());
    if (!d) return errno;
    c = contenuto::vuota;
    while (const dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        for (char& ch : n) ch = minuscola(ch);
        if (n == "country.lst") c = contenuto::archivio;
        else if (c == contenuto::vuota) c = contenuto::piena;
    }
    ::closedir(d);
    return 0;
}


// The files written into the hidden folder, and where they went: all of
// it taken back unless confirmed.
class lavoro {
public:
    lavoro(std::string nascosta, std::string finale, bool cartella_nuova)
        : nascosta_(std::move(nascosta)), finale_(std::move(finale)), nuova_(cartella_nuova) {}
    ~lavoro() {
        if (fd_ >= 0) ::close(fd_);
        if (fatto_) return;
        for (const auto& n : spostati_) ::unlink((finale_ + "/" + n).c_str());
        for (const auto& n : scritti_) ::unlink((nascosta_ + "/" + n).c_str());
        if (creata_) ::rmdir(nascosta_.c_str());
    }
    lavoro(const lavoro&) = delete;
    lavoro& operator=(const lavoro&) = delete;

    int crea() {
        if (::mkdir(nascosta_.c_str(), nuova_ ? 0777 : 0700) != 0) return errno;
        creata_ = true;
        return 0;
    }

    int ricevi(const std::string& nome, std::string_view dati, bool fine, long long mtime) {
        if (fd_ < 0 && !fine) {
            const std::string p = nascosta_ + "/" + nome;
            do fd_ = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            while (fd_ < 0 && errno == EINTR);
            if (fd_ < 0) return errno;
            scritti_.push_back(nome);
        }
        if (!fine) return archive::scrivi_tutto(fd_, dati.data(), dati.size());
        // An empty member gets its file at its end.
        if (fd_ < 0)
            if (const int e = ricevi(nome, "", false, mtime); e) return e;
        int e = ::fsync(fd_) == 0 ? 0 : errno;
        const timespec t[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), 0}};
        ::futimens(fd_, t);
        if (::close(fd_) != 0 && errno != EINTR && !e) e = errno;
        fd_ = -1;
        return e;
    }

    // Everything in its place: the hidden folder becomes the new one, or
    // each file moves from it into the empty one.
    int conferma() {
        archive::sincronizza_cartella(nascosta_);
        if (nuova_) {
            if (::rename(nascosta_.c_str(), finale_.c_str()) != 0) return errno;
            fatto_ = true;
            const std::size_t barra = finale_.rfind('/');
            archive::sincronizza_cartella(barra == std::string::npos ? "."
                                          : barra == 0                ? "/"
                                                                      : finale_.substr(0, barra));
            return 0;
        }
        for (const auto& n : scritti_) {
            const std::string da = nascosta_ + "/" + n, a = finale_ + "/" + n;
            if (::renameat2(AT_FDCWD, da.c_str(), AT_FDCWD, a.c_str(), RENAME_NOREPLACE) != 0) return errno;
            spostati_.push_back(n);
        }
        scritti_.clear();
        if (::rmdir(nascosta_.c_str()) != 0) return errno;
        creata_ = false;
        fatto_ = true;
        archive::sincronizza_cartella(finale_);
        return 0;
    }

private:
    std::string nascosta_, finale_;
    bool nuova_;
    bool creata_ = false, fatto_ = false;
    int fd_ = -1;
    std::vector<std::string> scritti_, spostati_;
};

} // namespace

esito ripristina(const std::string& file, const std::string& cartella_data, bool ai_segnali) {
    std::optional<segnali_trattenuti> trattenuti;
    if (ai_segnali) trattenuti.emplace();
    std::string cartella = cartella_data;
    while (cartella.size() > 1 && cartella.back() == '/') cartella.pop_back();

    const int fd = archive::apri_file_normale(file);
    if (fd < 0) return guasto_di(guasto::backup, file + ": " + causa(-fd));
    struct chiudi {
        int fd;
        ~chiudi() { ::close(fd); }
    } chiuso{fd};

    bool nuova = false;
    struct stat st;
    if (::stat(cartella.c_str(), &st) != 0) {
        if (errno != ENOENT) return guasto_di(guasto::uscita, cartella + ": " + causa(errno));
        nuova = true;
    } else if (!S_ISDIR(st.st_mode)) {
        return guasto_di(guasto::destinazione, cartella + ": non è una cartella");
    } else {
        contenuto c = contenuto::vuota;
        if (const int e = esamina(cartella, c)) return guasto_di(guasto::uscita, cartella + ": " + causa(e));
        if (c == contenuto::archivio) return guasto_di(guasto::destinazione, cartella + " contiene già un archivio");
        if (c == contenuto::piena) return guasto_di(guasto::destinazione, cartella + " non è vuota");
    }

    // All of it checked before anything is written.
    manifesto m;
    if (esito e = leggi_backup(fd, m); !e.riuscito()) return e;
    if (::lseek(fd, 0, SEEK_SET) != 0) return guasto_di(guasto::backup, file + ": " + causa(errno));

    std::string nascosta;
    char coda[64];
    std::snprintf(coda, sizeof coda, ".quivo-restore-%ld", static_cast<long>(::getpid()));
    if (nuova) {
        const std::size_t barra = cartella.rfind('/');
        const std::string sopra = barra == std::string::npos ? "" : cartella.substr(0, barra + 1);
        nascosta = sopra + coda;
    } else {
        nascosta = cartella + "/" + coda;
    }
    lavoro l(nascosta, cartella, nuova);
    if (const int e = l.crea()) return guasto_di(guasto::uscita, cartella + ": " + causa(e));
    // Checked once more as it is written: the file may have changed since.
    manifesto di_nuovo;
    if (esito e = leggi_backup(fd, di_nuovo,
                               [&](const std::string& nome, std::string_view dati, bool fine, long long mtime) {
                                   return l.ricevi(nome, dati, fine, mtime);
                               });
        !e.riuscito())
        return e;
    if (!(di_nuovo == m)) return guasto_di(guasto::backup, file + ": cambiato durante il ripristino");
    if (segnale_in_attesa()) return guasto_di(guasto::interrotto, "interrotto");
    if (const int e = l.conferma()) return guasto_di(guasto::uscita, cartella + ": " + causa(e));
    esito fatto;
    fatto.percorso = cartella;
    fatto.file = m.file.size();
    fatto.qso = m.qso;
    return fatto;
}

} // namespace backup

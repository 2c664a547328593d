#include "backup/restore.hpp"

#include "archive/directory_sync.hpp"
#include "archive/regular_file.hpp"
#include "archive/safe_rewrite.hpp"
#include "platform/ascii.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace backup {
namespace {

constexpr std::string_view inizio_nascosta = ".quivo-restore-";

std::string sopra(const std::string& cartella) {
    const std::size_t barra = cartella.rfind('/');
    return barra == std::string::npos ? "." : barra == 0 ? "/" : cartella.substr(0, barra);
}

// .quivo-restore-<pid>, the hidden folder of a restore: the pid, else 0.
long pid_del_ripristino(std::string_view nome) {
    if (!nome.starts_with(inizio_nascosta)) return 0;
    nome.remove_prefix(inizio_nascosta.size());
    const long pid = platform::numero_di_cifre(nome, 9);
    return pid < 0 ? 0 : pid;
}

std::vector<std::string> voci(const std::string& cartella, int& errore) {
    std::vector<std::string> v;
    errore = 0;
    DIR* d = ::opendir(cartella.c_str());
    if (!d) {
        errore = errno;
        return v;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") v.emplace_back(n);
    }
    ::closedir(d);
    return v;
}

bool c_e(const std::vector<std::string>& v, std::string_view n) { return std::find(v.begin(), v.end(), n) != v.end(); }

// The manifest a hidden folder inside DIR holds: the proof of which files
// in DIR came out of it. Empty when there is none, or only part of one
// (then nothing had been moved yet).
manifesto diario_in(const std::string& nascosta) {
    manifesto m;
    const int fd = archive::apri_file_normale(nascosta + "/" + nome_manifesto);
    if (fd < 0) return m;
    std::string testo;
    char b[64 * 1024];
    ssize_t n;
    while (testo.size() <= (1u << 20) && (n = ::read(fd, b, sizeof b)) > 0)
        testo.append(b, static_cast<std::size_t>(n));
    ::close(fd);
    if (!leggi_manifesto(testo, m).empty()) m = {};
    return m;
}

// The hidden folder `nome` in `cartella`, left by a restore that was
// killed (its process is gone), goes; it holds only what a restore
// writes, or it is not ours and stays. One inside the DIR it restored
// into (it holds the manifest) may have moved some files in already:
// those go too, each only if it is exactly the file of the manifest and
// the folder holds nothing else, unless all of it was moved (country.lst
// goes last), and then DIR is whole and keeps it.
void togli_rimasto(const std::string& cartella, const std::string& nome) {
    const std::string nascosta = cartella + "/" + nome;
    int errore = 0;
    const std::vector<std::string> dentro = voci(nascosta, errore);
    if (errore || !std::all_of(dentro.begin(), dentro.end(), [](const std::string& n) { return nome_ammesso(n); }))
        return;
    const manifesto m = diario_in(nascosta);
    const auto voce = [&](std::string_view n) {
        return std::find_if(m.file.begin(), m.file.end(), [&](const voce_manifesto& v) { return v.nome == n; });
    };
    const auto lista = voce("country.lst");
    const bool intero = lista != m.file.end() && !c_e(dentro, "country.lst") &&
                        come_nel_manifesto(cartella + "/country.lst", *lista);
    if (!m.file.empty() && !intero) {
        std::vector<std::string> spostati;
        for (const auto& n : voci(cartella, errore)) {
            if (n == nome) continue;
            const auto v = voce(n);
            // Something that did not come out of it: nothing is touched.
            if (v == m.file.end() || c_e(dentro, n) || !come_nel_manifesto(cartella + "/" + n, *v)) return;
            spostati.push_back(n);
        }
        if (errore) return;
        for (const auto& n : spostati) ::unlink((cartella + "/" + n).c_str());
    }
    // The manifest last: until it goes, a cleaning killed in turn is done
    // again by the next one.
    for (const auto& n : dentro)
        if (n != nome_manifesto) ::unlink((nascosta + "/" + n).c_str());
    ::unlink((nascosta + "/" + nome_manifesto).c_str());
    ::rmdir(nascosta.c_str());
    archive::sincronizza_cartella(cartella);
}

void togli_rimasti(const std::string& cartella) {
    int errore = 0;
    for (const auto& n : voci(cartella, errore))
        if (processo_finito(pid_del_ripristino(n))) togli_rimasto(cartella, n);
}

// What stands in the folder: nothing, something, or an archive.
enum class contenuto { vuota, piena, archivio };

int esamina(const std::string& cartella, contenuto& c) {
    int errore = 0;
    c = contenuto::vuota;
    for (std::string n : voci(cartella, errore)) {
        n = platform::in_minuscolo(n);
        if (n == "country.lst") c = contenuto::archivio;
        else if (c == contenuto::vuota) c = contenuto::piena;
    }
    return errore;
}

// The files written into the hidden folder, and where they went: all of
// it taken back unless confirmed.
class lavoro {
public:
    lavoro(std::string nascosta, std::string finale, bool dentro)
        : nascosta_(std::move(nascosta)), finale_(std::move(finale)), dentro_(dentro) {}
    ~lavoro() {
        if (fd_ >= 0) ::close(fd_);
        if (fatto_) return;
        for (const auto& n : spostati_) ::unlink((finale_ + "/" + n).c_str());
        for (const auto& n : scritti_) ::unlink((nascosta_ + "/" + n).c_str());
        if (diario_) ::unlink((nascosta_ + "/" + nome_manifesto).c_str());
        if (creata_) ::rmdir(nascosta_.c_str());
    }
    lavoro(const lavoro&) = delete;
    lavoro& operator=(const lavoro&) = delete;

    int crea(mode_t modo) {
        if (::mkdir(nascosta_.c_str(), modo) != 0) return errno;
        creata_ = true;
        return 0;
    }

    // Inside DIR, the manifest goes first, on the disk before any file.
    int scrivi_diario(const manifesto& m) {
        const std::string testo = testo_del_manifesto(m);
        if (const int e = ricevi(nome_manifesto, testo, false, m.secondi)) return e;
        diario_ = true;
        scritti_.pop_back();
        return ricevi(nome_manifesto, {}, true, m.secondi);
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

    // Everything in its place. Beside DIR, the hidden folder becomes DIR
    // in one rename (over an empty one too, which it replaces, taking on
    // its modes: `com_era`). Inside it, the files move in one by one,
    // country.lst last: until it is there DIR is no archive, and the next
    // restore takes the rest back out.
    int conferma(const struct stat* com_era) {
        archive::sincronizza_cartella(nascosta_);
        if (!dentro_) {
            if (com_era) {
                ::chmod(nascosta_.c_str(), com_era->st_mode & 07777);
                if (::lchown(nascosta_.c_str(), com_era->st_uid, com_era->st_gid) != 0) {
                    // Only a privileged user can give it away; it is the user's own anyway.
                }
            }
            if (::rename(nascosta_.c_str(), finale_.c_str()) != 0) return errno;
            fatto_ = true;
            archive::sincronizza_cartella(sopra(finale_));
            return 0;
        }
        std::stable_partition(scritti_.begin(), scritti_.end(),
                              [](const std::string& n) { return n != "country.lst"; });
        for (const auto& n : scritti_) {
            const std::string da = nascosta_ + "/" + n, a = finale_ + "/" + n;
            if (::renameat2(AT_FDCWD, da.c_str(), AT_FDCWD, a.c_str(), RENAME_NOREPLACE) != 0) return errno;
            spostati_.push_back(n);
        }
        archive::sincronizza_cartella(finale_);
        fatto_ = true;
        ::unlink((nascosta_ + "/" + nome_manifesto).c_str());
        ::rmdir(nascosta_.c_str());
        archive::sincronizza_cartella(finale_);
        return 0;
    }

private:
    std::string nascosta_, finale_;
    bool dentro_;
    bool creata_ = false, fatto_ = false, diario_ = false;
    int fd_ = -1;
    std::vector<std::string> scritti_, spostati_;
};

// Where the hidden folder can't be beside DIR, or can't become it (DIR is
// a mount point, the folder above it is not the user's...): inside DIR.
bool meglio_dentro(int errore) {
    return errore == EACCES || errore == EPERM || errore == EROFS || errore == EXDEV || errore == EBUSY ||
           errore == EINVAL;
}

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

    // What killed restores left, beside DIR and in it, goes first.
    togli_rimasti(sopra(cartella));
    bool nuova = false;
    struct stat st;
    if (::lstat(cartella.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // DIR through a link: the folder it leads to is the one restored.
        if (char* vera = ::realpath(cartella.c_str(), nullptr)) {
            cartella = vera;
            std::free(vera);
        }
    }
    if (::stat(cartella.c_str(), &st) != 0) {
        if (errno != ENOENT) return guasto_di(guasto::uscita, cartella + ": " + causa_in_scrittura(errno));
        nuova = true;
    } else if (!S_ISDIR(st.st_mode)) {
        return guasto_di(guasto::destinazione, cartella + ": non è una cartella");
    } else {
        togli_rimasti(cartella);
        contenuto c = contenuto::vuota;
        if (const int e = esamina(cartella, c)) return guasto_di(guasto::uscita, cartella + ": " + causa(e));
        if (c == contenuto::archivio) return guasto_di(guasto::destinazione, cartella + " contiene già un archivio");
        if (c == contenuto::piena) return guasto_di(guasto::destinazione, cartella + " non è vuota");
    }
    const std::string su = sopra(cartella);
    // The working directory stays where it is, and a mount point can't be
    // replaced: those are restored into from inside.
    bool dentro = false;
    if (!nuova) {
        struct stat qui, sopra_st;
        dentro = (::stat(".", &qui) == 0 && qui.st_dev == st.st_dev && qui.st_ino == st.st_ino) ||
                 (::stat(su.c_str(), &sopra_st) == 0 && sopra_st.st_dev != st.st_dev);
    }

    // All of it checked before anything is written.
    manifesto m;
    if (esito e = leggi_backup(fd, m); !e.riuscito()) return e;

    char coda[64];
    std::snprintf(coda, sizeof coda, "%.*s%ld", static_cast<int>(inizio_nascosta.size()), inizio_nascosta.data(),
                  static_cast<long>(::getpid()));
    for (;;) {
        if (::lseek(fd, 0, SEEK_SET) != 0) return guasto_di(guasto::backup, file + ": " + causa(errno));
        lavoro l((dentro ? cartella : su) + "/" + coda, cartella, dentro);
        // Closed to others while it is written; a new DIR gets the modes
        // a new folder has.
        if (const int e = l.crea(nuova ? 0777 : 0700)) {
            if (!dentro && !nuova && meglio_dentro(e)) {
                dentro = true;
                continue;
            }
            return guasto_di(guasto::uscita, cartella + ": " + causa_in_scrittura(e));
        }
        if (dentro)
            if (const int e = l.scrivi_diario(m))
                return guasto_di(guasto::uscita, cartella + ": " + causa_in_scrittura(e));
        // Checked once more as it is written: the file may have changed since.
        manifesto di_nuovo;
        if (esito e = leggi_backup(fd, di_nuovo,
                                   [&](const std::string& nome, std::string_view dati, bool fine, long long mtime) {
                                       return l.ricevi(nome, dati, fine, mtime);
                                   });
            !e.riuscito()) {
            if (e.tipo == guasto::uscita) e.perche = cartella + ": " + e.perche;
            return e;
        }
        if (!(di_nuovo == m)) return guasto_di(guasto::backup, file + ": cambiato durante il ripristino");
        if (segnale_in_attesa()) return guasto_di(guasto::interrotto, "interrotto");
        if (const int e = l.conferma(nuova ? nullptr : &st)) {
            if (e == ENOTEMPTY || e == EEXIST) return guasto_di(guasto::destinazione, cartella + " non è vuota");
            if (!dentro && !nuova && meglio_dentro(e)) {
                dentro = true;
                continue;
            }
            return guasto_di(guasto::uscita, cartella + ": " + causa_in_scrittura(e));
        }
        break;
    }
    esito fatto;
    fatto.percorso = cartella;
    fatto.file = m.file.size();
    fatto.qso = m.qso;
    return fatto;
}

} // namespace backup

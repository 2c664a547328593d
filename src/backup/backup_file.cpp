#include "backup/backup_file.hpp"

#include "archive/country_list.hpp"
#include "archive/directory_sync.hpp"
#include "archive/regular_file.hpp"
#include "archive/token_reader.hpp"
#include "archive/write_error.hpp"
#include "platform/ascii.hpp"
#include "platform/cp437.hpp"
#include "platform/end_signals.hpp"

#include "backup/tar_gz.hpp"

#include <nettle/sha2.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <algorithm>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {
namespace {

sigset_t maschera_precedente;
int trattenuti = 0;

constexpr std::size_t pezzo = 1 << 20;
// A manifest is a few kB; one much larger is not ours.
constexpr std::size_t massimo_manifesto = 1 << 20;

std::string esadecimale(const std::uint8_t* d, std::size_t n) {
    static constexpr char cifre[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += cifre[d[i] >> 4];
        s += cifre[d[i] & 15];
    }
    return s;
}

struct impronta {
    sha256_ctx ctx;
    impronta() { sha256_init(&ctx); }
    void aggiungi(const void* p, std::size_t n) { sha256_update(&ctx, n, static_cast<const std::uint8_t*>(p)); }
    std::string fine() {
        std::uint8_t d[SHA256_DIGEST_SIZE];
        sha256_digest(&ctx, sizeof d, d);
        return esadecimale(d, sizeof d);
    }
};

// The archive's files, each opened as the program opens it (a DOS name
// in any case), under the program's own name.
struct file_da_salvare {
    std::string nome;
    std::uint64_t misura = 0;
    long long mtime = 0;
};

int leggi_tutto(int fd, std::uint64_t misura, const std::function<void(const char*, std::size_t)>& usa,
                std::vector<char>& buf) {
    std::uint64_t letti = 0;
    while (letti < misura) {
        const std::size_t chiedi = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), misura - letti));
        const ssize_t k = ::read(fd, buf.data(), chiedi);
        if (k < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Shorter than when it was measured: cut meanwhile.
        if (k == 0) return EIO;
        usa(buf.data(), static_cast<std::size_t>(k));
        letti += static_cast<std::uint64_t>(k);
    }
    return 0;
}

class file_aperto {
public:
    explicit file_aperto(int fd) : fd_(fd) {}
    ~file_aperto() {
        if (fd_ >= 0) ::close(fd_);
    }
    file_aperto(const file_aperto&) = delete;
    file_aperto& operator=(const file_aperto&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The list of the files to save, with their size, checksum and the QSO
// count: the first reading of each.
esito elenca_file(std::vector<file_da_salvare>& file, manifesto& m, std::vector<char>& buf, std::string& avviso) {
    int paesi = 0;
    {
        archive::lettore_token lista("country.lst");
        if (!lista.aperto() && !lista.errore()) return guasto_di(guasto::archivio, "country.lst: " + causa(ENOENT));
        std::string_view t;
        while (lista.prossimo(t)) ++paesi;
        if (lista.errore()) return guasto_di(guasto::archivio, "country.lst: " + causa(lista.errore()));
    }
    std::vector<std::string> nomi{"country.lst"};
    for (int n = 1; n <= paesi; ++n) nomi.push_back(archive::nome_del_file(n));
    nomi.emplace_back("testo.qvo");
    for (std::size_t i = 0; i < nomi.size(); ++i) {
        const std::string& nome = nomi[i];
        const int fd = archive::apri_file_normale(nome);
        // A country without QSOs has no file, nor an archive without its sheet.
        if (fd == -ENOENT && i > 0) continue;
        // A sheet that is no file (a folder, a FIFO, a link to a device) is
        // no sheet for the program either.
        if ((fd == -EISDIR || fd == -ENODEV) && nome == "testo.qvo") {
            avviso = nome + ": " + causa(-fd) + ", lasciato fuori dal backup";
            continue;
        }
        if (fd < 0) return guasto_di(guasto::archivio, nome + ": " + causa(-fd));
        const file_aperto f(fd);
        struct stat st;
        if (::fstat(fd, &st) != 0) return guasto_di(guasto::archivio, nome + ": " + causa(errno));
        impronta h;
        const auto misura = static_cast<std::uint64_t>(st.st_size);
        if (const int e = leggi_tutto(fd, misura, [&](const char* p, std::size_t n) { h.aggiungi(p, n); }, buf))
            return guasto_di(guasto::archivio, nome + ": " + causa(e));
        file.push_back({nome, misura, static_cast<long long>(st.st_mtim.tv_sec)});
        m.file.push_back({nome, misura, h.fine()});
        if (nome.ends_with(".cnt")) {
            archive::lettore_token qso(nome);
            std::string_view t;
            while (qso.prossimo(t)) ++m.qso;
            if (qso.errore()) return guasto_di(guasto::archivio, nome + ": " + causa(qso.errore()));
        }
    }
    return {};
}

// The tar.gz itself, into `fd`.
esito scrivi_tar(int fd, const manifesto& m, const std::vector<file_da_salvare>& file, std::vector<char>& buf) {
    scrittore_tar t;
    if (!t.apri(fd, livello_gzip)) return guasto_di(guasto::uscita, t.errore());
    const std::string testo = testo_del_manifesto(m);
    if (!t.intestazione(nome_manifesto, testo.size(), m.secondi) || !t.dati(testo.data(), testo.size()))
        return guasto_di(guasto::uscita, t.errore());
    for (const auto& f : file) {
        if (segnale_in_attesa()) return guasto_di(guasto::interrotto, "interrotto");
        const int fd_file = archive::apri_file_normale(f.nome);
        if (fd_file < 0) return guasto_di(guasto::archivio, f.nome + ": " + causa(-fd_file));
        const file_aperto aperto(fd_file);
        if (!t.intestazione(f.nome, f.misura, f.mtime)) return guasto_di(guasto::uscita, t.errore());
        bool scritto = true;
        const int e = leggi_tutto(fd_file, f.misura, [&](const char* p, std::size_t n) {
            scritto = scritto && !segnale_in_attesa() && t.dati(p, n);
        }, buf);
        if (e) return guasto_di(guasto::archivio, f.nome + ": " + causa(e));
        if (segnale_in_attesa()) return guasto_di(guasto::interrotto, "interrotto");
        if (!scritto) return guasto_di(guasto::uscita, t.errore());
    }
    if (!t.chiudi()) return guasto_di(guasto::uscita, t.errore());
    return {};
}

// The backup's file until it is named: of no name where the file system
// has them, else a hidden one that a later backup removes once its
// program is gone.
struct copia {
    int fd = -1;
    std::string cartella;
    std::string temporaneo; // the hidden name, when it has one
    ~copia() {
        if (fd >= 0) ::close(fd);
        if (!temporaneo.empty()) ::unlink(temporaneo.c_str());
    }
};

// A backup holds the whole log: its owner's alone, whatever the umask (a
// file system without modes may refuse, and keeps what it has).
int solo_del_proprietario(copia& c) {
    ::fchmod(c.fd, 0600);
    return 0;
}

int apri_copia(copia& c) {
    if (::access("/proc/self/fd", X_OK) == 0) {
        do c.fd = ::open(c.cartella.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        while (c.fd < 0 && errno == EINTR);
        if (c.fd >= 0) return solo_del_proprietario(c);
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    }
    for (unsigned volta = 0; volta < 100; ++volta) {
        char nome[64];
        std::snprintf(nome, sizeof nome, "/.quivo-backup-%ld-%u.tmp", static_cast<long>(::getpid()), volta);
        const std::string p = c.cartella + nome;
        do c.fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        while (c.fd < 0 && errno == EINTR);
        if (c.fd >= 0) {
            c.temporaneo = p;
            return solo_del_proprietario(c);
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// The hidden copies that backups killed on the way left in `cartella`.
void togli_copie_rimaste(const std::string& cartella) {
    DIR* d = ::opendir(cartella.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d))
        if (processo_finito(pid_della_copia(e->d_name))) ::unlinkat(::dirfd(d), e->d_name, 0);
    ::closedir(d);
}

// Gives the copy the name `nome`: without `sostituisci`, only if no file
// has it (EEXIST otherwise).
int dai_nome(copia& c, const std::string& nome, bool sostituisci) {
    if (c.temporaneo.empty()) {
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", c.fd);
        if (!sostituisci) return ::linkat(AT_FDCWD, proc, AT_FDCWD, nome.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        // A hidden name first, then over the old file in one step.
        for (unsigned volta = 0; volta < 100; ++volta) {
            char coda[64];
            std::snprintf(coda, sizeof coda, "/.quivo-backup-%ld-%u.tmp", static_cast<long>(::getpid()), volta);
            const std::string p = c.cartella + coda;
            if (::linkat(AT_FDCWD, proc, AT_FDCWD, p.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                c.temporaneo = p;
                break;
            }
            if (errno != EEXIST) return errno;
        }
        if (c.temporaneo.empty()) return EEXIST;
    }
    if (sostituisci) {
        if (::rename(c.temporaneo.c_str(), nome.c_str()) != 0) return errno;
    } else if (::renameat2(AT_FDCWD, c.temporaneo.c_str(), AT_FDCWD, nome.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return errno;
        // A file system that can't refuse to replace: looked at first.
        struct stat st;
        if (::lstat(nome.c_str(), &st) == 0) return EEXIST;
        if (::rename(c.temporaneo.c_str(), nome.c_str()) != 0) return errno;
    }
    c.temporaneo.clear();
    return 0;
}


std::string nome_datato(std::time_t t, unsigned volta) {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char b[64];
    std::strftime(b, sizeof b, "quivo-%Y-%m-%d_%H%M%S", &tm);
    std::string s = b;
    if (volta) s += "-" + std::to_string(volta);
    return s + ".tar.gz";
}

// The first count free for a backup made in second `t`: after every one
// of that second already there, so that a name freed by the rotation is
// never taken again by a newer backup, which would then sort as older.
unsigned primo_contatore(const std::string& cartella, std::time_t t) {
    const std::string base = nome_datato(t, 0);
    const std::string prefisso = base.substr(0, base.size() - 7);
    unsigned primo = 0;
    if (DIR* d = ::opendir(cartella.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string_view n = e->d_name;
            if (!n.starts_with(prefisso) || !n.ends_with(".tar.gz")) continue;
            const std::string_view resto = n.substr(prefisso.size(), n.size() - prefisso.size() - 7);
            if (resto.empty()) primo = std::max(primo, 1u);
            else if (resto[0] == '-')
                primo = std::max(primo, static_cast<unsigned>(std::strtoul(std::string(resto.substr(1)).c_str(), nullptr, 10)) + 1);
        }
        ::closedir(d);
    }
    return primo;
}

// The directory's bytes in the manifest: as they are where a terminal
// shows them, each other byte, and the backslash, as \xHH.
std::string cifrato(std::string_view percorso) {
    static constexpr char cifre[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < percorso.size();) {
        const std::size_t da = i;
        const char32_t u = platform::decodifica_utf8(percorso, i);
        if (command::si_mostra(u) && u != '\\') {
            s.append(percorso.substr(da, i - da));
            continue;
        }
        for (std::size_t j = da; j < i; ++j) {
            const auto b = static_cast<unsigned char>(percorso[j]);
            s += "\\x";
            s += cifre[b >> 4];
            s += cifre[b & 15];
        }
    }
    return s;
}

bool decifrato(std::string_view testo, std::string& percorso) {
    percorso.clear();
    const auto cifra = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (std::size_t i = 0; i < testo.size(); ++i) {
        if (testo[i] != '\\') {
            percorso += testo[i];
            continue;
        }
        if (testo.size() - i < 4 || testo[i + 1] != 'x' || cifra(testo[i + 2]) < 0 || cifra(testo[i + 3]) < 0)
            return false;
        percorso += static_cast<char>(cifra(testo[i + 2]) * 16 + cifra(testo[i + 3]));
        i += 3;
    }
    // One spelling for each directory: what could be written as it is was.
    return !percorso.empty() && cifrato(percorso) == testo;
}

// A member's data as the reader hands it out, with the offsets it says:
// one that skips (a sparse member) is not ours.
esito leggi_dati(lettore_tar& t, const std::string& nome, std::uint64_t atteso, std::string* tutto, impronta& h,
                 const ricevitore& ricevi, long long mtime) {
    std::uint64_t letti = 0;
    for (;;) {
        if (segnale_in_attesa()) return guasto_di(guasto::interrotto, "interrotto");
        std::string_view dati;
        std::uint64_t da = 0;
        const int r = t.blocco(dati, da);
        if (r == 0) break;
        if (r < 0) return guasto_di(guasto::backup, nome + ": " + t.errore());
        if (da != letti) return guasto_di(guasto::backup, nome + ": file con buchi");
        if (letti + dati.size() > atteso)
            return guasto_di(guasto::backup, nome + ": più lungo di quanto dice il manifesto");
        h.aggiungi(dati.data(), dati.size());
        if (tutto) tutto->append(dati);
        if (ricevi && !dati.empty())
            if (const int e = ricevi(nome, dati, false, mtime)) return guasto_di(guasto::uscita, nome + ": " + causa(e));
        letti += dati.size();
    }
    if (letti != atteso) return guasto_di(guasto::backup, nome + ": più corto di quanto dice il manifesto");
    return {};
}

} // namespace

segnali_trattenuti::segnali_trattenuti() {
    if (trattenuti++ > 0) return;
    const sigset_t s = platform::segnali_di_fine();
    ::sigprocmask(SIG_BLOCK, &s, &maschera_precedente);
}

segnali_trattenuti::~segnali_trattenuti() {
    if (--trattenuti > 0) return;
    ::sigprocmask(SIG_SETMASK, &maschera_precedente, nullptr);
}

bool segnale_in_attesa() {
    if (trattenuti == 0) return false;
    sigset_t s;
    if (::sigpending(&s) != 0) return false;
    bool in_attesa = false;
    platform::per_ogni_segnale_di_fine([&](int x) {
        if (sigismember(&s, x) == 1 && sigismember(&maschera_precedente, x) != 1) {
            // A signal ignored from the start (nohup) stays ignored.
            struct sigaction sa {};
            if (::sigaction(x, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN) return;
            in_attesa = true;
        }
    });
    return in_attesa;
}

std::string archivio_corrente() {
    // Deeper than the 4 kB a path may have when it is given whole: the C
    // library walks up to name it. A quarter of the largest manifest, so
    // that the name fits however many bytes are written as \xHH.
    std::vector<char> b(massimo_manifesto / 4);
    return ::getcwd(b.data(), b.size()) ? std::string(b.data()) : std::string();
}

bool come_nel_manifesto(const std::string& percorso, const voce_manifesto& v) {
    const int fd = archive::apri_file_normale(percorso);
    if (fd < 0) return false;
    const file_aperto f(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) != v.misura) return false;
    std::vector<char> buf(64 * 1024);
    impronta h;
    return leggi_tutto(fd, v.misura, [&](const char* p, std::size_t n) { h.aggiungi(p, n); }, buf) == 0 &&
           h.fine() == v.sha256;
}

std::string causa_in_scrittura(int errore) { return errore == EROFS ? "in sola lettura" : causa(errore); }

bool processo_finito(long pid) {
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
           errno == ESRCH;
}

long pid_della_copia(std::string_view nome) {
    constexpr std::string_view inizio = ".quivo-backup-";
    if (!nome.starts_with(inizio) || !nome.ends_with(".tmp")) return 0;
    const std::string_view resto = nome.substr(inizio.size());
    const std::size_t trattino = resto.find('-');
    if (trattino == std::string_view::npos) return 0;
    const long pid = platform::numero_di_cifre(resto.substr(0, trattino), 9);
    return pid < 0 ? 0 : pid;
}

bool nome_ammesso(std::string_view n) {
    if (n == nome_manifesto || n == "country.lst" || n == "testo.qvo") return true;
    if (!n.ends_with(".cnt")) return false;
    const std::string_view numero = n.substr(0, n.size() - 4);
    return numero.size() <= 9 && platform::solo_cifre(numero) && numero[0] != '0';
}

std::string testo_del_manifesto(const manifesto& m) {
    std::string s = "quivo-backup 2\n";
    s += "creato " + std::to_string(m.secondi) + "\n";
    s += "archivio " + (m.archivio_esatto ? cifrato(m.archivio) : std::string(".")) + "\n";
    s += "qso " + std::to_string(m.qso) + "\n";
    for (const auto& f : m.file) s += "file " + f.nome + " " + std::to_string(f.misura) + " " + f.sha256 + "\n";
    return s;
}

std::string leggi_manifesto(std::string_view testo, manifesto& m) {
    m = {};
    int riga = 0;
    const auto numero = [](std::string_view v, auto& n) {
        const auto [fine, err] = std::from_chars(v.data(), v.data() + v.size(), n);
        return err == std::errc() && fine == v.data() + v.size() && !v.empty() && v[0] != '-' && v[0] != '+';
    };
    std::set<std::string, std::less<>> visti;
    bool lista = false, prima_versione = false;
    while (!testo.empty()) {
        const std::size_t a_capo = testo.find('\n');
        if (a_capo == std::string_view::npos) return "manifesto senza fine di riga";
        const std::string_view r = testo.substr(0, a_capo);
        testo.remove_prefix(a_capo + 1);
        ++riga;
        const std::string dove = "manifesto, riga " + std::to_string(riga) + ": ";
        const std::size_t spazio = r.find(' ');
        const std::string_view chiave = r.substr(0, spazio);
        const std::string_view valore = spazio == std::string_view::npos ? std::string_view{} : r.substr(spazio + 1);
        const std::string_view attesa = riga == 1 ? "quivo-backup" : riga == 2 ? "creato" : riga == 3 ? "archivio"
                                        : riga == 4 ? "qso" : "file";
        if (chiave != attesa) return dove + "atteso \"" + std::string(attesa) + "\"";
        if (riga == 1) {
            if (valore != "1" && valore != "2") return dove + "versione sconosciuta";
            prima_versione = valore == "1";
        } else if (riga == 2) {
            if (!numero(valore, m.secondi)) return dove + "data non valida";
        } else if (riga == 3) {
            if (mostrabile(valore) != valore) return dove + "caratteri non ammessi";
            if (prima_versione) {
                // Shown as it was wherever it has no '?'.
                m.archivio = valore;
                m.archivio_esatto = valore.find('?') == std::string_view::npos;
            } else if (!decifrato(valore, m.archivio)) {
                return dove + "caratteri non ammessi";
            } else {
                m.archivio_esatto = true;
            }
            // A directory that could not be named.
            if (m.archivio == ".") m.archivio_esatto = false;
        } else if (riga == 4) {
            if (!numero(valore, m.qso)) return dove + "numero di QSO non valido";
        } else {
            voce_manifesto v;
            const std::size_t s1 = valore.find(' ');
            const std::size_t s2 = s1 == std::string_view::npos ? s1 : valore.find(' ', s1 + 1);
            if (s2 == std::string_view::npos) return dove + "riga incompleta";
            v.nome = valore.substr(0, s1);
            if (!nome_ammesso(v.nome) || v.nome == nome_manifesto) return dove + "nome non ammesso";
            if (!numero(valore.substr(s1 + 1, s2 - s1 - 1), v.misura)) return dove + "misura non valida";
            v.sha256 = valore.substr(s2 + 1);
            if (v.sha256.size() != 64 || v.sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
                return dove + "SHA-256 non valido";
            if (!visti.insert(v.nome).second) return dove + v.nome + " compare due volte";
            lista = lista || v.nome == "country.lst";
            m.file.push_back(std::move(v));
        }
    }
    if (riga < 4) return "manifesto incompleto";
    if (!lista) return "manifesto senza country.lst";
    return {};
}

esito leggi_backup(int fd, manifesto& m, const ricevitore& ricevi, bool solo_manifesto) {
    m = {};
    lettore_tar t;
    if (!t.apri(fd)) return guasto_di(guasto::backup, "non è un backup di QUIVO (" + t.errore() + ")");
    const std::string non_nostro = "non è un backup di QUIVO (non è un file .tar.gz)";
    std::size_t prossimo = 0;
    std::set<std::string> visti;
    bool manifesto_letto = false;
    for (;;) {
        lettore_tar::voce v;
        const int r = t.prossima(v);
        if (r == 0) break;
        if (r < 0) return guasto_di(guasto::backup, manifesto_letto || t.gzip() ? t.errore() : non_nostro);
        if (!t.gzip()) return guasto_di(guasto::backup, non_nostro);
        const std::string nome = mostrabile(v.nome);
        // Each refused for what it is, before its name is trusted.
        if (v.collegamento) return guasto_di(guasto::backup, "\"" + nome + "\": è un collegamento, non un file");
        if (!v.normale) return guasto_di(guasto::backup, "\"" + nome + "\": non è un file normale");
        if (!nome_ammesso(v.nome)) return guasto_di(guasto::backup, "\"" + nome + "\": nome non ammesso in un backup");
        if (!visti.insert(v.nome).second) return guasto_di(guasto::backup, nome + ": compare due volte");
        if (!v.misura_nota) return guasto_di(guasto::backup, nome + ": misura mancante");
        if (!manifesto_letto) {
            if (nome != nome_manifesto)
                return guasto_di(guasto::backup, "manca il manifesto " + std::string(nome_manifesto));
            if (v.misura > massimo_manifesto) return guasto_di(guasto::backup, "manifesto troppo grande");
            std::string testo;
            impronta h;
            if (esito x = leggi_dati(t, nome, v.misura, &testo, h, {}, 0); !x.riuscito()) return x;
            if (const std::string perche = leggi_manifesto(testo, m); !perche.empty())
                return guasto_di(guasto::backup, perche);
            manifesto_letto = true;
            if (solo_manifesto) return {};
            continue;
        }
        if (prossimo >= m.file.size() || m.file[prossimo].nome != nome)
            return guasto_di(guasto::backup, nome + ": il manifesto non lo elenca a questo posto");
        const voce_manifesto& atteso = m.file[prossimo++];
        if (v.misura != atteso.misura)
            return guasto_di(guasto::backup, nome + ": misura diversa da quella del manifesto");
        impronta h;
        if (esito x = leggi_dati(t, nome, v.misura, nullptr, h, ricevi, v.mtime); !x.riuscito()) return x;
        if (h.fine() != atteso.sha256)
            return guasto_di(guasto::backup, nome + ": SHA-256 diverso da quello del manifesto");
        if (ricevi)
            if (const int x = ricevi(nome, {}, true, v.mtime)) return guasto_di(guasto::uscita, nome + ": " + causa(x));
    }
    if (!manifesto_letto) return guasto_di(guasto::backup, "backup vuoto");
    if (prossimo != m.file.size()) return guasto_di(guasto::backup, m.file[prossimo].nome + ": manca dal backup");
    return {};
}

esito scrivi_backup(const destinazione& dove) {
    std::vector<char> buf(pezzo);
    manifesto m;
    m.secondi = static_cast<long long>(std::time(nullptr));
    m.archivio = archivio_corrente();
    m.archivio_esatto = !m.archivio.empty();
    if (m.archivio.empty()) m.archivio = ".";
    std::vector<file_da_salvare> file;
    std::string avviso;
    if (esito e = elenca_file(file, m, buf, avviso); !e.riuscito()) return e;

    copia c;
    c.cartella = dove.cartella;
    if (!dove.file.empty()) {
        const std::size_t barra = dove.file.rfind('/');
        c.cartella = barra == std::string::npos ? "." : barra == 0 ? "/" : dove.file.substr(0, barra);
    }
    togli_copie_rimaste(c.cartella);
    // And those of one whose -o was in the archive.
    if (c.cartella != ".") togli_copie_rimaste(".");
    if (const int e = apri_copia(c)) return guasto_di(guasto::uscita, c.cartella + ": " + causa_in_scrittura(e));
    if (esito e = scrivi_tar(c.fd, m, file, buf); !e.riuscito()) {
        if (e.tipo == guasto::uscita) e.perche = c.cartella + ": " + e.perche;
        return e;
    }
    // After a failed fsync the state of the copy is unknown: give it up.
    if (::fsync(c.fd) != 0) return guasto_di(guasto::uscita, c.cartella + ": " + causa_in_scrittura(errno));
    // Read back once, as a restore would read it.
    if (::lseek(c.fd, 0, SEEK_SET) != 0) return guasto_di(guasto::uscita, causa(errno));
    manifesto riletto;
    if (esito e = leggi_backup(c.fd, riletto); !e.riuscito()) {
        if (e.tipo == guasto::interrotto) return e;
        return guasto_di(guasto::uscita, "il backup riletto non torna: " + e.perche);
    }
    if (!(riletto == m)) return guasto_di(guasto::uscita, "il backup riletto non torna col manifesto");

    esito fatto;
    if (!dove.file.empty()) {
        if (const int e = dai_nome(c, dove.file, true))
            return guasto_di(guasto::uscita, dove.file + ": " + causa_in_scrittura(e));
        fatto.percorso = dove.file;
    } else {
        const unsigned primo = primo_contatore(dove.cartella, static_cast<std::time_t>(m.secondi));
        for (unsigned volta = primo;; ++volta) {
            if (volta == primo + 1000) return guasto_di(guasto::uscita, causa(EEXIST));
            const std::string nome = dove.cartella + "/" + nome_datato(static_cast<std::time_t>(m.secondi), volta);
            const int e = dai_nome(c, nome, false);
            if (e == EEXIST) continue;
            if (e) return guasto_di(guasto::uscita, dove.cartella + ": " + causa_in_scrittura(e));
            fatto.percorso = nome;
            break;
        }
    }
    archive::sincronizza_cartella(c.cartella);
    fatto.file = m.file.size();
    fatto.qso = m.qso;
    fatto.avviso = avviso;
    return fatto;
}

} // namespace backup

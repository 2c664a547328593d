// Nothing lost, whatever happens: every kind of change is killed at each
// of its system calls in turn and at random moments, and made to fail
// with the errors of a full or broken disk; the archive must always be
// byte for byte the old one or the new one, and the next start opens it.
#include "crash_harness.hpp"

#include "archive/write_error.hpp"
#include "platform/cp437.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <fcntl.h>
#include <iostream>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::cp437;

namespace fs = std::filesystem;
using robustezza::archivio_file;
using robustezza::esegui;
using robustezza::esito;

const std::string driver = QUIVO_CRASH_DRIVER;

using robustezza::file_di;

// The first twenty countries of the shipped list.
std::string lista_corta() {
    const std::string tutta = prova::leggi_file(fs::path(QUIVO_DATA_DIR) / "country.lst");
    std::size_t fine = 0;
    for (int i = 0; i < 20; ++i) fine = tutta.find("\r\n", fine) + 2;
    return tutta.substr(0, fine) + "#FINE";
}

// The keys of one QSO typed at F4 (confirmed with "e" after them).
const std::string un_qso = "5 ENTER 3 ENTER 1998 ENTER 14 ENTER 7 ENTER 27155 ENTER 0 "
                           "AB SPACE 12 ENTER XY ENTER ZZ SPACE ZZ ENTER 1 ";

// One kind of change, made by the whole program through its keys.
struct cambiamento {
    const char* nome;
    archivio_file vecchio;
    std::string tasti;       // the change, back to the main screen
    std::string vista;       // then to the page that shows what changed
    std::string file;        // the file it changes
    std::string temporaneo;  // through this temporary name
    std::string dopo_errore; // the keys that leave the command's error message
    bool file_per_file = false; // several files, each changed on its own
    // The start-up reads the file in two calls, and the change's copy is
    // the next to read it (the editor's pages read it before).
    bool lettura_dopo_l_avvio = false;
};

// At the QSO form, the arrows to field k.
std::string al_campo(int k) {
    std::string s;
    for (int i = 1; i < k; ++i) s += "DOWN ";
    return s;
}

std::vector<cambiamento> cambiamenti(int qso_nel_file) {
    const archivio_file base = {{"country.lst", lista_corta()},
                                {"2.cnt", file_di(0, qso_nel_file)},
                                {"3.cnt", file_di(0, 3, "Ok")},
                                {"7.cnt", file_di(0, 1)}};
    return {
        {"new_QSO_appended", base, "DOWN F4 " + un_qso + "e", "HOME", "2.cnt", "$$$$$$$$.tmp",
         "SPACE a", false, true},
        {"first_QSO_of_a_country", base, "INS 5 ENTER F4 " + un_qso + "e", "HOME", "5.cnt",
         "$$$$$$$$.tmp", "SPACE a"},
        {"re_ordering", base, "DOWN r SPACE", "HOME", "2.cnt", "qso.tmp", "", false, true},
        {"country_renamed", base, "DOWN DOWN F3 m Nuovo SPACE nome ENTER s", "HOME", "country.lst",
         "country.tmp", "SPACE", false, true},
        {"country_appended", base, "F3 i Ultimo SPACE paese ENTER", "INS 2 1 ENTER", "country.lst",
         "country.tmp", "SPACE", false, true},
        {"QSO_edited", base, "DOWN ENTER e ENTER " + al_campo(8) + "ENTER 1 ESC", "HOME", "2.cnt",
         "########.tmp", ""},
        {"QSO_deleted", base, "DOWN ENTER e DOWN ENTER BS s ESC", "HOME", "2.cnt", "########.tmp", ""},
        {"last_QSO_deleted", base, "INS 7 ENTER ENTER e ENTER BS s", "HOME", "7.cnt", "", ""},
        {"archive_wiped", base, "a 2 s s", "ENTER HOME", "2.cnt", "", "", true},
    };
}

std::vector<std::string> con_driver(const cambiamento& k) {
    return {driver, "tasti", k.tasti + " " + k.vista};
}

// The archive without the lock file and without a temporary copy that a
// crash may leave (the next change simply overwrites it).
archivio_file archivio_di(const fs::path& d, const std::string& temporaneo) {
    archivio_file a = robustezza::leggi_archivio(d);
    a.erase("quivo.lck");
    if (!temporaneo.empty()) a.erase(temporaneo);
    return a;
}

// Old or new; for a change of several files, each file old or new.
bool vecchio_o_nuovo(const cambiamento& k, const archivio_file& ora, const archivio_file& nuovo) {
    if (ora == k.vecchio || ora == nuovo) return true;
    if (!k.file_per_file) return false;
    archivio_file tutti = k.vecchio;
    tutti.insert(nuovo.begin(), nuovo.end());
    for (const auto& f : ora) tutti.insert(f);
    for (const auto& [nome, _] : tutti) {
        const auto a = ora.find(nome), v = k.vecchio.find(nome), n = nuovo.find(nome);
        const bool come_vecchio = a == ora.end() ? v == k.vecchio.end() : v != k.vecchio.end() && v->second == a->second;
        const bool come_nuovo = a == ora.end() ? n == nuovo.end() : n != nuovo.end() && n->second == a->second;
        if (!come_vecchio && !come_nuovo) return false;
    }
    return true;
}

// The list window as the driver's last screen shows it.
std::string finestra_lista(const std::string& uscita) {
    const std::size_t i = uscita.rfind("--- fine");
    if (i == std::string::npos) return {};
    std::size_t riga = uscita.find('\n', i) + 1;
    for (int y = 1; y < 6; ++y) riga = uscita.find('\n', riga) + 1;
    std::string lista;
    for (int y = 6; y <= 19; ++y) {
        const std::size_t fine = uscita.find('\n', riga);
        std::string r = uscita.substr(riga, fine - riga);
        // The marker's column: where it was is a blank, not the window's fill.
        if (r.size() >= 48) r[47] = '?';
        lista += r + "\n";
        riga = fine + 1;
    }
    return lista;
}

// What a fresh start shows on the files as they are now.
std::string lista_da_capo(const cambiamento& k, const fs::path& d) {
    return finestra_lista(esegui({driver, "tasti", k.vista}, d).uscita);
}

class Crash : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
    fs::path lavoro() const { return dir.percorso() / "archivio"; }

    // The archive after the change, made once without trouble; the list
    // in memory shows what a fresh start shows.
    archivio_file nuovo_di(const cambiamento& k) {
        robustezza::scrivi_archivio(lavoro(), k.vecchio);
        const esito e = esegui(con_driver(k), lavoro());
        EXPECT_EQ(e.codice, 2) << k.nome << "\n" << e.uscita.substr(e.uscita.size() - 2100);
        if (!k.temporaneo.empty()) {
            EXPECT_FALSE(prova::esiste(lavoro() / k.temporaneo)) << k.nome;
        }
        archivio_file n = archivio_di(lavoro(), k.temporaneo);
        EXPECT_TRUE(n != k.vecchio) << k.nome;
        EXPECT_EQ(finestra_lista(e.uscita), lista_da_capo(k, lavoro())) << k.nome;
        return n;
    }

    // After a crash: old or new, never anything else; the program starts
    // on it; the change made again gives the new archive (a stale
    // temporary copy is simply overwritten).
    bool dopo_il_crash(const cambiamento& k, const archivio_file& nuovo, const std::string& dove) {
        const archivio_file ora = archivio_di(lavoro(), k.temporaneo);
        const bool buono = vecchio_o_nuovo(k, ora, nuovo);
        EXPECT_TRUE(buono) << k.nome << " " << dove << "\n" << robustezza::descrivi(ora);
        if (!buono) return false;
        const esito avvio = esegui({driver, "tasti", "DOWN ESC s"}, lavoro());
        EXPECT_EQ(avvio.codice, 0) << k.nome << " " << dove << "\n" << avvio.uscita;
        if (ora != nuovo) {
            const esito ancora = esegui(con_driver(k), lavoro());
            EXPECT_EQ(ancora.codice, 2) << k.nome << " " << dove;
            EXPECT_TRUE(archivio_di(lavoro(), k.temporaneo) == nuovo) << k.nome << " " << dove;
            if (!k.temporaneo.empty()) {
                EXPECT_FALSE(prova::esiste(lavoro() / k.temporaneo)) << k.nome << " " << dove;
            }
        }
        return avvio.codice == 0;
    }
};

TEST_F(Crash, UccisoAOgniChiamataDiSistema) {
    RICHIEDE_STRACE();
    // 1800 QSOs: a copy of 135 KB goes out in three writes.
    for (const cambiamento& k : cambiamenti(1800)) {
        const archivio_file nuovo = nuovo_di(k);
        SCOPED_TRACE(k.nome);
        const robustezza::uccisioni u = robustezza::uccidi_a_ogni_chiamata(
            {"openat", "write", "fsync", "close", "rename", "unlink"}, 2000, con_driver(k), lavoro(), 2,
            [&] { robustezza::scrivi_archivio(lavoro(), k.vecchio); },
            [&](const std::string& dove) { return dopo_il_crash(k, nuovo, dove); });
        std::cout << "[cifre] " << k.nome << ": " << u.cifre() << ", " << u.guasti
                  << " left a file other than old or new\n";
        EXPECT_GT(u.punti, 5);
        EXPECT_EQ(u.guasti, 0);
    }
}

TEST_F(Crash, UccisoInMomentiACaso) {
    // A big file, so that the copy takes a while to write.
    std::mt19937 caso(20261223);
    for (const cambiamento& k : cambiamenti(3000)) {
        const archivio_file nuovo = nuovo_di(k);
        robustezza::scrivi_archivio(lavoro(), k.vecchio);
        const auto t0 = std::chrono::steady_clock::now();
        esegui(con_driver(k), lavoro());
        const auto durata = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - t0).count();
        int colpi = 0, guasti = 0, vecchi = 0;
        for (int i = 0; i < 60; ++i) {
            robustezza::scrivi_archivio(lavoro(), k.vecchio);
            const auto d = con_driver(k);
            std::vector<char*> args;
            for (const auto& x : d) args.push_back(const_cast<char*>(x.c_str()));
            args.push_back(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                if (chdir(lavoro().c_str()) != 0) _exit(126);
                const int nulla = open("/dev/null", O_WRONLY);
                dup2(nulla, STDOUT_FILENO);
                execv(args[0], args.data());
                _exit(127);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<long>(0, durata + durata / 4)(caso)));
            kill(pid, SIGKILL);
            int stato = 0;
            waitpid(pid, &stato, 0);
            if (!WIFSIGNALED(stato)) continue; // it had finished
            ++colpi;
            if (archivio_di(lavoro(), k.temporaneo) == k.vecchio) ++vecchi;
            if (!dopo_il_crash(k, nuovo, "at random #" + std::to_string(i))) ++guasti;
        }
        std::cout << "[cifre] " << k.nome << ": " << colpi << " random kills (" << vecchi
                  << " old, " << colpi - vecchi << " new or part), " << guasti << " other\n";
        EXPECT_EQ(guasti, 0);
    }
}

// What the operator must read when the change fails.
std::string messaggio_atteso(const cambiamento& k, int errore) {
    if (k.file_per_file) // the wipe's own words
        return "Errore: " + archive::causa_errore(errore) + ", il file " + k.file +
               std::string(cp437(" non è stato cancellato").vista());
    return archive::messaggio_errore(errore, k.file);
}

// The screens the driver printed: the beeps so far and the screen.
std::vector<std::pair<int, std::string>> schermate(const std::string& uscita) {
    std::vector<std::pair<int, std::string>> v;
    for (std::size_t i = uscita.find("--- "); i != std::string::npos;) {
        const std::size_t dopo = uscita.find("--- ", i + 4);
        const std::size_t b = uscita.find("beep=", i);
        v.emplace_back(std::atoi(uscita.c_str() + b + 5), uscita.substr(i, dopo - i));
        i = dopo;
    }
    return v;
}

// The failure is told on screen with a bell (the screen that first shows
// the message has had one beep more than the one before it).
void segnalato(const esito& e, const std::string& messaggio) {
    const auto v = schermate(e.uscita);
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i].second.find(messaggio) == std::string::npos) continue;
        EXPECT_GT(v[i].first, v[i - 1].first) << "no bell with the message";
        return;
    }
    ADD_FAILURE() << "the message never appeared: " << messaggio << "\n"
                  << e.uscita.substr(e.uscita.size() > 6000 ? e.uscita.size() - 6000 : 0);
}

// The change made to fail: the message, the old archive byte for byte,
// no temporary copy, and a list in memory that agrees with the files.
void fallisce_bene(const cambiamento& k, const esito& e, const fs::path& d, const archivio_file& prima,
                   int errore) {
    EXPECT_EQ(e.codice, 2) << "the program goes on";
    segnalato(e, messaggio_atteso(k, errore));
    archivio_file ora = robustezza::leggi_archivio(d);
    ora.erase("quivo.lck");
    EXPECT_TRUE(ora == prima) << robustezza::descrivi(ora);
    EXPECT_EQ(finestra_lista(e.uscita), lista_da_capo(k, d));
}

std::vector<std::string> con_errore(const cambiamento& k) {
    return {driver, "tasti", k.tasti + " " + k.dopo_errore + " " + k.vista};
}

// The errors of a full, broken or read-only disk, made to happen on the
// temporary copy or on its rename (on the removal, for the wipe).
struct errore_iniettato {
    const char* chiamata;
    const char* errore;
    int numero;
    const char* quando = ""; // which calls (strace's when=), all by default
    bool sul_file = false;   // on the file changed rather than on the copy
};

TEST_F(Crash, ErroriDiscoIniettati) {
    RICHIEDE_STRACE();
    const std::vector<errore_iniettato> sulla_copia = {
        {"write", "ENOSPC", ENOSPC}, {"write", "EIO", EIO},       {"write", "EDQUOT", EDQUOT},
        {"fsync", "EIO", EIO},       {"fsync", "ENOSPC", ENOSPC}, {"rename", "EROFS", EROFS},
        {"rename", "EIO", EIO},      {"openat", "EACCES", EACCES}, {"openat", "EROFS", EROFS},
        {"openat", "ENOSPC", ENOSPC}, {"close", "EIO", EIO},
        // Clearing the name, and a name taken again between that and the open.
        {"unlink", "EIO", EIO},      {"unlink", "EACCES", EACCES}, {"openat", "EEXIST", EEXIST},
        {"openat", "ELOOP", ELOOP},
    };
    const std::vector<errore_iniettato> sulla_rimozione = {
        {"unlink", "EROFS", EROFS}, {"unlink", "EACCES", EACCES}, {"unlink", "EIO", EIO}};
    int provati = 0;
    for (const cambiamento& k : cambiamenti(40)) {
        // A change without a temporary copy removes its file.
        const bool rimozione = k.temporaneo.empty();
        auto errori = rimozione ? sulla_rimozione : sulla_copia;
        // A read error while copying the old file.
        if (k.lettura_dopo_l_avvio) errori.push_back({"read", "EIO", EIO, "3+", true});
        for (const auto& x : errori) {
            const std::string bersaglio = rimozione || x.sul_file ? k.file : k.temporaneo;
            SCOPED_TRACE(std::string(k.nome) + " " + x.chiamata + " " + x.errore);
            robustezza::scrivi_archivio(lavoro(), k.vecchio);
            std::vector<std::string> a = {"strace", "-f", "-qq", "-o", "/dev/null",
                                          // The name as opened and as the descriptor's path.
                                          "-P", bersaglio, "-P", (lavoro() / bersaglio).string(),
                                          "-e", std::string("trace=") + x.chiamata, "-e",
                                          std::string("inject=") + x.chiamata + ":error=" + x.errore +
                                              (*x.quando ? std::string(":when=") + x.quando : "")};
            const auto d = con_errore(k);
            a.insert(a.end(), d.begin(), d.end());
            const esito e = esegui(a, lavoro());
            ++provati;
            archivio_file atteso = k.vecchio;
            if (k.file_per_file) // the other files went, this one stayed
                for (auto it = atteso.begin(); it != atteso.end();)
                    it = it->first.ends_with(".cnt") && it->first != k.file ? atteso.erase(it) : std::next(it);
            fallisce_bene(k, e, lavoro(), atteso, x.numero);
        }
    }
    std::cout << "[cifre] " << provati << " injected errors on the commands that write\n";
}

// A file that can't be opened or read is never taken for an empty or a
// shorter one: the QSO view says so instead of "no QSO", the edit cycle
// never fills its form from it, and no copy or removal follows from it.
// Each open and each read of the file in turn is made to fail.
TEST_F(Crash, UnaLetturaFallitaNonDiventaUnFileVuotoOPiuCorto) {
    RICHIEDE_STRACE();
    const archivio_file vecchio = {{"country.lst", lista_corta()}, {"2.cnt", file_di(0, 16)}};
    const struct {
        const char* nome;
        std::string tasti;
    } cicli[] = {
        {"QSO pages", "DOWN ENTER PGDN PGUP SPACE"},
        {"QSO edited", "DOWN ENTER e ENTER ENTER 7 ENTER 4 ENTER 1999 ENTER ESC"},
        {"QSO deleted", "DOWN ENTER e DOWN ENTER BS s ESC"},
    };
    const std::pair<const char*, const char*> errori[] = {
        {"openat", "EMFILE"}, {"openat", "ENFILE"}, {"openat", "EACCES"}, {"openat", "EIO"},
        {"read", "EAGAIN"},   {"read", "EIO"},
    };
    int provati = 0;
    for (const auto& ciclo : cicli) {
        robustezza::scrivi_archivio(lavoro(), vecchio);
        ASSERT_EQ(esegui({driver, "tasti", ciclo.tasti + " HOME"}, lavoro()).codice, 2);
        const archivio_file nuovo = archivio_di(lavoro(), "########.tmp");
        for (const auto& [chiamata, errore] : errori) {
            for (int volta = 1; volta <= 12; ++volta) {
                SCOPED_TRACE(std::string(ciclo.nome) + " " + chiamata + " " + errore + " #" +
                             std::to_string(volta));
                robustezza::scrivi_archivio(lavoro(), vecchio);
                const esito e = esegui({"strace", "-f", "-qq", "-o", "/dev/null", "-P", "2.cnt", "-P",
                                        (lavoro() / "2.cnt").string(), "-e",
                                        std::string("trace=") + chiamata, "-e",
                                        std::string("inject=") + chiamata + ":error=" + errore +
                                            ":when=" + std::to_string(volta),
                                        driver, "tasti", ciclo.tasti + " HOME"},
                                       lavoro());
                ++provati;
                EXPECT_EQ(e.codice, 2) << "the program goes on";
                const archivio_file ora = archivio_di(lavoro(), "########.tmp");
                EXPECT_TRUE(ora == vecchio || ora == nuovo) << robustezza::descrivi(ora);
                if (ora == vecchio && nuovo != vecchio) {
                    EXPECT_NE(e.uscita.find("Errore: "), std::string::npos) << "the failure is told";
                }
                for (const char* vuoto : {"Nessun QSO nel file", "L'archivio non contiene alcun QSO"})
                    EXPECT_EQ(e.uscita.find(vuoto), std::string::npos) << vuoto;
                for (std::size_t i = e.uscita.find("QSO totali: "); i != std::string::npos;
                     i = e.uscita.find("QSO totali: ", i + 1))
                    EXPECT_EQ(e.uscita.substr(i, 14), "QSO totali: 16");
            }
        }
    }
    std::cout << "[cifre] " << provati << " injected open and read errors on the QSO file\n";
}

// A country list read only in part is no shorter list: start-up stops
// with the cause, and the archive, with no lock file, is as it was. One
// that can't be opened at all is a missing one.
TEST_F(Crash, UnaListaLettaSoloInParteFermaLAvvio) {
    RICHIEDE_STRACE();
    const archivio_file vecchio = {{"country.lst", lista_corta()}, {"2.cnt", file_di(0, 3)}};
    const struct {
        const char* iniezione;
        const char* messaggio;
    } casi[] = {
        {"read:error=EIO", "ERRORE!!!  Non riesco a leggere il file COUNTRY.LST"},
        {"read:error=EAGAIN", "ERRORE!!!  Non riesco a leggere il file COUNTRY.LST"},
        {"openat:error=EACCES", "ERRORE!!!  Non trovo il file COUNTRY.LST"},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.iniezione);
        robustezza::scrivi_archivio(lavoro(), vecchio);
        const std::string chiamata = std::string(k.iniezione).substr(0, std::string(k.iniezione).find(':'));
        const esito e = esegui({"strace", "-f", "-qq", "-o", "/dev/null", "-P", "country.lst", "-P",
                                (lavoro() / "country.lst").string(), "-e", "trace=" + chiamata, "-e",
                                std::string("inject=") + k.iniezione + ":when=1", driver, "tasti", "ESC s"},
                               lavoro());
        EXPECT_EQ(e.codice, 1);
        EXPECT_NE(e.uscita.find(k.messaggio), std::string::npos) << e.uscita;
        EXPECT_TRUE(robustezza::leggi_archivio(lavoro()) == vecchio)
            << robustezza::descrivi(robustezza::leggi_archivio(lavoro()));
    }
}

// Whatever stands under a temporary name (a FIFO, which would block the
// open, or a link to a file outside the archive) is no way in: each change
// goes through, the file outside is untouched, the archive file is a file.
TEST_F(Crash, NomiTemporaneiPiantati) {
    const fs::path altrui = dir.percorso() / "altrui";
    int provati = 0;
    for (const cambiamento& k : cambiamenti(40)) {
        if (k.temporaneo.empty()) continue;
        const archivio_file nuovo = nuovo_di(k);
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(k.nome) + (fifo ? " FIFO" : " link"));
            robustezza::scrivi_archivio(lavoro(), k.vecchio);
            prova::scrivi_file(altrui, "di un altro");
            const fs::path piantato = lavoro() / k.temporaneo;
            if (fifo) ASSERT_EQ(mkfifo(piantato.c_str(), 0600), 0);
            else fs::create_symlink(altrui, piantato);
            std::vector<std::string> a = {"timeout", "-s", "KILL", "10"};
            const auto d = con_driver(k);
            a.insert(a.end(), d.begin(), d.end());
            const esito e = esegui(a, lavoro());
            ++provati;
            EXPECT_FALSE(e.ucciso) << "it hung";
            EXPECT_EQ(e.codice, 2);
            EXPECT_TRUE(archivio_di(lavoro(), k.temporaneo) == nuovo);
            EXPECT_FALSE(fs::exists(fs::symlink_status(piantato)));
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lavoro() / k.file)));
            EXPECT_EQ(prova::leggi_file(altrui), "di un altro");
        }
    }
    std::cout << "[cifre] " << provati << " changes through a planted temporary name\n";
}

// A real filesystem that fills up, mounted for the test when permitted.
class tmpfs_piccolo {
public:
    explicit tmpfs_piccolo(const fs::path& d) : d_(d) {
        fs::create_directories(d_);
        montato_ = geteuid() == 0 &&
                   std::system(("mount -t tmpfs -o size=64k tmpfs '" + d_.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~tmpfs_piccolo() {
        if (montato_) {
            const int r = std::system(("umount '" + d_.string() + "'").c_str());
            (void)r;
        }
    }
    bool montato() const { return montato_; }

private:
    fs::path d_;
    bool montato_ = false;
};

TEST_F(Crash, DiscoPienoVero) {
    const fs::path disco = dir.percorso() / "disco";
    tmpfs_piccolo t(disco);
    if (!t.montato()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    for (const cambiamento& k : cambiamenti(200)) {
        if (k.temporaneo.empty()) continue; // removing needs no room
        SCOPED_TRACE(k.nome);
        for (const auto& e : fs::directory_iterator(disco)) fs::remove(e.path());
        for (const auto& [nome, byte] : k.vecchio) prova::scrivi_file(disco / nome, byte);
        // Leave less room than the new copy needs.
        struct statvfs s {};
        ASSERT_EQ(statvfs(disco.c_str(), &s), 0);
        const auto libero = static_cast<long>(s.f_bavail * s.f_frsize);
        prova::scrivi_file(disco / "riempitivo", std::string(static_cast<std::size_t>(libero), 'x'));
        ASSERT_EQ(statvfs(disco.c_str(), &s), 0);
        ASSERT_EQ(s.f_bavail, 0u) << "the disk is full";
        const archivio_file prima = robustezza::leggi_archivio(disco);
        fallisce_bene(k, esegui(con_errore(k), disco), disco, prima, ENOSPC);

        // Room made: the same change now goes through.
        fs::remove(disco / "riempitivo");
        EXPECT_EQ(esegui(con_driver(k), disco).codice, 2);
        EXPECT_FALSE(prova::esiste(disco / k.temporaneo));
        EXPECT_TRUE(archivio_di(disco, k.temporaneo) != k.vecchio);
    }
}

// Looking at the archive: the QSOs of a country, a search printed, the
// statistics, the country list printed.
const std::string sola_lettura = "DOWN ENTER SPACE F5 c IZ100005 ENTER s ENTER ENTER F2 q SPACE "
                                 "F3 s ENTER ENTER HOME";

// As an unprivileged user in an archive that belongs to someone else, and
// on a filesystem mounted read-only: it opens, and changes are refused.
TEST_F(Crash, ArchivioInSolaLettura) {
    if (geteuid() != 0 || std::system("setpriv --help >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and setpriv to act as another user";
    fs::permissions(dir.percorso(), fs::perms::others_exec | fs::perms::others_read,
                    fs::perm_options::add);
    const std::vector<std::string> nessuno = {"setpriv", "--reuid=65534", "--regid=65534",
                                              "--clear-groups"};
    auto come_nessuno = [&](std::vector<std::string> a) {
        a.insert(a.begin(), nessuno.begin(), nessuno.end());
        return esegui(a, lavoro());
    };
    auto guarda = [&](const fs::path& d, const std::function<esito(std::vector<std::string>)>& come) {
        const archivio_file prima = robustezza::leggi_archivio(d);
        const esito e = come({driver, "tasti", sola_lettura});
        EXPECT_EQ(e.codice, 2);
        EXPECT_NE(e.uscita.find("Qso trovati: 1"), std::string::npos) << "the search ran";
        EXPECT_NE(e.uscita.find("QSL spedite:"), std::string::npos) << "the statistics ran";
        EXPECT_NE(e.uscita.find("QSO totali: 40"), std::string::npos) << "the QSOs were shown";
        const std::string stampato = prova::leggi_file(d / "lpt1.prn");
        EXPECT_NE(stampato.find("Antigua"), std::string::npos) << "the country list was printed";
        EXPECT_NE(stampato.find("IZ100005"), std::string::npos) << "the search was printed";
        archivio_file dopo = robustezza::leggi_archivio(d);
        dopo.erase("lpt1.prn");
        auto senza = prima;
        senza.erase("lpt1.prn");
        EXPECT_TRUE(dopo == senza) << robustezza::descrivi(dopo);
    };

    // The printer port is the one file the operator made writable.
    for (const cambiamento& k : cambiamenti(40)) {
        SCOPED_TRACE(std::string("user 65534: ") + k.nome);
        robustezza::scrivi_archivio(lavoro(), k.vecchio);
        prova::scrivi_file(lavoro() / "lpt1.prn", "");
        fs::permissions(lavoro() / "lpt1.prn", fs::perms::all);
        if (k.tasti == cambiamenti(40)[0].tasti)
            guarda(lavoro(), [&](std::vector<std::string> a) { return come_nessuno(a); });
        const archivio_file prima = robustezza::leggi_archivio(lavoro());
        fallisce_bene(k, come_nessuno(con_errore(k)), lavoro(), prima, EACCES);
    }

    const fs::path disco = dir.percorso() / "ro";
    tmpfs_piccolo t(disco);
    if (!t.montato()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    for (const cambiamento& k : cambiamenti(40)) {
        SCOPED_TRACE(std::string("read-only mount: ") + k.nome);
        ASSERT_EQ(std::system(("mount -o remount,rw '" + disco.string() + "'").c_str()), 0);
        for (const auto& e : fs::directory_iterator(disco)) fs::remove(e.path());
        for (const auto& [nome, byte] : k.vecchio) prova::scrivi_file(disco / nome, byte);
        // The printer is elsewhere, as a link to a device would be.
        prova::scrivi_file(dir.percorso() / "porta.prn", "");
        fs::create_symlink(dir.percorso() / "porta.prn", disco / "lpt1.prn");
        ASSERT_EQ(std::system(("mount -o remount,ro '" + disco.string() + "'").c_str()), 0);
        if (k.tasti == cambiamenti(40)[0].tasti)
            guarda(disco, [&](std::vector<std::string> a) { return esegui(a, disco); });
        fallisce_bene(k, esegui(con_errore(k), disco), disco, robustezza::leggi_archivio(disco), EROFS);
    }
}

// The wipe, as a user who may not read one QSO file: that file stays and
// is told, its country keeps the status the file gives; the rest go.
TEST_F(Crash, LaCancellazioneLasciaIlFileIlleggibile) {
    if (geteuid() != 0 || std::system("setpriv --help >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and setpriv to act as another user";
    fs::permissions(dir.percorso(), fs::perms::others_exec | fs::perms::others_read,
                    fs::perm_options::add);
    const cambiamento k = cambiamenti(40).back();
    robustezza::scrivi_archivio(lavoro(), k.vecchio);
    for (const auto& e : fs::directory_iterator(lavoro()))
        ASSERT_EQ(chown(e.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(lavoro().c_str(), 65534, 65534), 0);
    fs::permissions(lavoro() / "3.cnt", fs::perms::none);
    const auto come_nessuno = [&](const std::string& tasti) {
        return esegui({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", driver, "tasti", tasti},
                      lavoro());
    };
    const esito e = come_nessuno(k.tasti + " " + k.vista);
    EXPECT_EQ(e.codice, 2);
    segnalato(e, "Errore: permesso negato, il file 3.cnt" + std::string(cp437(" non è stato cancellato").vista()));
    archivio_file ora = archivio_di(lavoro(), "");
    EXPECT_EQ(ora.count("2.cnt") + ora.count("7.cnt"), 0u) << robustezza::descrivi(ora);
    EXPECT_EQ(prova::leggi_file(lavoro() / "3.cnt"), k.vecchio.at("3.cnt"));
    EXPECT_EQ(finestra_lista(e.uscita), finestra_lista(come_nessuno(k.vista).uscita));
}

} // namespace

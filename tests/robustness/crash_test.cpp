// Nothing lost, whatever happens: every kind of change is killed at each
// of its system calls in turn and at random moments, and made to fail
// with the errors of a full or broken disk; the archive must always be
// byte for byte the old one or the new one, and the next start opens it.
#include "crash_harness.hpp"

#include "archive/write_error.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <random>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using robustezza::archivio_file;
using robustezza::esegui;
using robustezza::esito;

const std::string driver = QUIVO_CRASH_DRIVER;

std::string record(int i, const char* qsl) {
    char data[16];
    std::snprintf(data, sizeof data, "%02d/%02d/%04d", 1 + i % 28, 1 + i % 12, 1990 + i % 30);
    std::string r = std::string(data) + "_12:00_27125_AM_____IZ" + std::to_string(100000 + i);
    r.resize(73 - 2, '_');
    return r + qsl;
}

std::string file_di(int n, const char* qsl = "Sn") {
    std::string s;
    for (int i = 0; i < n; ++i) s += record(i, qsl) + "\r\n";
    return s + "#FINE";
}

std::string lista_di_serie() { return prova::leggi_file(fs::path(QUIVO_DATA_DIR) / "country.lst"); }

// One kind of change: the archive before, and the driver's arguments.
struct cambiamento {
    const char* nome;
    archivio_file vecchio;
    std::vector<std::string> argomenti;
    std::string file;        // the file it changes
    std::string temporaneo;  // through this temporary name
};

std::vector<cambiamento> cambiamenti(int qso_nel_file) {
    const archivio_file base = {{"country.lst", lista_di_serie()},
                                {"2.cnt", file_di(qso_nel_file)},
                                {"3.cnt", file_di(3, "Ok")}};
    return {
        {"append_a_country", base, {"riscrivi", "country.lst", "country.tmp", "Nuovo_paese"},
         "country.lst", "country.tmp"},
        {"append_a_QSO", base, {"riscrivi", "2.cnt", "$$$$$$$$.tmp", record(9999, "Ok")},
         "2.cnt", "$$$$$$$$.tmp"},
        {"first_QSO_of_a_country", base, {"riscrivi", "5.cnt", "$$$$$$$$.tmp", record(7, "--")},
         "5.cnt", "$$$$$$$$.tmp"},
    };
}

std::vector<std::string> con_driver(const cambiamento& k) {
    std::vector<std::string> a = {driver};
    a.insert(a.end(), k.argomenti.begin(), k.argomenti.end());
    return a;
}

// The archive without the lock file and without a temporary copy that a
// crash may leave (the next change simply overwrites it).
archivio_file archivio_di(const fs::path& d, const std::string& temporaneo) {
    archivio_file a = robustezza::leggi_archivio(d);
    a.erase("quivo.lck");
    a.erase(temporaneo);
    return a;
}

class Crash : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
    fs::path lavoro() const { return dir.percorso() / "archivio"; }

    // The archive after the change, made once without trouble.
    archivio_file nuovo_di(const cambiamento& k) {
        robustezza::scrivi_archivio(lavoro(), k.vecchio);
        const esito e = esegui(con_driver(k), lavoro());
        EXPECT_EQ(e.codice, 0) << e.uscita;
        EXPECT_FALSE(prova::esiste(lavoro() / k.temporaneo));
        archivio_file n = archivio_di(lavoro(), k.temporaneo);
        EXPECT_TRUE(n != k.vecchio);
        return n;
    }

    // After a crash: old or new, never anything else; the program starts
    // on it; a change redone from the old archive gives the new one.
    bool dopo_il_crash(const cambiamento& k, const archivio_file& nuovo, const std::string& dove) {
        const archivio_file ora = archivio_di(lavoro(), k.temporaneo);
        const bool vecchio = ora == k.vecchio;
        EXPECT_TRUE(vecchio || ora == nuovo) << k.nome << " " << dove << "\n" << robustezza::descrivi(ora);
        if (!vecchio && ora != nuovo) return false;
        const esito avvio = esegui({driver, "tasti", "DOWN ESC s"}, lavoro());
        EXPECT_EQ(avvio.codice, 0) << k.nome << " " << dove << "\n" << avvio.uscita;
        if (vecchio) {
            const esito ancora = esegui(con_driver(k), lavoro());
            EXPECT_EQ(ancora.codice, 0) << ancora.uscita;
            EXPECT_TRUE(archivio_di(lavoro(), k.temporaneo) == nuovo) << k.nome << " " << dove;
            EXPECT_FALSE(prova::esiste(lavoro() / k.temporaneo)) << k.nome << " " << dove;
        }
        return avvio.codice == 0;
    }
};

TEST_F(Crash, UccisoAOgniChiamataDiSistema) {
    if (!robustezza::strace_presente()) GTEST_SKIP() << "strace is not installed";
    for (const cambiamento& k : cambiamenti(40)) {
        const archivio_file nuovo = nuovo_di(k);
        int punti = 0, guasti = 0;
        for (const char* chiamata : {"openat", "write", "fsync", "close", "rename", "unlink"}) {
            for (int volta = 1; volta <= 2000; ++volta) {
                robustezza::scrivi_archivio(lavoro(), k.vecchio);
                std::vector<std::string> a = {"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                              std::string("trace=") + chiamata, "-e",
                                              std::string("inject=") + chiamata +
                                                  ":signal=SIGKILL:when=" + std::to_string(volta)};
                const auto d = con_driver(k);
                a.insert(a.end(), d.begin(), d.end());
                const esito e = esegui(a, lavoro());
                if (!e.ucciso) {
                    EXPECT_EQ(e.codice, 0) << k.nome << " " << chiamata << " " << volta << e.uscita;
                    break;
                }
                ++punti;
                const std::string dove = std::string(chiamata) + " #" + std::to_string(volta);
                if (!dopo_il_crash(k, nuovo, dove)) ++guasti;
            }
        }
        std::cout << "[cifre] " << k.nome << ": " << punti << " kill points, " << guasti
                  << " left a file other than old or new\n";
        EXPECT_GT(punti, 5);
        EXPECT_EQ(guasti, 0);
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
        for (int i = 0; i < 100; ++i) {
            robustezza::scrivi_archivio(lavoro(), k.vecchio);
            const auto d = con_driver(k);
            std::vector<char*> args;
            for (const auto& s : d) args.push_back(const_cast<char*>(s.c_str()));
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
                std::uniform_int_distribution<long>(0, durata + durata / 2)(caso)));
            kill(pid, SIGKILL);
            int stato = 0;
            waitpid(pid, &stato, 0);
            if (!WIFSIGNALED(stato)) continue; // it had finished
            ++colpi;
            if (archivio_di(lavoro(), k.temporaneo) == k.vecchio) ++vecchi;
            if (!dopo_il_crash(k, nuovo, "at random #" + std::to_string(i))) ++guasti;
        }
        std::cout << "[cifre] " << k.nome << ": " << colpi << " random kills (" << vecchi
                  << " old, " << colpi - vecchi << " new), " << guasti << " other\n";
        EXPECT_EQ(guasti, 0);
    }
}

// The errors of a full, broken or read-only disk, made to happen on the
// temporary copy or on its rename.
struct errore_iniettato {
    const char* chiamata;
    const char* errore;
    int numero;
};

TEST_F(Crash, ErroriDiscoIniettati) {
    if (!robustezza::strace_presente()) GTEST_SKIP() << "strace is not installed";
    const errore_iniettato errori[] = {
        {"write", "ENOSPC", ENOSPC}, {"write", "EIO", EIO},     {"write", "EDQUOT", EDQUOT},
        {"fsync", "EIO", EIO},       {"fsync", "ENOSPC", ENOSPC}, {"rename", "EROFS", EROFS},
        {"rename", "EIO", EIO},      {"openat", "EACCES", EACCES}, {"openat", "EROFS", EROFS},
        {"openat", "ENOSPC", ENOSPC}, {"close", "EIO", EIO},
    };
    int provati = 0;
    for (const cambiamento& k : cambiamenti(40)) {
        for (const auto& x : errori) {
            SCOPED_TRACE(std::string(k.nome) + " " + x.chiamata + " " + x.errore);
            robustezza::scrivi_archivio(lavoro(), k.vecchio);
            std::vector<std::string> a = {"strace", "-f", "-qq", "-o", "/dev/null",
                                          // The name as opened and as the descriptor's path.
                                          "-P", k.temporaneo, "-P", (lavoro() / k.temporaneo).string(), "-e",
                                          std::string("trace=") + x.chiamata, "-e",
                                          std::string("inject=") + x.chiamata + ":error=" + x.errore};
            const auto d = con_driver(k);
            a.insert(a.end(), d.begin(), d.end());
            const esito e = esegui(a, lavoro());
            ++provati;
            EXPECT_EQ(e.codice, x.numero) << e.uscita;
            EXPECT_NE(e.uscita.find(archivio::messaggio_errore(x.numero, k.file)), std::string::npos)
                << e.uscita;
            EXPECT_EQ(robustezza::leggi_archivio(lavoro()).count(k.temporaneo), 0u);
            EXPECT_TRUE(archivio_di(lavoro(), k.temporaneo) == k.vecchio)
                << robustezza::descrivi(robustezza::leggi_archivio(lavoro()));
        }
    }
    std::cout << "[cifre] " << provati << " injected errors on the safe rewrite\n";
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
    const cambiamento k = cambiamenti(200)[1]; // append a QSO to a 15 KB file
    for (const auto& [nome, byte] : k.vecchio) prova::scrivi_file(disco / nome, byte);
    // Leave less room than the new copy needs.
    struct statvfs s {};
    ASSERT_EQ(statvfs(disco.c_str(), &s), 0);
    const auto libero = static_cast<long>(s.f_bavail * s.f_frsize);
    prova::scrivi_file(disco / "riempitivo", std::string(static_cast<std::size_t>(std::max(0L, libero - 8192)), 'x'));
    const archivio_file prima = robustezza::leggi_archivio(disco);

    esito e = esegui(con_driver(k), disco);
    EXPECT_EQ(e.codice, ENOSPC) << e.uscita;
    EXPECT_NE(e.uscita.find(archivio::messaggio_errore(ENOSPC, "2.cnt")), std::string::npos) << e.uscita;
    EXPECT_TRUE(robustezza::leggi_archivio(disco) == prima)
        << "old file intact, no copy left\n" << robustezza::descrivi(robustezza::leggi_archivio(disco));
    EXPECT_EQ(esegui({driver, "tasti", "DOWN ESC s"}, disco).codice, 0);

    // Room made: the same change now goes through.
    fs::remove(disco / "riempitivo");
    e = esegui(con_driver(k), disco);
    EXPECT_EQ(e.codice, 0) << e.uscita;
    EXPECT_FALSE(prova::esiste(disco / k.temporaneo));
    EXPECT_EQ(prova::leggi_file(disco / "2.cnt"), file_di(200).substr(0, file_di(200).size() - 5) +
                                                      record(9999, "Ok") + "\r\n#FINE");
}

// As an unprivileged user in an archive that belongs to someone else, and
// on a filesystem mounted read-only: it opens, and changes are refused.
TEST_F(Crash, ArchivioInSolaLettura) {
    if (geteuid() != 0 || std::system("setpriv --help >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and setpriv to act as another user";
    const cambiamento k = cambiamenti(40)[1];
    fs::permissions(dir.percorso(), fs::perms::others_exec | fs::perms::others_read,
                    fs::perm_options::add);
    robustezza::scrivi_archivio(lavoro(), k.vecchio);
    const archivio_file prima = robustezza::leggi_archivio(lavoro());
    const std::vector<std::string> nessuno = {"setpriv", "--reuid=65534", "--regid=65534",
                                              "--clear-groups"};
    auto come_nessuno = [&](std::vector<std::string> a) {
        a.insert(a.begin(), nessuno.begin(), nessuno.end());
        return esegui(a, lavoro());
    };
    esito e = come_nessuno({driver, "tasti", "PGDN DOWN HOME ESC s"});
    EXPECT_EQ(e.codice, 0) << e.uscita;
    e = come_nessuno(con_driver(k));
    EXPECT_EQ(e.codice, EACCES) << e.uscita;
    EXPECT_NE(e.uscita.find(archivio::messaggio_errore(EACCES, "2.cnt")), std::string::npos) << e.uscita;
    EXPECT_TRUE(robustezza::leggi_archivio(lavoro()) == prima)
        << robustezza::descrivi(robustezza::leggi_archivio(lavoro()));

    const fs::path disco = dir.percorso() / "ro";
    tmpfs_piccolo t(disco);
    if (!t.montato()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    for (const auto& [nome, byte] : k.vecchio) prova::scrivi_file(disco / nome, byte);
    ASSERT_EQ(std::system(("mount -o remount,ro '" + disco.string() + "'").c_str()), 0);
    EXPECT_EQ(esegui({driver, "tasti", "PGDN DOWN HOME ESC s"}, disco).codice, 0);
    e = esegui(con_driver(k), disco);
    EXPECT_EQ(e.codice, EROFS) << e.uscita;
    EXPECT_NE(e.uscita.find(archivio::messaggio_errore(EROFS, "2.cnt")), std::string::npos) << e.uscita;
    EXPECT_TRUE(robustezza::leggi_archivio(disco) == k.vecchio)
        << robustezza::descrivi(robustezza::leggi_archivio(disco));
}

} // namespace

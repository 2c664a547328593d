// A backup killed at each of its system calls in turn: the old backups
// stay, byte for byte, until a new one is whole and under its name; no
// partial file ever has a backup's name.
#include "crash_harness.hpp"

#include "backup/backup_folder.hpp"
#include "backup/restore.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace {

namespace fs = std::filesystem;
using robustezza::archivio_file;

std::string file_di(int da, int n) {
    std::string s;
    for (int i = da; i < da + n; ++i) {
        std::string r = std::to_string(1 + i % 28) + "/01/1999_12:00_27125_AM____IZ" + std::to_string(100000 + i * 7);
        r.resize(71, '_');
        s += r + "Sn\r\n";
    }
    return s + "#FINE";
}

TEST(CrashBackup, UccisoAOgniChiamataDiSistema) {
    if (!robustezza::strace_presente()) {
        // CI installs it: there a missing strace is a failure.
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") FAIL() << "strace is not installed";
        GTEST_SKIP() << "strace is not installed";
    }
    prova::cartella_temporanea dir;
    const fs::path lavoro = dir.percorso() / "archivio";
    // Big enough for its backup to go out in several writes.
    const archivio_file archivio = {{"country.lst", prova::lista_di(5)}, {"2.cnt", file_di(0, 30000)},
                                    {"3.cnt", file_di(50000, 3)}, {"testo.qvo", "Saluti\r\n"}};
    robustezza::scrivi_archivio(lavoro, archivio);
    const fs::path conf = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quivo" / "quivo.conf";
    fs::create_directories(conf.parent_path());
    prova::scrivi_file(conf, "backup = 3\n");
    const fs::path cartella = backup::cartella_dei_backup();
    const std::vector<std::string> salva = {QUIVO_BINARY, "backup"};
    // Three old backups, the most this archive keeps.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(robustezza::esegui(salva, lavoro).codice, 0);
    const archivio_file vecchi = robustezza::leggi_archivio(cartella);
    ASSERT_EQ(vecchi.size(), 3u);
    const auto rimetti = [&] {
        fs::remove_all(cartella);
        fs::create_directories(cartella);
        for (const auto& [n, b] : vecchi) prova::scrivi_file(cartella / n, b);
    };
    // A new backup under its name is the archive, whole.
    const auto intero = [&](const fs::path& b) {
        const fs::path dove = dir.percorso() / "ripristino";
        fs::remove_all(dove);
        const backup::esito r = backup::ripristina(b.string(), dove.string(), false);
        archivio_file a = r.riuscito() ? robustezza::leggi_archivio(dove) : archivio_file{};
        fs::remove_all(dove);
        return a == archivio;
    };

    int punti = 0, guasti = 0;
    std::string per_chiamata;
    for (const char* chiamata : {"openat", "read", "write", "lseek", "fsync", "close", "linkat", "unlink",
                                 "getdents64", "flock", "mkdir"}) {
        int qui = 0;
        for (int volta = 1; volta <= 500; ++volta) {
            rimetti();
            const robustezza::esito e =
                robustezza::esegui(robustezza::ucciso_alla_chiamata(chiamata, volta, salva), lavoro);
            if (!e.ucciso) {
                EXPECT_EQ(e.codice, 0) << chiamata << " " << volta << "\n" << e.uscita;
                break;
            }
            ++qui;
            const std::string dove = std::string(chiamata) + " #" + std::to_string(volta);
            bool buono = true;
            int nuovi = 0, rimasti = 0;
            for (const auto& voce : fs::directory_iterator(cartella)) {
                const std::string nome = voce.path().filename().string();
                const auto v = vecchi.find(nome);
                if (v != vecchi.end()) {
                    ++rimasti;
                    if (prova::leggi_file(voce.path()) != v->second) buono = false;
                } else if (backup::nome_di_backup(nome) && intero(voce.path())) {
                    ++nuovi;
                } else {
                    buono = false; // a partial file, or one left beside them
                }
            }
            // An old one goes only once the new one is there.
            if (nuovi > 1 || (rimasti < 3 && nuovi == 0) || rimasti < 2) buono = false;
            EXPECT_TRUE(buono) << dove << "\n" << robustezza::descrivi(robustezza::leggi_archivio(cartella));
            if (!buono) ++guasti;
            // The archive is never touched.
            archivio_file ora = robustezza::leggi_archivio(lavoro);
            ora.erase("quivo.lck");
            EXPECT_TRUE(ora == archivio) << dove;
        }
        punti += qui;
        per_chiamata += " " + std::string(chiamata) + "=" + std::to_string(qui);
    }
    std::cout << "[cifre] backup: " << punti << " kill points (" << per_chiamata.substr(1) << "), " << guasti
              << " left a partial backup or lost an old one\n";
    EXPECT_GT(punti, 20);
    EXPECT_EQ(guasti, 0);
}

} // namespace

// A backup killed at each of its system calls in turn: the old backups
// stay, byte for byte, until a new one is whole and under its name; no
// partial file ever has a backup's name. A restore killed alike: the
// folder is as it was or whole, and the next restore cleans what the
// killed one left.
#include "crash_harness.hpp"

#include "backup/backup_folder.hpp"
#include "backup/restore.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace {

namespace fs = std::filesystem;
using robustezza::archivio_file;

using robustezza::file_di;

TEST(CrashBackup, UccisoAOgniChiamataDiSistema) {
    RICHIEDE_STRACE();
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

    const robustezza::uccisioni u = robustezza::uccidi_a_ogni_chiamata(
        {"openat", "read", "write", "lseek", "fsync", "close", "linkat", "unlink", "getdents64", "flock", "mkdir"}, 500,
        salva, lavoro, 0, rimetti, [&](const std::string& dove) {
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
            // The archive is never touched.
            archivio_file ora = robustezza::leggi_archivio(lavoro);
            ora.erase("quivo.lck");
            EXPECT_TRUE(ora == archivio) << dove;
            return buono;
        });
    std::cout << "[cifre] backup: " << u.cifre() << ", " << u.guasti << " left a partial backup or lost an old one\n";
    EXPECT_GT(u.punti, 20);
    EXPECT_EQ(u.guasti, 0);
}

// Into an existing empty folder (replaced in one rename), into the
// working directory (filled from inside, country.lst last) and into a new
// one: killed at each call, the folder is as it was or whole (from inside,
// the next restore takes a half back out), and the next restore leaves it
// whole with nothing beside it or in it.
TEST(CrashBackup, RipristinoUccisoAOgniChiamataDiSistema) {
    RICHIEDE_STRACE();
    prova::cartella_temporanea dir;
    const archivio_file archivio = {{"country.lst", prova::lista_di(3)}, {"2.cnt", file_di(0, 3)},
                                    {"3.cnt", file_di(10, 2)}, {"testo.qvo", "Saluti\r\n"}};
    const fs::path sorgente = dir.percorso() / "archivio", copia = dir.percorso() / "b.tar.gz";
    robustezza::scrivi_archivio(sorgente, archivio);
    ASSERT_EQ(robustezza::esegui({QUIVO_BINARY, "backup", "-o", copia.string()}, sorgente).codice, 0);
    fs::remove_all(sorgente);
    const fs::path dove = dir.percorso() / "dove";
    const auto entrate = [](const fs::path& d) {
        return std::distance(fs::directory_iterator(d), fs::directory_iterator());
    };
    struct modo {
        const char* nome;
        bool esiste;        // DIR there, empty, before the restore
        bool da_dentro;     // restored as the working directory, "."
    };
    int punti = 0, visitati = 0, guasti = 0;
    std::string per_modo;
    for (const modo& m :
         {modo{"existing", true, false}, modo{"working directory", true, true}, modo{"new", false, false}}) {
        const fs::path qui = m.da_dentro ? dove : dir.percorso();
        const std::vector<std::string> rimetti = {QUIVO_BINARY, "restore", copia.string(),
                                                  m.da_dentro ? "." : dove.string()};
        // Only the backup and DIR: nothing left beside it.
        const auto solo_dove = [&] {
            std::vector<std::string> v;
            for (const auto& e : fs::directory_iterator(dir.percorso())) v.push_back(e.path().filename().string());
            std::sort(v.begin(), v.end());
            return v == std::vector<std::string>{"b.tar.gz", "dove"};
        };
        SCOPED_TRACE(m.nome);
        const robustezza::uccisioni u = robustezza::uccidi_a_ogni_chiamata(
            {"openat", "read", "write", "fsync", "close", "mkdir", "rename", "renameat2", "unlink", "rmdir",
             "getdents64", "chmod", "utimensat"},
            200, rimetti, qui, 0,
            [&] {
                fs::remove_all(dove);
                if (m.esiste) fs::create_directory(dove);
            },
            [&](const std::string& punto) {
                // The archive's files all there (from inside, maybe with
                // the hidden folder still beside them), and nothing else.
                const bool archivio_li = fs::is_directory(dove) && robustezza::leggi_archivio(dove) == archivio;
                const bool intera = archivio_li && entrate(dove) == 4;
                const bool com_era = m.esiste ? fs::is_directory(dove) && fs::is_empty(dove) : !fs::exists(dove);
                bool buono = intera || com_era || m.da_dentro;
                // The next restore: done, or refused over the whole archive.
                const robustezza::esito dopo = robustezza::esegui(rimetti, qui);
                if (dopo.codice != 0 && !(archivio_li && dopo.codice == 2)) buono = false;
                if (robustezza::leggi_archivio(dove) != archivio || entrate(dove) != 4 || !solo_dove()) buono = false;
                EXPECT_TRUE(buono) << m.nome << ": " << punto << "\n"
                                   << dopo.uscita << robustezza::descrivi(robustezza::leggi_archivio(dove));
                return buono;
            });
        punti += u.punti;
        visitati += u.visitati;
        guasti += u.guasti;
        per_modo += std::string(per_modo.empty() ? "" : ", ") + m.nome + " " + std::to_string(u.punti);
    }
    std::cout << "[cifre] restore: " << punti << " kill points (" << per_modo << ")"
              << robustezza::campione(punti, visitati) << ", " << guasti
              << " left DIR neither as it was nor whole after the next restore\n";
    EXPECT_GT(punti, 100);
    EXPECT_EQ(guasti, 0);
}

} // namespace

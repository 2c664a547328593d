// An import killed at each of its system calls in turn: every file of the
// archive is its old or its new self, and running the import again
// completes it, to the very bytes of an import never interrupted.
#include "crash_harness.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

namespace {

namespace fs = std::filesystem;
using robustezza::archivio_file;

using robustezza::file_di;

std::string qso_adi(int i, const char* paese) {
    const std::string r = robustezza::record(i, "Sn");
    const std::string data = r.substr(6, 4) + r.substr(3, 2) + r.substr(0, 2);
    const std::string call = "IZ" + std::to_string(100000 + i);
    return "<CALL:" + std::to_string(call.size()) + ">" + call + " <QSO_DATE:8>" + data +
           " <TIME_ON:4>1200 <FREQ:6>27.125 <MODE:2>AM <QSL_SENT:1>Y <COUNTRY:" + std::to_string(std::strlen(paese)) +
           ">" + paese + " <EOR>\n";
}

TEST(CrashImport, UccisoAOgniChiamataDiSistema) {
    RICHIEDE_STRACE();
    prova::cartella_temporanea dir;
    const fs::path lavoro = dir.percorso() / "archivio";
    // 1800 QSOs in country 2: its copy goes out in several writes.
    const archivio_file vecchio = {{"country.lst", prova::file_archivio({"Uno", "Due", "Tre", "Quattro", "Cinque"})},
                                   {"2.cnt", file_di(0, 1800)},
                                   {"3.cnt", file_di(5000, 3)}};
    // New QSOs for 2, 3 and 5 (a file not there yet), and one already in 2.
    std::string log = "<EOH>\n" + qso_adi(17, "Due");
    for (int i = 0; i < 40; ++i) log += qso_adi(9000 + i, i % 3 == 0 ? "Due" : i % 3 == 1 ? "Tre" : "Cinque");
    const fs::path file_log = dir.percorso() / "log.adi";
    prova::scrivi_file(file_log, log);
    const std::vector<std::string> importa = {QUIVO_BINARY, "import", file_log.string()};
    const auto senza_copie = [&] {
        archivio_file a = robustezza::leggi_archivio(lavoro);
        a.erase("quivo.lck");
        a.erase("$$$$$$$$.tmp"); // a stale copy is overwritten by the next change
        return a;
    };

    robustezza::scrivi_archivio(lavoro, vecchio);
    const robustezza::esito fatto = robustezza::esegui(importa, lavoro);
    ASSERT_EQ(fatto.codice, 0) << fatto.uscita;
    // The lock file says which process held it: not the archive's bytes.
    const auto senza_blocco = [&] {
        archivio_file a = robustezza::leggi_archivio(lavoro);
        a.erase("quivo.lck");
        return a;
    };
    ASSERT_TRUE(robustezza::leggi_archivio(lavoro).count("quivo.lck"));
    const archivio_file nuovo = senza_blocco();
    ASSERT_FALSE(nuovo.count("$$$$$$$$.tmp"));
    ASSERT_EQ(nuovo.size(), 4u); // three country files and the list
    const archivio_file atteso = senza_copie();

    const robustezza::uccisioni u = robustezza::uccidi_a_ogni_chiamata(
        {"openat", "read", "write", "fsync", "close", "rename", "flock"}, 500, importa, lavoro, 0,
        [&] { robustezza::scrivi_archivio(lavoro, vecchio); },
        [&](const std::string& dove) {
            // Each file old or new.
            const archivio_file ora = senza_copie();
            bool buono = true;
            for (const auto& nome : {"country.lst", "2.cnt", "3.cnt", "5.cnt"}) {
                const auto o = ora.find(nome), v = vecchio.find(nome), n = atteso.find(nome);
                const bool come_vecchio = o == ora.end() ? v == vecchio.end() : v != vecchio.end() && v->second == o->second;
                const bool come_nuovo = o != ora.end() && n->second == o->second;
                if (!come_vecchio && !come_nuovo) buono = false;
            }
            EXPECT_TRUE(buono) << dove << "\n" << robustezza::descrivi(ora);
            EXPECT_EQ(ora.size(), vecchio.size() + (ora.count("5.cnt") ? 1 : 0)) << dove;
            // Once more, and it is all done.
            const robustezza::esito ancora = robustezza::esegui(importa, lavoro);
            EXPECT_EQ(ancora.codice, 0) << dove << "\n" << ancora.uscita;
            EXPECT_TRUE(senza_blocco() == nuovo) << dove;
            return buono && senza_blocco() == nuovo;
        });
    std::cout << "[cifre] import: " << u.cifre() << ", " << u.guasti << " left the archive other than old or new\n";
    EXPECT_GT(u.punti, 20);
    EXPECT_EQ(u.guasti, 0);
}

} // namespace

// Where a copy of no name can't be named (no /proc: here an empty one, in
// a mount namespace of the test's own, as a file system without such
// copies would have it), a file of the program's choosing is written into
// a hidden copy. quivo labels, killed at each of its system calls with a
// signal it can catch, leaves the archive and at most the whole PDF: never
// a part of one, nor the copy.
#include "crash_harness.hpp"

#include "e2e/exchange_support.hpp"
#include "support/sanitizer.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(CrashCopiaConNome, UnPdfNonCompareMaiAMeta) {
    RICHIEDE_STRACE();
    // The address sanitizer reads the process's maps from /proc at start.
    if (prova::con_address_sanitizer()) GTEST_SKIP() << "the address sanitizer cannot start without /proc";
    if (std::system("unshare -rm sh -c 'mount -t tmpfs none /proc' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace here";
    prova::cartella_temporanea dir;
    const fs::path archivio = dir.percorso() / "archivio";
    prova::archivio_di(archivio, 200);
    const auto altri = [&] {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(archivio)) {
            const std::string n = e.path().filename().string();
            if (n != "country.lst" && n != "1.cnt" && n != "quivo.lck") v.push_back(n);
        }
        return v;
    };
    const auto senza_proc = [&](const std::string& strace) {
        return prova::esegui_in(archivio,
                                "unshare -rm sh -c \"mount -t tmpfs none /proc && exec strace -f -qq -o /dev/null " +
                                    strace + " '" QUIVO_BINARY "' labels\"",
                                dir.percorso());
    };
    // Without /proc the PDF comes all the same, through a hidden copy.
    ASSERT_EQ(senza_proc("").codice, 0);
    ASSERT_EQ(altri().size(), 1u);
    fs::remove(archivio / altri()[0]);

    int punti = 0, visitati = 0, guasti = 0;
    std::string per_chiamata;
    for (const char* chiamata : {"openat", "write", "fsync", "close", "renameat2", "unlink"}) {
        // A sample of the many opens and closes of the fonts before the
        // PDF is made; the end of each call whole, where the copy is.
        robustezza::punti_di_uccisione p(3000, std::max(robustezza::punti_di_uccisione::passo(), 4));
        while (!p.finiti()) {
            const std::string dove = std::string(chiamata) + " #" + std::to_string(p.volta());
            const prova::esito e =
                senza_proc(std::string("-e inject=") + chiamata + ":signal=SIGTERM:when=" + std::to_string(p.volta()));
            const std::vector<std::string> v = altri();
            bool bene = v.size() <= 1;
            if (v.size() == 1) {
                const std::string pdf = prova::leggi_file(archivio / v[0]);
                bene = v[0].starts_with("etichette-") && v[0].ends_with(".pdf") && pdf.starts_with("%PDF-") &&
                       pdf.ends_with("%%EOF\n");
                fs::remove(archivio / v[0]);
            }
            EXPECT_TRUE(bene) << dove << ": " << (v.empty() ? "" : v[0]) << (v.size() > 1 ? " " + v[1] : "");
            if (!bene) ++guasti;
            p.dopo(e.codice != 0);
        }
        punti += p.contati();
        visitati += p.visitati();
        per_chiamata += " " + std::string(chiamata) + "=" + std::to_string(p.contati());
    }
    std::cout << "[cifre] labels through a hidden copy: " << punti << " kill points (" << per_chiamata.substr(1) << ")"
              << ", " << visitati << " visited, " << guasti << " left a part of a PDF or the copy\n";
    EXPECT_GT(punti, 100);
    EXPECT_EQ(guasti, 0);
}

} // namespace

// quivo labels --mark-sent killed at each of its system calls in turn:
// every file of the archive is its old or its new self, a file marked
// means its labels are in a whole PDF, and the next run completes it.
#include "crash_harness.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <iostream>

namespace {

namespace fs = std::filesystem;
using robustezza::archivio_file;

// `n` QSOs, every third already sent, laid out with LF and a note after
// the end, as another editor may leave a file: the marking keeps it so.
std::string file_con_lf(int da, int n, const char* qsl) {
    std::string s;
    for (int i = da; i < da + n; ++i) s += robustezza::record(i, i % 3 ? qsl : "Sn") + "\n";
    return s + "#FINE\nnota\n";
}

bool pdf_intero(const fs::path& p) {
    if (!prova::esiste(p)) return false;
    const std::string b = prova::leggi_file(p);
    return b.starts_with("%PDF-") && b.ends_with("%%EOF\n");
}

TEST(CrashEtichette, UccisoAOgniChiamataDiSistema) {
    RICHIEDE_STRACE();
    prova::cartella_temporanea dir;
    const fs::path lavoro = dir.percorso() / "archivio", pdf = dir.percorso() / "etichette.pdf";
    // Two files to mark, one of them large enough for several writes.
    const archivio_file vecchio = {{"country.lst", prova::lista_di(3)},
                                   {"1.cnt", file_con_lf(0, 1500, "--")},
                                   {"3.cnt", file_con_lf(5000, 4, "--")}};
    archivio_file nuovo = vecchio;
    for (const char* f : {"1.cnt", "3.cnt"})
        for (std::size_t i = 0; (i = nuovo[f].find("--\n", i)) != std::string::npos;) nuovo[f].replace(i, 2, "Sn");
    const std::vector<std::string> etichette = {QUIVO_BINARY, "labels", "--mark-sent", "-o", pdf.string()};
    const auto ora = [&] {
        archivio_file a = robustezza::leggi_archivio(lavoro);
        a.erase("quivo.lck");
        a.erase("########.tmp"); // a stale copy is made afresh by the next change
        return a;
    };
    // Each file old or new, and nothing marked without its labels.
    const auto buono = [&](const archivio_file& a) {
        if (a.size() != vecchio.size()) return false;
        bool segnato = false;
        for (const auto& [nome, byte] : a) {
            const auto v = vecchio.find(nome);
            if (v == vecchio.end() || (byte != v->second && byte != nuovo.at(nome))) return false;
            segnato = segnato || byte != v->second;
        }
        return !segnato || pdf_intero(pdf);
    };

    const robustezza::uccisioni u = robustezza::uccidi_a_ogni_chiamata(
        {"openat", "read", "write", "fsync", "close", "rename", "unlink", "linkat", "flock"}, 3000, etichette, lavoro, 0,
        [&] {
            robustezza::scrivi_archivio(lavoro, vecchio);
            fs::remove(pdf);
        },
        [&](const std::string& dove) {
            bool bene = buono(ora());
            EXPECT_TRUE(bene) << dove << "\n" << robustezza::descrivi(ora());
            // The run after the crash marks what is left.
            if (bene && (ora() != nuovo || prova::esiste(lavoro / "########.tmp"))) {
                const robustezza::esito dopo = robustezza::esegui(etichette, lavoro);
                bene = (dopo.codice == 0 || dopo.codice == 1) && ora() == nuovo &&
                       !prova::esiste(lavoro / "########.tmp");
                EXPECT_TRUE(bene) << dove << ": the next run gave " << dopo.codice << "\n" << dopo.uscita;
            }
            return bene;
        });
    std::cout << "[cifre] labels --mark-sent: " << u.cifre() << ", " << u.guasti
              << " left a file other than old or new, or marks without their labels\n";
    EXPECT_GT(u.punti, 100);
    EXPECT_EQ(u.guasti, 0);
}

} // namespace

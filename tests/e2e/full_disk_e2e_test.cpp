// The commands' one output, the real binary: every command that writes a
// file of the operator's choosing, onto a disk that is full (a small tmpfs
// of the test's own, in a mount namespace of its own), keeps the old file,
// leaves nothing beside it and says so with exit code 6.
#include "exchange_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(DiscoPieno, IlVecchioFileRestaENullaAccanto) {
    if (std::system("unshare -rm sh -c 'mount -t tmpfs -o size=4k none /tmp' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace with a tmpfs here";
    prova::cartella_temporanea dir;
    const fs::path archivio = dir.percorso() / "archivio", pieno = dir.percorso() / "pieno";
    prova::archivio_di(archivio, 200);
    fs::create_directories(pieno);
    prova::scrivi_file(dir.percorso() / "stampa.txt", "Una stampa\n");
    const struct {
        std::string comando, detto;
    } casi[] = {
        {"export", "; nulla è stato esportato"},
        {"export --format csv", "; nulla è stato esportato"},
        {"report", "; nessun rapporto scritto"},
        {"labels", "; nessun PDF è stato scritto"},
        {"pdf ../stampa.txt", "; nessun PDF è stato scritto"},
        {"backup", "backup non riuscito: "},
    };
    const std::string p = pieno.string();
    for (const auto& c : casi) {
        // The old file takes the one page the disk has.
        const prova::esito e = prova::esegui_in(
            archivio,
            "unshare -rm sh -c \"mount -t tmpfs -o size=4k none '" + p + "' && printf vecchio > '" + p +
                "/x' && { '" QUIVO_BINARY "' " + c.comando + " -o '" + p + "/x'; echo codice \\$?; ls -A '" + p +
                "'; cat '" + p + "/x'; }\"",
            dir.percorso());
        EXPECT_EQ(e.uscita, "codice 6\nx\nvecchio") << c.comando << "\n" << e.errori;
        EXPECT_NE(e.errori.find("disco pieno"), std::string::npos) << c.comando << "\n" << e.errori;
        EXPECT_NE(e.errori.find(c.detto), std::string::npos) << c.comando << "\n" << e.errori;
    }
}

} // namespace

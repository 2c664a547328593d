// `quivo init` when it cannot make the archive: the cause in the
// program's own Italian words, as every other message gives it.
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(Init, GliErroriConLeCauseDelProgramma) {
    prova::cartella_temporanea dir;
    prova::scrivi_file(dir.percorso() / "file", "");
    fs::create_directory(dir.percorso() / "rotto");
    fs::create_symlink("nessuno", dir.percorso() / "rotto/country.lst");
    // The program alone, without the share/quivo beside it.
    fs::create_directories(dir.percorso() / "solo/bin");
    fs::copy_file(QUIVO_BINARY, dir.percorso() / "solo/bin/quivo");
    const std::string solo = (dir.percorso() / "solo/bin/quivo").string();

    const struct {
        std::string binario, cartella, errori;
    } casi[] = {
        {QUIVO_BINARY, "file/nuovo", "quivo: file/nuovo: percorso non valido\n"},
        {QUIVO_BINARY, "rotto", "quivo: rotto/country.lst: il file esiste già\n"},
        {solo, "nuovo",
         "quivo: la lista dei paesi di QUIVO (" + (dir.percorso() / "solo/share/quivo/country.lst").string() +
             "): file non trovato\n"},
    };
    const fs::path errori = dir.percorso() / "stderr";
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cartella);
        int stato = 0;
        const std::string uscita = prova::esegui_comando(
            {"sh", "-c", "exec 2>\"$0\"; exec \"$@\"", errori.string(), "env", "LC_ALL=C",
             "XDG_DATA_HOME=" + (dir.percorso() / "dati").string(), c.binario, "init", c.cartella},
            &stato);
        EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 1) << stato;
        EXPECT_EQ(uscita, "");
        EXPECT_EQ(prova::leggi_file(errori), c.errori);
    }
    EXPECT_FALSE(prova::esiste(dir.percorso() / "nuovo"));
}

} // namespace

/*
 * Drives the real binary in a tmux session through its help, from the country list to the help
 * menu, into pages 0 and 4, and back to the list, waiting for known text before each further key.
 */
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(HelpE2E, DallaPagina4ConCinqueSpaziAllaPagina9PoiESCAllaLista) {
    prova::cartella_temporanea dir;
    std::filesystem::copy_file(std::filesystem::path(QUIVO_DATA_DIR) / "country.lst",
                               dir.percorso() / "country.lst");
    prova::sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"F1"});
    ASSERT_TRUE(t.aspetta("Benvenuti nell'HELP del QUIVO")) << t.schermo();
    EXPECT_NE(t.riga(12).find("Che cosa è il QUIVO"), std::string::npos) << t.schermo();
    t.testo("0");
    ASSERT_TRUE(t.aspetta("CHE COSA E' IL QUIVO")) << t.schermo();
    EXPECT_NE(t.schermo().find("PG↑ e PG↓"), std::string::npos) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Benvenuti nell'HELP del QUIVO")) << t.schermo();
    t.testo("4");
    ASSERT_TRUE(t.aspetta("STATISTICHE DI COUNTRIES OPPURE QSO")) << t.schermo();
    const char* titoli[] = {"COME RICERCARE UN DATO", "COME MODIFICARE, AGGIUNGERE",
                            "OPZIONE RIOR", "OPZIONE ALTRO", "NOTE CIRCA L'AUTORE"};
    // From page 4, the five titles stand for pages 5 to 9. Waiting for each title before the next
    // Space keeps a slow redraw from letting two presses pass as one page.
    for (const char* titolo : titoli) {
        t.tasti({"Space"});
        ASSERT_TRUE(t.aspetta(titolo)) << t.schermo();
    }
    EXPECT_NE(t.riga(22).find("Premi INVIO per ritornare al menù"), std::string::npos) << t.schermo();
    t.tasti({"Escape"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_NE(t.riga(7).find("  1]"), std::string::npos) << t.schermo();
    // The list being back isn't enough: no remnant of the last help page may stay on screen.
    EXPECT_EQ(t.schermo().find("NOTE CIRCA"), std::string::npos) << t.schermo();
}

} // namespace

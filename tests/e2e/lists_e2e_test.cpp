/*
 * Runs the real binary in tmux on a small archive written beforehand, and checks what its list
 * screens show after a search by call and after a country is added. Each test waits for the text a
 * key should bring up before it sends the next one, since the program redraws on its own time. The
 * second test also reads country.lst back from disk.
 */
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using prova::sessione_tmux;

class ListeE2E : public ::testing::Test {
protected:
    // Outlives the session, which is local to the test body and so is destroyed first.
    prova::cartella_temporanea dir;
};

TEST_F(ListeE2E, RicercaPerCallTrovaIlQso) {
    std::filesystem::copy_file(std::filesystem::path(QUIVO_DATA_DIR) / "country.lst",
                               dir.percorso() / "country.lst");
    // The record holds underscores where the screen shows spaces: 1-AT_123 here is searched for,
    // and displayed, as "1-AT 123".
    prova::scrivi_file(dir.percorso() / "5.cnt",
                       prova::file_archivio({"05/03/1998_14:07_27155_USB___1-AT_123______Gino________"
                                             "_Roma___________Sn"}));
    sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"F5"});
    ASSERT_TRUE(t.aspetta("C = ricerca per CALL")) << t.schermo();
    t.testo("c");
    ASSERT_TRUE(t.aspetta("Inserisci il CALL:")) << t.schermo();
    t.testo("1-AT 123");
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Qso trovati: 1")) << t.schermo();
    const std::string riga = t.riga(10);
    EXPECT_NE(riga.find("1-AT 123"), std::string::npos) << t.schermo();
    EXPECT_NE(riga.find("Gino"), std::string::npos) << riga;
    EXPECT_NE(riga.find("Sn"), std::string::npos) << riga;
    EXPECT_NE(t.schermo().find("Premi SPAZIO per ritornare al contries prefix"), std::string::npos);
    t.tasti({"Space"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_NE(t.riga(7).find("  1]"), std::string::npos) << t.schermo();
}

TEST_F(ListeE2E, AggiuntaDiUnPaeseVistaInFondo) {
    prova::scrivi_file(dir.percorso() / "country.lst", prova::lista_di(14));
    sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"F3"});
    ASSERT_TRUE(t.aspetta("I  = aggiungi un nuovo country")) << t.schermo();
    t.testo("i");
    ASSERT_TRUE(t.aspetta("Inserisci il nome del country:")) << t.schermo();
    t.testo("Isola Nuova");
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"NPage"});
    ASSERT_TRUE(t.aspetta(" 15]")) << t.schermo();
    bool vista = false;
    // With 14 countries to start with, the new one is number 15; its row is found by that number,
    // not by a fixed position.
    for (int y = 7; y <= 18; ++y) {
        const std::string r = t.riga(y);
        if (r.find(" 15]") == std::string::npos) continue;
        vista = true;
        EXPECT_NE(r.find("Isola Nuova"), std::string::npos) << r;
        EXPECT_NE(r.find("Non confermato"), std::string::npos) << r;
    }
    EXPECT_TRUE(vista) << t.schermo();
    // Dropping the last 5 characters takes off "#FINE", so the new line must land just before the
    // end marker, its space stored as an underscore and all earlier bytes unchanged.
    EXPECT_EQ(prova::leggi_file(dir.percorso() / "country.lst"),
              prova::lista_di(14).substr(0, prova::lista_di(14).size() - 5) + "Isola_Nuova\r\n#FINE");
}

} // namespace

/*
 * Drives the real program in a tmux session through the printout of one country and compares the
 * resulting printer file byte for byte. The archive is written before the session starts, and each
 * key goes out only after the screen shows the text that proves the program is ready for it. The
 * printer file is read last, once the country list is back.
 */
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// On the country's QSO pages `s` runs the printer dialogue; after ENTER
// the whole country goes to lpt1.prn and the print-done box waits.
TEST(PrintE2E, IQsoDelPaeseSuLpt1) {
    prova::cartella_temporanea dir;
    prova::scrivi_file(dir.percorso() / "country.lst", "Italia\r\nNuova_Zelanda\r\n#FINE");
    const std::string ok = "05/03/1998_14:07_27155_USB___AB_12_________XY___________ZZ_ZZ__________Ok";
    const std::string sn = "06/03/1998_09:30_26965_AM____1AT123________Mario________Roma___________Sn";
    prova::scrivi_file(dir.percorso() / "2.cnt", prova::file_archivio({ok, sn}));
    // Text already in the port file must survive: the expected content starts with it, so a
    // printout that truncated the file would fail.
    prova::scrivi_file(dir.percorso() / "lpt1.prn", "prima\n\r");

    prova::sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"Down", "Enter"});
    ASSERT_TRUE(t.aspetta("S = stampa")) << t.schermo();
    ASSERT_TRUE(t.aspetta("Nuova Zelanda")) << t.schermo();
    t.testo("s");
    ASSERT_TRUE(t.aspetta("Accendere la stampante e preparare la carta.")) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Stampa in corso.....")) << t.schermo();
    ASSERT_TRUE(t.aspetta("Premi INVIO per ritornare ai prefissi", 10000)) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_NE(t.riga(8).find("  2]"), std::string::npos) << "same country current\n" << t.schermo();

    // As wide as one stored record, 73 characters.
    const std::string rule(73, '-');
    // Underscores print as spaces; one Ok and one Sn give 2 QSOs, 1 confirmed and 1 waiting.
    EXPECT_EQ(prova::leggi_file(dir.percorso() / "lpt1.prn"),
              "prima\n\r"
              "\n\rQUIVO * Quinzaretto Log * By CB-Linux\n\r-------------------------------------\n\r"
              "Divisione: 2\n\rNuova Zelanda\n\r\n\r"
              "05/03/1998 14:07 27155 USB   AB 12         XY           ZZ ZZ          Ok\n\r"
              "06/03/1998 09:30 26965 AM    1AT123        Mario        Roma           Sn\n\r" +
                  rule + "\n\rQSO       : 2\n\rConfermati: 1\n\rIn attesa : 1\n\r" + rule + "\n\r");
}

} // namespace

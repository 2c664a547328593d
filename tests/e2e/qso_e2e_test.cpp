#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"
#include "qso_typing.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using prova::sessione_tmux;

TEST(E2EQso, NuovoQsoBattutoPoiVistoNellePagine) {
    prova::cartella_temporanea dir;
    prova::scrivi_file(dir.percorso() / "country.lst", prova::lista_di(3));
    sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"Down"});
    ASSERT_TRUE(prova::apri_il_modulo(t));
    EXPECT_NE(t.riga(7).find("Country : Paese 2"), std::string::npos) << t.schermo();
    prova::digita_qso(t, "0", "AB 12", "XY", "Però è", "1");
    ASSERT_TRUE(t.aspetta("E = Confermi e ritorni ai prefissi")) << t.schermo();
    EXPECT_NE(t.riga(17).find("Però è"), std::string::npos) << t.schermo();
    t.testo("e");
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    ASSERT_TRUE(t.aspetta("Confermato")) << t.schermo();
    EXPECT_NE(t.riga(8).find("Confermato"), std::string::npos) << t.schermo();
    EXPECT_EQ(prova::leggi_file(dir.percorso() / "2.cnt"),
              "05/03/1998_14:07_27155_USB___AB_12_________XY___________Per\x95_\x8A_______"
              "__Ok\r\n#FINE");

    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("QSO totali: 1")) << t.schermo();
    EXPECT_NE(t.riga(10).find("05/03/1998 14:07 27155 USB   AB 12         XY           Però è         Ok"),
              std::string::npos)
        << t.schermo();
    EXPECT_NE(t.riga(7).find("Pagina: 1/1"), std::string::npos) << t.schermo();
    t.tasti({"Space"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_NE(t.riga(8).find("►"), std::string::npos) << t.schermo();
    EXPECT_EQ(t.esci(), 0) << t.schermo();
}

TEST(E2EQso, RiordinoDelPaeseCorrente) {
    prova::cartella_temporanea dir;
    prova::scrivi_file(dir.percorso() / "country.lst", prova::lista_di(3));
    // Two QSOs stored latest first.
    const std::string a = "12/03/1998_10:15_27155_USB___A" + std::string(41, '_') + "--";
    const std::string b = "01/01/1997_23:59_27155_USB___B" + std::string(41, '_') + "--";
    prova::scrivi_file(dir.percorso() / "1.cnt", prova::file_archivio({a, b}));
    sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.testo("r");
    ASSERT_TRUE(t.aspetta("Fatto!   Premi SPAZIO per ritornare al countries prefix")) << t.schermo();
    EXPECT_EQ(prova::leggi_file(dir.percorso() / "1.cnt"), prova::file_archivio({b, a}));
    t.tasti({"Space"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"Down"});
    t.testo("r");
    ASSERT_TRUE(t.aspetta("il file relativo al country scelto non esiste")) << t.schermo();
    t.tasti({"Space"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_EQ(t.esci(), 0) << t.schermo();
}

} // namespace

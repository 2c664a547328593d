#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"
#include "qso_typing.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using prova::sessione_tmux;

// A call sign logged in upper case in another country, typed in lower
// case: its history is on the row under the fields before the name is
// typed; the QSO stored with N is a duplicate when typed again.
TEST(E2EStoria, NominativoMinuscoloGiaCollegatoAltrove) {
    prova::cartella_temporanea dir;
    prova::scrivi_file(dir.percorso() / "country.lst", prova::lista_di(3));
    prova::scrivi_file(
        dir.percorso() / "3.cnt",
        prova::file_archivio({"12/05/2025_17:40_27205_USB___1AT_123_______MARIO________ROMA___________Ok"}));
    sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    ASSERT_TRUE(prova::apri_il_modulo(t));
    prova::digita_data_ora_frequenza(t);
    t.testo("0");
    t.testo("1at123");
    EXPECT_EQ(t.riga(20).find("collegato"), std::string::npos) << t.schermo();
    t.tasti({"Enter"});
    const std::string storia = "Già collegato 1 volta, il 12/05/2025 17:40 27205 USB Paese 3";
    ASSERT_TRUE(t.aspetta(storia)) << t.schermo();
    EXPECT_EQ(t.riga(20), " " + storia) << t.schermo();
    // In yellow on the black row.
    const std::string colori = t.schermo_colori();
    std::size_t riga_20 = 0;
    for (int i = 1; i < 20; ++i) riga_20 = colori.find('\n', riga_20) + 1;
    const std::string riga_colori = colori.substr(riga_20, colori.find('\n', riga_20) - riga_20);
    EXPECT_NE(riga_colori.find("\x1b[93mGi"), std::string::npos) << colori;
    for (const char* campo : {"XY", "ZZ"}) {
        t.testo(campo);
        t.tasti({"Enter"});
    }
    t.testo("2");
    ASSERT_TRUE(t.aspetta("E = Confermi e ritorni ai prefissi")) << t.schermo();
    EXPECT_EQ(t.riga(20), " " + storia) << t.schermo();
    t.testo("n");
    ASSERT_TRUE(t.aspetta("Inserisci il nuovo collegamento")) << t.schermo();
    ASSERT_TRUE(t.aspetta("  /  /")) << t.schermo();
    EXPECT_EQ(t.riga(20), "") << t.schermo();

    prova::digita_qso(t, "0", "1AT 123", "XY", "ZZ", "2");
    ASSERT_TRUE(t.aspetta("Doppio: QSO già registrato il 05/03/1998 alle 14:07 su 27155 USB")) << t.schermo();
    t.testo("a");
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_EQ(prova::leggi_file(dir.percorso() / "1.cnt"),
              prova::file_archivio({"05/03/1998_14:07_27155_USB___1at123________XY___________ZZ_____________--"}));
    EXPECT_EQ(t.esci(), 0) << t.schermo();
}

} // namespace

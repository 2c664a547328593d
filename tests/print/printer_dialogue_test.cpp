/*
 * Checks the operator's side of a printout and the routines that turn stored text into printed
 * text. Scripted keys drive each dialogue, and the screen, beeps, pauses and port output are
 * compared afterwards. The calls have an order: messaggio_stampante opens the port, the caller
 * sends its text, and stampa_eseguita hands it over and waits for ENTER.
 */
#include "print/printer_dialogue.hpp"

#include "platform/conio.hpp"
#include "platform/printer_port.hpp"
#include "printout.hpp"
#include "support/scripted_console.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using prova::cella;
using prova::testo;

class Dialogo : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
    prova::console_scriptata c;
    void TearDown() override { platform::chiudi_porta(); }

    // Runs the dialogue on the keys; -1 when it still waits for one.
    int dialogo(const char* tasti) {
        c.premi(tasti);
        // The dialogue's own results are 0 when the port is ready and 1 when a fault was
        // dismissed. A scripted console out of keys throws, which is the only way out of a
        // dialogue that still waits.
        try {
            return print::messaggio_stampante();
        } catch (const prova::tasti_finiti&) {
            return -1;
        }
    }
};

TEST_F(Dialogo, PrestaSoloInvioPoiStampaInCorso) {
    EXPECT_EQ(dialogo("SPACE ESC s F1 LEFT"), -1) << "only ENTER goes on";
    EXPECT_EQ(testo(18, 7, 44), "Accendere la stampante e preparare la carta.");
    EXPECT_EQ(cella(18, 7), (platform::cella{'A', 15, 1}));
    EXPECT_EQ(testo(18, 8, 44), "       Quando sei pronto premi INVIO.       ");
    EXPECT_EQ(cella(1, 6), (platform::cella{201, 11, 1}));
    EXPECT_EQ(testo(10, 2, 5), "QUIVO");
    EXPECT_FALSE(prova::mostra("Stampa in corso"));
    EXPECT_EQ(platform::stato().forma_cursore, 0);

    // Without this the second run would draw over the first one's screen, and the checks could
    // match old text.
    platform::azzera_schermo();
    EXPECT_EQ(dialogo("ENTER"), 0);
    EXPECT_EQ(testo(30, 12, 20), "Stampa in corso.....");
    EXPECT_EQ(cella(30, 12), (platform::cella{'S', 0, 2}));
    EXPECT_EQ(cella(1, 11), (platform::cella{201, 0, 2}));
    EXPECT_EQ(c.beep(), 0);
    print::invia("x");
    EXPECT_EQ(prova::stampato(), "x") << "the caller prints to the port the dialogue opened";
}

TEST_F(Dialogo, GuastoSegnalatoFinoASpazioENienteStampato) {
    std::filesystem::create_directory(platform::nome_porta);
    EXPECT_EQ(dialogo("ENTER ENTER ESC"), -1) << "the message waits for SPACE alone";
    EXPECT_EQ(testo(14, 12, 51), "Errore nella stampante. Premi SPAZIO per continuare");
    EXPECT_EQ(cella(14, 12), (platform::cella{'E', 0, 2}));
    EXPECT_EQ(c.beep(), 1);
    EXPECT_FALSE(prova::mostra("Stampa in corso"));
    platform::azzera_schermo();
    EXPECT_EQ(dialogo("ENTER SPACE"), 1);
    EXPECT_TRUE(std::filesystem::is_empty(platform::nome_porta));
}

TEST_F(Dialogo, StampaEseguitaQuattroSecondiPoiInvio) {
    ASSERT_EQ(dialogo("ENTER"), 0);
    print::invia("riga\n\r");
    // Forgets the events of the dialogue, so the pause checked below can only come from
    // stampa_eseguita.
    c.dimentica_eventi();
    c.premi("SPACE ESC");
    // Neither SPACE nor ESC closes the box, so the keys run out and the exception leaves the call
    // in the middle of its wait. The second call below gets ENTER and returns.
    EXPECT_THROW(print::stampa_eseguita(), prova::tasti_finiti);
    EXPECT_EQ(prova::leggi_file(platform::nome_porta), "riga\n\r") << "handed over before the wait";
    EXPECT_EQ(c.pause(), std::vector<unsigned>{4000});
    EXPECT_EQ(testo(21, 16, 37), "Premi INVIO per ritornare ai prefissi");
    EXPECT_EQ(cella(21, 16), (platform::cella{'P', 14, 6}));
    EXPECT_EQ(cella(1, 15), (platform::cella{201, 14, 6}));
    EXPECT_EQ(testo(30, 12, 20), "Stampa in corso.....") << "the dialogue's screen stays";
    c.premi("ENTER");
    print::stampa_eseguita();
    EXPECT_FALSE(c.tasti_rimasti());
}

TEST_F(Dialogo, AncoraUnFoglioSoloSoN) {
    struct caso {
        const char* tasti;
        int esito;
    };
    // Only the small letters answer: S, N, x and ENTER are passed over, then s gives 0 for another
    // sheet and n gives 1 for no more.
    for (const caso& k : {caso{"S N ENTER s", 0}, caso{"x N n", 1}}) {
        platform::azzera_schermo();
        c.premi(k.tasti);
        EXPECT_EQ(print::messaggio_ancora(), k.esito) << k.tasti;
        EXPECT_FALSE(c.tasti_rimasti()) << k.tasti;
        EXPECT_EQ(testo(15, 7, 51), "Vuoi stampare un altro foglio di accompagno (S/N) ?");
        EXPECT_EQ(cella(15, 7), (platform::cella{'V', 15, 1}));
        EXPECT_EQ(cella(1, 8), (platform::cella{200, 11, 1}));
    }
}

TEST_F(Dialogo, TitoloEStringheMemorizzate) {
    print::stampa_titolo();
    // The second argument of scrivi_stampa says whether the line stays open: 0 ends it with LF CR,
    // 1 doesn't. So AB_12 and the two underscores share a line, and the empty string with 0 only
    // ends it.
    print::scrivi_stampa("Nuova_Zelanda", 0);
    print::scrivi_stampa("AB_12", 1);
    print::scrivi_stampa("__", 1);
    print::scrivi_stampa("", 0);
    EXPECT_EQ(prova::stampato(), prova::intestazione + "Nuova Zelanda\n\rAB 12  \n\r");
}

TEST_F(Dialogo, ParteDelRecordAllaStampante) {
    const std::string r = "05/03/1998_14:07_27155_AM____AB_12_________XY___________ZZ_ZZ__________Ok";
    // The arguments are start and length, counted from 0. Start 23 with length 3 gives "AM ", and
    // 29 with 13 gives "AB 12" and eight spaces. A part that runs past the end of the record is
    // filled with spaces, even when it starts beyond it, as at 56.
    print::stampa_parti_di_stringa2(r, 23, 3);
    print::stampa_parti_di_stringa2(r, 29, 13);
    print::stampa_parti_di_stringa2(r, 71, 2);
    print::stampa_parti_di_stringa2("05/03", 0, 10); // a short record keeps the column
    print::stampa_parti_di_stringa2("05/03", 56, 3);
    EXPECT_EQ(prova::stampato(), "AM AB 12        Ok05/03        ");
}

} // namespace

/*
 * Runs the browser on small archives with scripted keys and checks the text, colours, marker,
 * beeps and cursor it leaves behind. The files must be written before browser::avvio is called,
 * since esegui starts the program from scratch on whatever is in the working directory. When the
 * keys run out, an exception unwinds the program and the screen stays readable through the cell
 * helpers. Screen and recorded events outlive a run, so tests that run the program several times
 * clear them where an old result could satisfy a check.
 */
#include "browser/start_up.hpp"
#include "platform/conio.hpp"

#include "support/scripted_console.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

using prova::cella;
using prova::testo;

// Starts the program on the archive in the working directory, types the
// keys and stops when they run out, leaving the screen to be looked at.
void esegui(prova::console_scriptata& c, const std::string& tasti) {
    // The keys are queued before the start because avvio reads them as it runs. Just tasti_finiti
    // is caught, so another exception reaches the test and fails it.
    c.premi(tasti);
    try {
        browser::avvio();
        FAIL() << "the program ended";
    } catch (const prova::tasti_finiti&) {
    }
}

// Number shown on page row r (screen row r + 6), or 0 when the row is empty.
int numero_di_riga(int r) {
    // The number is right-aligned in three columns before the bracket: from "  2]" std::stoi skips
    // the blanks, stops at ']' and gives 2. Countries count from 1, which leaves 0 free for an
    // empty row.
    const std::string s = testo(3, r + 6, 4);
    return s.find(']') == std::string::npos ? 0 : std::stoi(s);
}

int prima_riga() { return numero_di_riga(1); }

// The highlighted row: the one with the marker in column 48.
int riga_corrente() {
    // Goes through all twelve rows even after a hit, so a marker left behind on an old row is
    // reported. Returns 0 when there is none.
    int trovata = 0;
    for (int r = 1; r <= 12; ++r) {
        if (cella(48, r + 6).car == 16) {
            EXPECT_EQ(trovata, 0) << "two markers\n" << prova::schermata();
            trovata = r;
        }
    }
    return trovata;
}

// The directory is declared first, so it is built before the console and destroyed after it.
class Browser : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
    prova::console_scriptata c;

    void lista(int n) { prova::scrivi_file("country.lst", prova::lista_di(n)); }
};

TEST_F(Browser, SenzaListaMessaggioDErroreECodice1) {
    // Both a missing file and a list whose end marker precedes the first name count as no list.
    // The cast gives the two elements one type, without which the braced list could not be
    // deduced. The missing file has to come first, as the second case leaves its file in the
    // directory.
    for (const char* contenuto : {static_cast<const char*>(nullptr), "#FINE\r\nItalia"}) {
        if (contenuto) prova::scrivi_file("country.lst", contenuto);
        platform::azzera_schermo();
        try {
            browser::avvio();
            FAIL();
        } catch (const prova::programma_terminato& fine) {
            EXPECT_EQ(fine.codice, 1);
            // The screen is kept on this exit because the error message is drawn on it.
            EXPECT_TRUE(fine.lascia_schermo);
        }
        EXPECT_EQ(testo(10, 2, 5), "QUIVO");
        EXPECT_EQ(testo(30, 13, 20), "Attendere prego.....");
        EXPECT_EQ(cella(30, 13), (platform::cella{'A', 0, 2}));
        EXPECT_EQ(testo(20, 17, 40), "ERRORE!!!  Non trovo il file COUNTRY.LST");
        EXPECT_EQ(cella(20, 17), (platform::cella{'E', 15, 1}));
        EXPECT_EQ(cella(1, 16), (platform::cella{201, 11, 1}));
        EXPECT_EQ(platform::wherex(), 1);
        EXPECT_EQ(platform::wherey(), 20);
        EXPECT_EQ(platform::stato().forma_cursore, 2);
        EXPECT_EQ(c.beep(), 1);
        // Without this the second round would count the beep of the first one too.
        c.dimentica_eventi();
    }
}

TEST_F(Browser, PaginaNumeriNomiStatiEColori) {
    // Thirteen names, one more than a page holds; the eleventh is 41 characters, over the 39 that
    // names are padded to.
    std::string nomi = "Uno Due Tre Quattro Cinque Sei Sette Otto Nove Repubblica_Centrafricana " +
                       std::string(41, 'L') + " Dodici Tredici #FINE";
    prova::scrivi_file("country.lst", nomi);
    // 71 fillers plus the two status characters make a 73-character record. Countries without a
    // file, such as 1, show as not confirmed.
    prova::scrivi_file("2.cnt", prova::file_archivio({std::string(71, '_') + "Sn"}));
    prova::scrivi_file("3.cnt", prova::file_archivio({std::string(71, '_') + "Ok"}));
    esegui(c, "");
    EXPECT_EQ(testo(3, 8, 4), "  2]");
    EXPECT_EQ(cella(5, 8), (platform::cella{'2', 14, 1}));
    EXPECT_EQ(testo(3, 16, 4), " 10]");
    // 24 characters of name and 15 blanks make the 39 columns.
    EXPECT_EQ(testo(8, 16, 39), "Repubblica Centrafricana" + std::string(15, ' '));
    EXPECT_EQ(cella(8, 16), (platform::cella{'R', 2, 1}));
    EXPECT_EQ(testo(8, 17, 41), std::string(41, 'L')) << "a long name is not padded";
    // The three status texts fill the same 26 columns, so a shorter one fully covers a longer one.
    EXPECT_EQ(testo(50, 7, 26), "Non confermato            ");
    EXPECT_EQ(cella(50, 7).testo, 15);
    EXPECT_EQ(testo(50, 8, 26), "Lavorato ma non confermato");
    EXPECT_EQ(cella(50, 8).testo, 7);
    EXPECT_EQ(testo(50, 9, 26), "Confermato                ");
    EXPECT_EQ(cella(50, 9).testo, 12);
    EXPECT_EQ(prima_riga(), 1);
    EXPECT_EQ(numero_di_riga(12), 12) << "twelve rows, the thirteenth is not shown";
    // Row 19 follows the twelve page rows, 7 to 18; the border is intact, so the thirteenth name
    // was not written over it.
    EXPECT_EQ(prova::riga(19).substr(1, 10), std::string(10, '\xCD'));
    EXPECT_EQ(platform::stato().forma_cursore, 0);
}

TEST_F(Browser, EvidenziaSoloIlNomeEIlNumeroSenzaSpazi) {
    lista(30);
    esegui(c, "");
    EXPECT_EQ(cella(5, 7), (platform::cella{'1', 4, 7}));
    EXPECT_EQ(cella(4, 7).sfondo, 1) << "the aligning blanks keep the normal colours";
    EXPECT_EQ(cella(8, 7), (platform::cella{'P', 0, 7}));
    // The name takes columns 8 to 14, seven characters, and column 15 is already outside the bar.
    EXPECT_EQ(cella(14, 7), (platform::cella{'1', 0, 7}));
    EXPECT_EQ(cella(15, 7).sfondo, 1) << "the bar is exactly as long as the name";
    EXPECT_EQ(cella(48, 7), (platform::cella{16, 11, 1}));
    // Row 12 of page 1 then one down: row 11 unhighlighted, 12 highlighted.
    esegui(c, "DOWN");
    EXPECT_EQ(cella(8, 7), (platform::cella{'P', 2, 1}));
    EXPECT_EQ(cella(5, 7), (platform::cella{'1', 14, 1}));
    EXPECT_EQ(riga_corrente(), 2);
    platform::azzera_schermo();
    esegui(c, "INS 10 ENTER");
    EXPECT_EQ(cella(4, 16), (platform::cella{'1', 4, 7})) << "a two-digit number starts at 4";
    EXPECT_EQ(cella(3, 16).sfondo, 1);
}

// Movement tests state where a key sequence ends: the number on the first row, the highlighted row
// from 1 to 12, and the beeps of the whole sequence, not just those of its last key.
class Movimenti : public Browser {
protected:
    // Replays the whole key history from a fresh start and checks the end.
    void dopo(const std::string& tasti, int prima, int corrente, int beep) {
        platform::azzera_schermo();
        c.dimentica_eventi();
        esegui(c, tasti);
        EXPECT_EQ(prima_riga(), prima) << tasti << "\n" << prova::schermata();
        EXPECT_EQ(riga_corrente(), corrente) << tasti;
        EXPECT_EQ(c.beep(), beep) << tasti;
    }
};

TEST_F(Movimenti, PagineSu30Paesi) {
    lista(30);
    // With 30 countries the last full page starts at 30 - 12 + 1 = 19, so the second PGDN stops
    // there instead of at 25. Going back, 19 - 12 = 7, and the next PGUP stops at 1. A page key
    // that cannot move beeps, and the highlighted row keeps its place across pages.
    dopo("PGDN", 13, 1, 0);
    dopo("PGDN PGDN", 19, 1, 0);
    EXPECT_EQ(numero_di_riga(12), 30);
    dopo("PGDN PGDN PGDN", 19, 1, 1);
    dopo("PGDN PGDN PGUP", 7, 1, 0);
    dopo("PGDN PGDN PGUP PGUP", 1, 1, 0);
    dopo("PGDN PGDN PGUP PGUP PGUP", 1, 1, 1);
    EXPECT_EQ(numero_di_riga(12), 12) << "page up on page 1 redraws it";
    dopo("DOWN DOWN DOWN PGDN", 13, 4, 0);
}

TEST_F(Movimenti, ScorrimentoDiUnaRiga) {
    lista(30);
    // Eleven DOWNs go from row 1 to row 12; the twelfth scrolls the list by one and the bar stays
    // on row 12. UP on row 1 does the reverse.
    const std::string giu11 = "DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN";
    dopo(giu11, 1, 12, 0);
    dopo(giu11 + " DOWN", 2, 12, 0);
    dopo(giu11 + " DOWN UP", 2, 11, 0);
    dopo("PGDN UP", 12, 1, 0);
    // INS itself beeps once, which is why a successful jump counts 1 here and in the tests below.
    dopo("INS 13 ENTER", 2, 12, 1);
    dopo("INS 13 ENTER HOME UP UP", 1, 1, 3);
    dopo("UP", 1, 1, 1);
}

TEST_F(Movimenti, Inizio) {
    // HOME beeps just when the bar is already on country 1; from another row of the first page it
    // moves silently.
    lista(30);
    dopo("HOME", 1, 1, 1);
    // Six DOWNs put the bar on row 7, screen row 13, where the marker must have been erased.
    dopo("PGDN PGDN DOWN DOWN DOWN DOWN DOWN DOWN HOME", 1, 1, 0);
    EXPECT_EQ(cella(48, 13).car, ' ') << "the old row's marker is gone";
    dopo("DOWN DOWN HOME", 1, 1, 0);
}

TEST_F(Movimenti, SaltoPerNumero) {
    lista(30);
    // A target up to 12 shows page 1 with the bar on its own row. A higher one lands on row 12, so
    // the first row is the number minus 11: 30 gives 19, 13 gives 2, 25 gives 14.
    dopo("PGDN PGDN DOWN DOWN INS 5 ENTER", 1, 5, 1);
    EXPECT_EQ(cella(48, 9).car, ' ');
    dopo("INS 30 ENTER", 19, 12, 1);
    dopo("INS 13 ENTER", 2, 12, 1);
    dopo("INS 0 0 1 ENTER", 1, 1, 1);
    // The alias: capital R is INS.
    dopo("R 2 5 ENTER", 14, 12, 1);
}

TEST_F(Movimenti, SaltoANumeroCheNonEsiste) {
    lista(30);
    for (const char* n : {"0", "31", "999"}) {
        // The position reached with DOWN is kept. The two beeps are the one of INS and the one of
        // the refusal, which also pauses once and blanks the three-column entry field.
        dopo(std::string("DOWN INS ") + n + " ENTER", 1, 2, 2);
        EXPECT_EQ(c.pause(), std::vector<unsigned>{1000});
        EXPECT_EQ(testo(75, 23, 3), "   ");
        EXPECT_EQ(cella(75, 23).sfondo, 6);
    }
}

TEST_F(Movimenti, CinquePaesi) {
    // The list is shorter than a page, so the bar stops on row 5 and there is no further page to
    // turn to.
    lista(5);
    dopo("DOWN DOWN DOWN DOWN", 1, 5, 0);
    dopo("DOWN DOWN DOWN DOWN DOWN", 1, 5, 1);
    dopo("PGDN", 1, 1, 1);
    EXPECT_EQ(numero_di_riga(6), 0) << "rows below the last country stay empty";
    dopo("INS 6 ENTER", 1, 1, 2);
}

TEST_F(Movimenti, CaratteriCheValgonoComeTastiEstesi) {
    // The capitals have the same codes as the second byte of the extended keys: 'P' is 0x50, the
    // scan code of DOWN, and 'H' is 0x48, that of UP.
    lista(30);
    dopo("P P H", 1, 2, 0);   // P down, H up
    dopo("Q", 13, 1, 0);      // PGDN
    dopo("Q I", 1, 1, 0);     // PGUP
    dopo("P G", 1, 1, 0);     // HOME
    dopo("A x", 1, 1, 0);     // not commands
}

TEST_F(Browser, MemoriaEsauritaArrestoFatale) {
    lista(3);
    esegui(c, "DOWN");
    c.dimentica_eventi();
    // The handler is still installed after the keys run out, so it can be called directly without
    // exhausting memory.
    const std::new_handler gestore = std::get_new_handler();
    ASSERT_NE(gestore, nullptr) << "start-up installs the fatal stop for allocation failures";
    try {
        gestore();
        FAIL();
    } catch (const prova::programma_terminato& fine) {
        EXPECT_EQ(fine.codice, 1);
        EXPECT_FALSE(fine.lascia_schermo);
        EXPECT_EQ(fine.messaggio, "Errore nell'allocare la memoria!!!\n");
    }
    // The handler is global to the process; left in place, it would act on allocation failures in
    // later tests.
    std::set_new_handler(nullptr);
    EXPECT_EQ(prova::riga(7), std::string(80, ' '));
    EXPECT_EQ(cella(1, 1).sfondo, 0);
    EXPECT_EQ(c.beep(), 1);
    EXPECT_EQ(platform::stato().forma_cursore, 2);
}

TEST_F(Browser, EscPoiNRimetteLaBarraEPoiSEsce) {
    lista(30);
    esegui(c, "DOWN ESC");
    EXPECT_EQ(testo(32, 22, 16), "Confermi (S/N) ?");
    EXPECT_EQ(testo(3, 23, 20), std::string(20, ' '));
    EXPECT_EQ(c.beep(), 1);
    platform::azzera_schermo();
    // The capitals S and N are not answers; the lower-case n is, and it brings back the command
    // bar with the bar still on row 2.
    esegui(c, "DOWN ESC S N n");
    EXPECT_EQ(testo(3, 22, 5), " F1  ");
    EXPECT_EQ(riga_corrente(), 2);
    // avvio is called directly here because it is expected to return, which esegui treats as a
    // failure.
    c.premi("DOWN ESC S s");
    EXPECT_EQ(browser::avvio(), 0);
    EXPECT_EQ(platform::stato().forma_cursore, 2);
    EXPECT_EQ(prova::riga(1), std::string(80, ' '));
    EXPECT_EQ(cella(1, 1).sfondo, 0);
}

} // namespace

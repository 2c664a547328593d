/*
 * Drives the real program in a tmux session, editing and deleting stored QSOs, and compares the
 * country file byte for byte after each step. The tests write an archive or let the program create
 * it, send keys, and wait for a text on the screen before the next key, so that no key reaches the
 * wrong page. Since the program may write after the key was sent, changed files are polled, not
 * read once. The expected contents are built from fixed-width records, so the offsets used in the
 * replacements hold for any record here.
 */
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"
#include "qso_typing.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using prova::sessione_tmux;

// QSO i (from 1): call sign Ki, card sent.
std::string record(int i) {
    // Offsets within the 73 characters: call sign 29 (13 wide), name 43 (12 wide), card status 71
    // (2 wide). The resize pads K1 and K15 to the same width, which keeps the later fields in
    // place; a line end brings a record to 75 bytes.
    std::string k = "K" + std::to_string(i);
    k.resize(13, '_');
    return "01/01/2001_10:00_27000_AM____" + k + "_Nome_________Qth____________Sn";
}

// CR LF after each record and none after #FINE, as the program writes the file; with no QSOs the
// result is #FINE alone.
std::string file_da(const std::vector<int>& quali) {
    std::string s;
    for (int i : quali) s += record(i) + "\r\n";
    return s + "#FINE";
}

std::vector<int> da_1_a(int n) {
    std::vector<int> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}

// Polls a file until it holds `atteso`; what it holds at the deadline.
std::string aspetta_file(const std::filesystem::path& p, const std::string& atteso) {
    // Waits about five seconds at most, 100 rounds of 50 ms. Returning the last contents, not a
    // yes or no, lets the caller's EXPECT_EQ show what differs. A file that is not there counts as
    // empty.
    std::string s;
    for (int i = 0; i < 100; ++i) {
        s = prova::esiste(p) ? prova::leggi_file(p) : std::string();
        if (s == atteso) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return s;
}

// A failed ASSERT here leaves this helper alone, and the calling test runs on; the same goes for
// the helper below.
void esci(sessione_tmux& t) {
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_EQ(t.esci(), 0) << t.schermo();
}

// Page 2 of the QSO pages, the third row: the 13th QSO.
void sceglie_il_tredicesimo(sessione_tmux& t) {
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Pagina: 1/2")) << t.schermo();
    t.tasti({"NPage"});
    ASSERT_TRUE(t.aspetta("Pagina: 2/2")) << t.schermo();
    t.testo("e");
    ASSERT_TRUE(t.aspetta("per selezionare il QSO")) << t.schermo();
    // Ten QSOs fill a page, so the 13th is third on page 2: two steps down from the first row.
    t.tasti({"Down", "Down", "Enter"});
    ASSERT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
    EXPECT_NE(t.riga(15).find("K13"), std::string::npos) << t.schermo();
}

TEST(E2EModifica, NomeCambiatoPoiQsoCancellatoSullaSecondaPagina) {
    prova::cartella_temporanea dir;
    prova::scrivi_file(dir.percorso() / "country.lst", prova::lista_di(3));
    const auto file = dir.percorso() / "1.cnt";
    prova::scrivi_file(file, file_da(da_1_a(15)));
    sessione_tmux t(dir.percorso(), QUIVO_BINARY);

    sceglie_il_tredicesimo(t);
    // The choice starts on Data, at screen row 11, and each Down moves one row: five lead to the
    // name at row 16, as four lead to Qrz at 15 and seven to Qsl at 18.
    t.tasti({"Down", "Down", "Down", "Down", "Down", "Enter"});
    t.testo("Mario Rossi");
    t.tasti({"Enter"});
    std::string atteso = file_da(da_1_a(15));
    // Twelve records of 75 bytes come first, so the 13th starts at 900 and its name at 943. The
    // eleven characters typed are padded to 12, with the blank stored as an underscore.
    atteso.replace(12 * 75 + 43, 12, "Mario_Rossi_");
    EXPECT_EQ(aspetta_file(file, atteso), atteso);
    ASSERT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
    EXPECT_NE(t.riga(16).find("Mario Rossi"), std::string::npos) << t.schermo();
    t.tasti({"Escape"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    // The edit was on disk before Escape; leaving the page must not alter it again.
    EXPECT_EQ(prova::leggi_file(file), atteso);

    // Now gone: position 13 holds the former 14th until ESC.
    sceglie_il_tredicesimo(t);
    t.tasti({"BSpace"});
    ASSERT_TRUE(t.aspetta("Confermi (S/N) ?")) << t.schermo();
    t.testo("s");
    std::vector<int> restano = da_1_a(15);
    // Index 12 is QSO 13. The records after it have to move up whole, which comparing the entire
    // file proves.
    restano.erase(restano.begin() + 12);
    EXPECT_EQ(aspetta_file(file, file_da(restano)), file_da(restano));
    ASSERT_TRUE(t.aspetta("K14")) << t.schermo();
    EXPECT_NE(t.riga(15).find("K14"), std::string::npos) << t.schermo();
    t.tasti({"Escape"});
    esci(t);
    EXPECT_EQ(prova::leggi_file(file), file_da(restano));
    EXPECT_FALSE(prova::esiste(dir.percorso() / "########.tmp"));
}

// In a real terminal the chosen call sign stands in its field, the cursor
// after it: Enter alone and Esc leave it as it was (the file, with its
// Linux line ends, is not even rewritten), and Backspace over it, then
// Enter, is what empties it.
TEST(E2EModifica, IlNominativoNonSiCancellaConUnInvio) {
    prova::cartella_temporanea dir;
    prova::scrivi_file(dir.percorso() / "country.lst", prova::lista_di(3));
    const auto file = dir.percorso() / "1.cnt";
    // Line feeds alone serve as a probe: the program writes CR LF, so even a rewrite with the same
    // records would change these bytes.
    const std::string vecchio = record(1) + "\n" + record(2) + "\n#FINE";
    prova::scrivi_file(file, vecchio);
    sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("QSO totali: 2")) << t.schermo();
    t.testo("e");
    ASSERT_TRUE(t.aspetta("per selezionare il QSO")) << t.schermo();
    t.tasti({"Enter"});
    // Called again after each edit, it counts on the choice being back on the first field, from
    // which four steps reach Qrz.
    const auto al_nominativo = [&] {
        ASSERT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
        t.tasti({"Down", "Down", "Down", "Down", "Enter"});
        // Cursor shown, just after "K1" at column 10 of row 15 (0-based 11, 14).
        ASSERT_TRUE(t.aspetta_formato("#{cursor_flag} #{cursor_x},#{cursor_y}", "1 11,14")) << t.schermo();
        EXPECT_NE(t.riga(15).find("Qrz ██K1           █"), std::string::npos) << t.schermo();
    };
    for (const char* tasto : {"Enter", "Escape"}) {
        SCOPED_TRACE(tasto);
        al_nominativo();
        t.tasti({tasto});
        // The hidden cursor tells that typing in the field is over. The prompt and the file are
        // looked at after that, so the check does not run while the field is still open.
        ASSERT_TRUE(t.aspetta_formato("#{cursor_flag}", "0")) << t.schermo();
        ASSERT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
        EXPECT_NE(t.riga(15).find("K1"), std::string::npos) << t.schermo();
        EXPECT_EQ(prova::leggi_file(file), vecchio);
    }
    al_nominativo();
    // One Backspace for each character of K1; Enter then stores the empty field.
    t.tasti({"BSpace", "BSpace", "Enter"});
    std::string senza = record(1);
    senza.replace(29, 13, std::string(13, '_'));
    // A real change rewrites the whole file, so the untouched second record gets CR LF too.
    const std::string atteso = senza + "\r\n" + record(2) + "\r\n#FINE";
    EXPECT_EQ(aspetta_file(file, atteso), atteso);
    ASSERT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
    t.tasti({"Escape"});
    esci(t);
    EXPECT_EQ(prova::leggi_file(file), atteso);
}

// Recording a QSO, then confirming it when the card arrives.
TEST(E2EModifica, UnEventoTipico) {
    prova::cartella_temporanea dir;
    prova::scrivi_file(dir.percorso() / "country.lst", prova::lista_di(3));
    // Not created here: recording the first QSO has to make the file.
    const auto file = dir.percorso() / "1.cnt";
    sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();

    // 1-3: F4, the eight fields, E.
    ASSERT_TRUE(prova::apri_il_modulo(t));
    prova::digita_qso(t, "0", "AB 12", "XY", "ZZ ZZ", "0");
    ASSERT_TRUE(t.aspetta("E = Confermi e ritorni ai prefissi")) << t.schermo();
    t.testo("e");
    ASSERT_TRUE(t.aspetta("Lavorato ma non confermato")) << t.schermo();
    const std::string spedita =
        "05/03/1998_14:07_27155_USB___AB_12_________XY___________ZZ_ZZ__________Sn\r\n#FINE";
    EXPECT_EQ(prova::leggi_file(file), spedita);

    // 4: the card arrives. ENTER, e, ENTER, down to Qsl, ENTER, 1.
    ASSERT_TRUE(prova::apri_il_primo_qso(t, 1));
    EXPECT_NE(t.riga(11).find("Data◄█05/03/1998"), std::string::npos) << t.schermo();
    // The form shows the codes that were typed, while the file holds their texts: Mode 0 is stored
    // as USB, Qsl 0 as Sn and Qsl 1 as Ok.
    EXPECT_NE(t.riga(14).find("Mode██0█"), std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(18).find("Qsl███0█"), std::string::npos) << t.schermo();
    for (int i = 0; i < 7; ++i) t.tasti({"Down"});
    ASSERT_TRUE(t.aspetta("►Qsl◄")) << t.schermo();
    t.tasti({"Enter"});
    t.testo("1");
    std::string confermata = spedita;
    // 71 is where the card status starts, so Sn becomes Ok and the other bytes must stay as they
    // were.
    confermata.replace(71, 2, "Ok");
    EXPECT_EQ(aspetta_file(file, confermata), confermata);
    ASSERT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
    EXPECT_NE(t.riga(18).find("Qsl███1█"), std::string::npos) << t.schermo();

    // F1 prints its QSL card through the printer dialogue.
    t.tasti({"F1"});
    ASSERT_TRUE(t.aspetta("Quando sei pronto premi INVIO.")) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Premi INVIO per ritornare ai prefissi", 10000)) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
    // Read after the dialogue has ended and the edit page is back, when the card has been printed.
    const std::string carta = prova::leggi_file(dir.percorso() / "lpt1.prn");
    EXPECT_NE(carta.find("nice QSO date 05/03/1998 at 14:07"), std::string::npos) << carta;
    EXPECT_NE(carta.find("TO: AB 12"), std::string::npos) << carta;
    EXPECT_NE(carta.find(" TNX QSL "), std::string::npos) << carta;

    // ESC: the list shows the country confirmed.
    t.tasti({"Escape"});
    // The capital C matters: "Lavorato ma non confermato" does not contain this text, so the wait
    // cannot end on the former status.
    ASSERT_TRUE(t.aspetta("Confermato")) << t.schermo();
    EXPECT_NE(t.riga(7).find("Confermato"), std::string::npos) << t.schermo();
    esci(t);
    EXPECT_EQ(prova::leggi_file(file), confermata);
}

} // namespace

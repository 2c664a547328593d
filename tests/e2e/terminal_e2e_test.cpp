// The terminal itself, as only a real one shows it: the cursor at the
// prompts whatever the terminal's description, the keys a terminal sends
// (Alt, unknown sequences, the keypad in both modes), flow control,
// terminals that cannot be used, and the fatal stop.
#include "program_pid.hpp"
#include "qso_typing.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using prova::sessione_tmux;

const std::string un_qso = "05/03/1998_14:07_27155_USB___1-AT_123______Gino_________Roma___________Sn";

class TerminaleE2E : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;

    void lista_di_serie() { fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", dir.percorso() / "country.lst"); }
};

// The row of the country list that holds the marker, or 0.
int riga_del_segno(const sessione_tmux& t) {
    for (int y = 7; y <= 18; ++y)
        if (t.riga(y).find("►") != std::string::npos) return y;
    return 0;
}

void pausa(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// "tmux-256color" as a test name.
std::string nome_di_prova(const ::testing::TestParamInfo<const char*>& parametro) {
    std::string n = parametro.param;
    for (char& c : n)
        if (c == '-') c = '_';
    return n;
}

class CursoreE2E : public TerminaleE2E, public ::testing::WithParamInterface<const char*> {};

TEST_P(CursoreE2E, VisibileAOgniCampoDiTestoNascostoAltrove) {
    lista_di_serie();
    prova::scrivi_file(dir.percorso() / "1.cnt", prova::file_archivio({un_qso}));
    sessione_tmux t(dir.percorso(), std::string("env TERM=") + GetParam() + " " + QUIVO_BINARY);
    const std::string cursore = "#{cursor_flag}";
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_TRUE(t.aspetta_formato(cursore, "0")) << "the list";

    // The new QSO form, then its closing menu.
    ASSERT_TRUE(prova::apri_il_modulo(t));
    EXPECT_TRUE(t.aspetta_formato(cursore, "1")) << "the F4 form";
    prova::digita_qso(t, "0", "1-AT 9", "Ugo", "Pisa", "0");
    ASSERT_TRUE(t.aspetta("E = Confermi e ritorni ai prefissi")) << t.schermo();
    EXPECT_TRUE(t.aspetta_formato(cursore, "0")) << "the form's menu";
    t.testo("e");
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();

    // A country's new name.
    t.tasti({"F3"});
    ASSERT_TRUE(t.aspetta("M = modifica il country selezionato")) << t.schermo();
    EXPECT_TRUE(t.aspetta_formato(cursore, "0")) << "the F3 menu";
    t.testo("m");
    ASSERT_TRUE(t.aspetta("Inserisci il nome del country:")) << t.schermo();
    EXPECT_TRUE(t.aspetta_formato(cursore, "1")) << "the F3 name";
    t.testo("Titano");
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Confermi la modifica del country")) << t.schermo();
    EXPECT_TRUE(t.aspetta_formato(cursore, "0")) << "the F3 question";
    t.testo("n");
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();

    // The search text.
    t.tasti({"F5"});
    ASSERT_TRUE(t.aspetta("C = ricerca per CALL")) << t.schermo();
    t.testo("c");
    ASSERT_TRUE(t.aspetta("Inserisci il CALL:")) << t.schermo();
    EXPECT_TRUE(t.aspetta_formato(cursore, "1")) << "the F5 text";
    t.testo("ZZ");
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Il CALL non esiste in archivio")) << t.schermo();
    EXPECT_TRUE(t.aspetta_formato(cursore, "0")) << "the search's answer";
    t.tasti({"Space"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();

    // A field typed again in the QSO editor.
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("QSO totali: 2")) << t.schermo();
    EXPECT_TRUE(t.aspetta_formato(cursore, "0")) << "the QSO page";
    t.testo("e");
    ASSERT_TRUE(t.aspetta("per selezionare il QSO")) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
    EXPECT_TRUE(t.aspetta_formato(cursore, "0")) << "the editor's field choice";
    t.tasti({"Enter"});
    EXPECT_TRUE(t.aspetta_formato(cursore, "1")) << "the editor's field";
    for (const char* campo : {"6", "3", "1998"}) {
        t.testo(campo);
        t.tasti({"Enter"});
    }
    ASSERT_TRUE(t.aspetta("06/03/1998")) << t.schermo();
    EXPECT_TRUE(t.aspetta_formato(cursore, "0")) << "back at the field choice";
    t.tasti({"Escape"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_EQ(t.esci(), 0) << t.schermo();
    EXPECT_TRUE(t.aspetta_formato(cursore, "1")) << "given back visible";
}

INSTANTIATE_TEST_SUITE_P(Terminali, CursoreE2E,
                         ::testing::Values("screen", "tmux-256color", "xterm-256color", "linux"),
                         nome_di_prova);

TEST_F(TerminaleE2E, AltEDSequenzeSconosciuteNonFannoNulla) {
    lista_di_serie();
    sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    // Alt+s, Alt+Enter, Ctrl+Up, an unknown function key, a terminal's answer.
    t.tasti({"M-s", "M-Enter", "C-Up", "F12"});
    t.testo("\x1b[99~");
    t.testo("\x1b[?1;2c");
    pausa(300);
    EXPECT_EQ(t.aspetta_fine(100), -1) << t.schermo();
    EXPECT_EQ(t.schermo().find("Confermi (S/N) ?"), std::string::npos) << t.schermo();
    EXPECT_EQ(riga_del_segno(t), 7) << t.schermo();

    // In a text field none of their bytes is typed.
    t.tasti({"F5"});
    ASSERT_TRUE(t.aspetta("C = ricerca per CALL")) << t.schermo();
    t.testo("c");
    ASSERT_TRUE(t.aspetta("Inserisci il CALL:")) << t.schermo();
    t.tasti({"M-s", "M-x", "C-Right", "F12"});
    t.testo("\x1b[99~");
    t.testo("\x1b[1;5C");
    t.testo("ab");
    ASSERT_TRUE(t.aspetta("Inserisci il CALL:  ab")) << t.schermo();
    pausa(100);
    EXPECT_NE(t.schermo().find("Inserisci il CALL:  ab "), std::string::npos) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Il CALL non esiste in archivio")) << t.schermo();
    t.tasti({"Space"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();

    // ESC alone is still ESC.
    EXPECT_EQ(t.esci(), 0) << t.schermo();
}

// The keypad in application mode (tmux-256color switches it on) and in
// numeric mode (the Linux console's description never does).
class TastierinoE2E : public TerminaleE2E, public ::testing::WithParamInterface<const char*> {};

TEST_P(TastierinoE2E, CifreInvioEOperatoriComeITastiPrincipali) {
    lista_di_serie();
    const std::string term = GetParam();
    sessione_tmux t(dir.percorso(), "env TERM=" + term + " " + QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_TRUE(t.aspetta_formato("#{keypad_flag}", term == "linux" ? "0" : "1"));
    // Digits and operators mean nothing on the list.
    t.tasti({"KP3", "KP2", "KP8", "KP+", "KP-", "KP*", "KP/", "KP."});
    pausa(300);
    EXPECT_EQ(t.aspetta_fine(100), -1) << t.schermo();
    EXPECT_EQ(t.schermo().find("Confermi (S/N) ?"), std::string::npos) << t.schermo();
    EXPECT_EQ(riga_del_segno(t), 7) << t.schermo();
    // A number typed on the keypad and entered with its Enter.
    t.tasti({"IC", "KP1", "KP5", "KPEnter"});
    ASSERT_TRUE(t.aspetta(" 15]")) << t.schermo();
    const int y = riga_del_segno(t);
    ASSERT_GT(y, 0) << t.schermo();
    EXPECT_NE(t.riga(y).find(" 15]"), std::string::npos) << t.schermo();
    // Its Enter opens the country as the main one does.
    t.tasti({"KPEnter"});
    ASSERT_TRUE(t.aspetta("non contiene alcun QSO con il country")) << t.schermo();
}

INSTANTIATE_TEST_SUITE_P(Modi, TastierinoE2E, ::testing::Values("tmux-256color", "linux"),
                         nome_di_prova);

TEST_F(TerminaleE2E, CtrlSNonFermaLoSchermo) {
    lista_di_serie();
    sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    const std::string tty = t.formato("#{pane_tty}");
    const std::string modi = prova::esegui_comando({"stty", "-F", tty, "-a"});
    EXPECT_NE(modi.find("-ixon"), std::string::npos) << modi;
    t.tasti({"C-s", "Down"});
    ASSERT_TRUE(t.aspetta("►")) << t.schermo();
    pausa(100);
    EXPECT_EQ(riga_del_segno(t), 8) << t.schermo();
    t.tasti({"C-q", "Down"});
    pausa(100);
    EXPECT_EQ(riga_del_segno(t), 9) << t.schermo();
    EXPECT_EQ(t.esci(), 0) << t.schermo();
}

TEST_F(TerminaleE2E, UnTerminaleSenzaIndirizzamentoERifiutato) {
    lista_di_serie();
    for (const char* term : {"dumb", "nessun-terminale-cosi"}) {
        SCOPED_TRACE(term);
        sessione_tmux t(dir.percorso(), std::string("env TERM=") + term + " " + QUIVO_BINARY);
        EXPECT_EQ(t.aspetta_fine(), 1) << t.schermo();
        EXPECT_TRUE(t.aspetta("QUIVO: terminale sconosciuto (controlla la variabile TERM).")) << t.schermo();
    }
}

// Two ESC in one write are two keys: the first asks to leave, the
// second waits on the question like any key it does not take.
TEST_F(TerminaleE2E, DueEscInsiemeSonoDueTasti) {
    lista_di_serie();
    sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.testo("\x1b\x1b");
    ASSERT_TRUE(t.aspetta("Confermi (S/N) ?")) << t.schermo();
    // Past the ESC delay, so that the second ESC and "n" are not Alt+n.
    pausa(300);
    t.testo("n");
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    pausa(100);
    EXPECT_EQ(t.schermo().find("Confermi (S/N) ?"), std::string::npos) << t.schermo();
    EXPECT_EQ(t.esci(), 0) << t.schermo();
}

// A sequence split after its ESC, as a slow link delivers it, is still
// its key within the ESC delay that ESCDELAY sets; a lone ESC is ESC
// once the delay has run out.
TEST_F(TerminaleE2E, UnaSequenzaSpezzataDopoLEscRestaIlSuoTasto) {
    lista_di_serie();
    sessione_tmux t(dir.percorso(), std::string("env ESCDELAY=1000 ") + QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    // Down as ESC, then "[B" a good while later.
    t.testo("\x1b");
    pausa(300);
    t.testo("[B");
    ASSERT_TRUE(t.aspetta("►")) << t.schermo();
    pausa(200);
    EXPECT_EQ(riga_del_segno(t), 8) << t.schermo();
    EXPECT_EQ(t.schermo().find("Confermi (S/N) ?"), std::string::npos) << t.schermo();

    // Split inside a field, the digits of F5's sequence do not land in it.
    t.tasti({"IC"});
    t.testo("\x1b");
    pausa(300);
    t.testo("[15~");
    t.testo("3");
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    pausa(200);
    EXPECT_EQ(riga_del_segno(t), 9) << t.schermo();

    EXPECT_EQ(t.esci(), 0) << t.schermo();
}

// The padding of a description ($<50> after vt100's clear, $<2> after its
// sgr0) is the terminal's timing, never text: not at the end, not at the
// stop for a missing country list, not after a crash.
TEST_F(TerminaleE2E, IlPaddingDelTerminaleNonSiVedeMai) {
    const std::string vt100 = std::string("env TERM=vt100 ") + QUIVO_BINARY;
    auto senza_padding = [](const sessione_tmux& t) {
        EXPECT_EQ(t.schermo().find("$<"), std::string::npos) << t.schermo();
    };
    {
        SCOPED_TRACE("missing country list");
        sessione_tmux t(dir.percorso(), vt100 + " -C .");
        EXPECT_EQ(t.aspetta_fine(), 1) << t.schermo();
        ASSERT_TRUE(t.aspetta("ERRORE!!!  Non trovo il file COUNTRY.LST")) << t.schermo();
        pausa(100);
        senza_padding(t);
    }
    lista_di_serie();
    {
        SCOPED_TRACE("normal end");
        sessione_tmux t(dir.percorso(), vt100);
        ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
        EXPECT_EQ(t.esci(), 0) << t.schermo();
        pausa(100);
        EXPECT_EQ(t.schermo().find("Exit to DOS"), std::string::npos) << "cleared\n" << t.schermo();
        senza_padding(t);
    }
    {
        SCOPED_TRACE("crash");
        sessione_tmux t(dir.percorso(), "sh -c 'ulimit -c 0; exec " + vt100 + "'");
        ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
        const pid_t pid = prova::pid_di_quivo(dir.percorso());
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, SIGSEGV), 0);
        EXPECT_EQ(t.aspetta_fine(), 128 + SIGSEGV) << t.schermo();
        pausa(100);
        senza_padding(t);
    }
}

// Ctrl-Z and fg during a pause (here the wait after a printout): the
// screen comes back at once, and the pause then runs out its time.
TEST_F(TerminaleE2E, SospesoDuranteUnaPausaRidisegnaSubito) {
    lista_di_serie();
    sessione_tmux t(dir.percorso(), "env PS1='pronto$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(t.aspetta("pronto$")) << t.schermo();
    t.testo(QUIVO_BINARY);
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"F3"});
    ASSERT_TRUE(t.aspetta("M = modifica il country selezionato")) << t.schermo();
    t.testo("s");
    ASSERT_TRUE(t.aspetta("Accendere la stampante e preparare la carta.")) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Stampa in corso.....")) << t.schermo();
    const auto inizio = std::chrono::steady_clock::now();

    t.tasti({"C-z"});
    ASSERT_TRUE(t.aspetta("Stopped")) << t.schermo();
    t.testo("fg");
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Stampa in corso.....", 2000)) << t.schermo();
    const std::string ripreso = t.schermo();
    // Still in the pause of four seconds: its box has not come yet.
    ASSERT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::milliseconds(3500));
    EXPECT_EQ(ripreso.find("Premi INVIO per ritornare ai prefissi"), std::string::npos) << ripreso;
    EXPECT_NE(ripreso.find("QUIVO * Quinzaretto Log"), std::string::npos) << ripreso;

    ASSERT_TRUE(t.aspetta("Premi INVIO per ritornare ai prefissi", 6000)) << t.schermo();
    EXPECT_GE(std::chrono::steady_clock::now() - inizio, std::chrono::milliseconds(3500));
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
}

// Ctrl-Z during a message of a second and a half, and fg a good while
// later: the time stopped is no part of the pause, so the message comes
// back for what was left of it when the program stopped.
TEST_F(TerminaleE2E, IlTempoSospesoNonContaNellaPausa) {
    lista_di_serie();
    sessione_tmux t(dir.percorso(), "env PS1='pronto$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(t.aspetta("pronto$")) << t.schermo();
    t.testo(QUIVO_BINARY);
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    ASSERT_TRUE(prova::apri_il_modulo(t));
    for (const char* campo : {"31", "2", "1998"}) {
        t.testo(campo);
        t.tasti({"Enter"});
    }
    const std::string messaggio = "Errore nel campo DATA";
    ASSERT_TRUE(t.aspetta(messaggio)) << t.schermo();
    const auto mostrato = std::chrono::steady_clock::now();
    t.tasti({"C-z"});
    ASSERT_TRUE(t.aspetta("Stopped")) << t.schermo();
    // Stopped for longer than the whole message.
    std::this_thread::sleep_until(mostrato + std::chrono::milliseconds(2500));
    t.testo("fg");
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Legenda", 2000)) << t.schermo();
    const auto ripreso = std::chrono::steady_clock::now();
    EXPECT_NE(t.schermo().find(messaggio), std::string::npos) << t.schermo();
    // Stopped within its first half second or so: most of it is still to run.
    pausa(700);
    EXPECT_NE(t.schermo().find(messaggio), std::string::npos) << "0.7 s after the redraw\n" << t.schermo();
    while (t.schermo().find(messaggio) != std::string::npos &&
           std::chrono::steady_clock::now() - ripreso < std::chrono::seconds(5))
        pausa(20);
    const auto durata = std::chrono::steady_clock::now() - ripreso;
    EXPECT_GE(durata, std::chrono::milliseconds(900));
    EXPECT_LT(durata, std::chrono::milliseconds(2500));
    // And the date is typed again.
    t.testo("28");
    ASSERT_TRUE(t.aspetta("Data██28/")) << t.schermo();
}

} // namespace

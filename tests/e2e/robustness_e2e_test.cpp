// The real binary in a real terminal when things go wrong: a second
// program on the same archive, signals, hostile bytes in the files.
#include "program_pid.hpp"
#include "support/sanitizer.hpp"
#include "support/temp_dir.hpp"
#include "qso_typing.hpp"
#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <set>
#include <utility>
#include <sstream>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using prova::sessione_tmux;

using prova::pid_di_quivo;

// The program inside a shell that records, once it is gone, its exit
// code and the terminal's modes.
std::string con_resoconto(const std::string& prima = "") {
    // The shell ignores the keyboard's signals that its child gets too.
    return std::string("sh -c 'trap \"\" INT QUIT; ") + prima + QUIVO_BINARY +
           "; echo $? > codice.txt; stty -a > stty.txt; echo > finito.txt'";
}

// The cursor shown, the keypad and the cursor keys in their normal mode,
// the normal screen: the terminal as a shell wants it.
void modi_normali(const sessione_tmux& t) {
    static const std::pair<const char*, const char*> attesi[] = {
        {"#{cursor_flag}", "1"}, {"#{keypad_flag}", "0"}, {"#{keypad_cursor_flag}", "0"}, {"#{alternate_on}", "0"}};
    for (const auto& [formato, valore] : attesi) EXPECT_TRUE(t.aspetta_formato(formato, valore)) << formato;
}

class Robustezza : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;

    void lista_di_serie() {
        fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", dir.percorso() / "country.lst");
    }

    void ogni_segnale(std::initializer_list<struct segnale_di_prova> casi);

    // After the program has gone: its code, and a sane terminal.
    void terminale_restituito(sessione_tmux& t, int codice) {
        const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!prova::esiste(dir.percorso() / "finito.txt") && std::chrono::steady_clock::now() < fine)
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ASSERT_TRUE(prova::esiste(dir.percorso() / "finito.txt")) << t.schermo();
        EXPECT_EQ(std::stoi(prova::leggi_file(dir.percorso() / "codice.txt")), codice);
        const std::string stty = prova::leggi_file(dir.percorso() / "stty.txt");
        std::set<std::string> modi;
        std::istringstream parole(stty);
        for (std::string p; parole >> p;) modi.insert(p);
        for (const char* modo : {"icanon", "echo", "icrnl", "opost", "isig", "onlcr", "ixon"})
            EXPECT_TRUE(modi.count(modo)) << modo << "\n" << stty;
        modi_normali(t);
        // Back on the normal screen: nothing of the program is left there.
        EXPECT_EQ(t.schermo().find("QUIVO *"), std::string::npos) << t.schermo();
        EXPECT_EQ(t.schermo().find("Exit to DOS"), std::string::npos) << t.schermo();
    }
};

TEST_F(Robustezza, UnSecondoQuivoSullaStessaCartellaERifiutato) {
    lista_di_serie();
    const std::string lista = prova::leggi_file(dir.percorso() / "country.lst");
    sessione_tmux primo(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(primo.aspetta("Exit to DOS")) << primo.schermo();

    // Also once the lock file is deleted under the first one.
    for (const bool cancellato : {false, true}) {
        SCOPED_TRACE(cancellato);
        if (cancellato) fs::remove(dir.percorso() / "quivo.lck");
        sessione_tmux secondo(dir.percorso(), QUIVO_BINARY);
        EXPECT_EQ(secondo.aspetta_fine(), 1);
        // tmux may take in the last output after the program has ended.
        EXPECT_TRUE(secondo.aspetta("ERRORE!!!  Archivio già aperto da un altro QUIVO")) << secondo.schermo();
        EXPECT_NE(secondo.schermo().find("Attendere prego....."), std::string::npos) << secondo.schermo();
        EXPECT_EQ(prova::leggi_file(dir.percorso() / "country.lst"), lista);
    }

    // The first one goes on working.
    primo.tasti({"Down"});
    ASSERT_TRUE(primo.aspetta("►")) << primo.schermo();
    EXPECT_NE(primo.riga(8).find("►"), std::string::npos) << primo.schermo();
}

TEST_F(Robustezza, IlBloccoDiUnQuivoUccisoNonFermaIlProssimo) {
    lista_di_serie();
    {
        sessione_tmux primo(dir.percorso(), QUIVO_BINARY);
        ASSERT_TRUE(primo.aspetta("Exit to DOS")) << primo.schermo();
        const pid_t pid = pid_di_quivo(dir.percorso());
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        EXPECT_NE(primo.aspetta_fine(), -1) << "the killed program is gone";
    }
    sessione_tmux secondo(dir.percorso(), QUIVO_BINARY);
    EXPECT_TRUE(secondo.aspetta("Exit to DOS")) << secondo.schermo();
}

struct segnale_di_prova {
    const char* nome;
    int segnale;
    const char* tasto = nullptr; // sent from the keyboard instead
};

// Each signal while a field is typed (the cursor a block, the keypad
// in its application mode): the terminal comes back sane.
void Robustezza::ogni_segnale(std::initializer_list<segnale_di_prova> casi) {
    for (const segnale_di_prova& k : casi) {
        SCOPED_TRACE(k.nome);
        lista_di_serie();
        {
            // No core files of the crash signals in the archive.
            sessione_tmux t(dir.percorso(), con_resoconto("ulimit -c 0; "));
            ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
            ASSERT_TRUE(prova::apri_il_modulo(t));
            ASSERT_TRUE(t.aspetta_formato("#{cursor_flag}", "1"));
            if (k.tasto) {
                t.tasti({k.tasto});
            } else {
                const pid_t pid = pid_di_quivo(dir.percorso());
                ASSERT_GT(pid, 0);
                ASSERT_EQ(kill(pid, k.segnale), 0);
            }
            terminale_restituito(t, 128 + k.segnale);
        }
        for (const char* f : {"country.lst", "codice.txt", "stty.txt", "finito.txt"}) fs::remove(dir.percorso() / f);
    }
}

TEST_F(Robustezza, SegnaliMentreAttendeUnTasto) {
    ogni_segnale({{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"Ctrl-C", SIGINT, "C-c"},
                  {"Ctrl-\\", SIGQUIT, "C-\\"}, {"SIGQUIT", SIGQUIT}});
}

// Those that would end the process without a word.
TEST_F(Robustezza, SegnaliSilenziosiFinisconoComeGliAltri) {
    ogni_segnale({{"SIGPIPE", SIGPIPE}, {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM},
                  {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF}, {"SIGXCPU", SIGXCPU}, {"SIGXFSZ", SIGXFSZ},
                  {"SIGPOLL", SIGPOLL}, {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX}});
}

// A crash gives the terminal back with the reset prepared at start, and
// the process still dies of its signal.
TEST_F(Robustezza, SegnaliDiCrash) {
    ogni_segnale({{"SIGSEGV", SIGSEGV}, {"SIGABRT", SIGABRT}, {"SIGBUS", SIGBUS}, {"SIGFPE", SIGFPE},
                  {"SIGILL", SIGILL}, {"SIGTRAP", SIGTRAP}, {"SIGSYS", SIGSYS}});
}

TEST_F(Robustezza, UnSegnaleDuranteLaRiscritturaLaLasciaFinire) {
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed";
    lista_di_serie();
    // SIGTERM arrives just as the new copy is renamed over the old file
    // (the leak checker of a sanitizer build cannot work under ptrace).
    sessione_tmux t(dir.percorso(),
                    con_resoconto("env ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=rename "
                                  "-e inject=rename:signal=SIGTERM "));
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"Down", "F3"});
    ASSERT_TRUE(t.aspetta("M = modifica il country selezionato")) << t.schermo();
    t.testo("m");
    t.testo("Titano");
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Confermi la modifica del country")) << t.schermo();
    t.testo("s");
    terminale_restituito(t, 128 + SIGTERM);
    const std::string lista = prova::leggi_file(dir.percorso() / "country.lst");
    EXPECT_TRUE(lista.starts_with("Italia\r\nTitano\r\nCitt")) << lista.substr(0, 40);
    EXPECT_TRUE(lista.ends_with("\r\nAntartide\r\n#FINE"));
    EXPECT_FALSE(prova::esiste(dir.percorso() / "country.tmp"));
}

// Keys typed ahead at a one-key field (a burst of wrong ones, each worth a
// two-second message, then the rest of a QSO and its "e"), and then an end
// signal: the keys not yet acted on are dropped, the program ends at once
// through its way out, and the QSO it was given is not written.
TEST_F(Robustezza, UnSegnaleDiFineScartaITastiBattutiInAnticipo) {
    for (const segnale_di_prova k : {segnale_di_prova{"SIGTERM", SIGTERM}, segnale_di_prova{"SIGHUP", SIGHUP}}) {
        SCOPED_TRACE(k.nome);
        lista_di_serie();
        {
            sessione_tmux t(dir.percorso(), con_resoconto());
            ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
            ASSERT_TRUE(prova::apri_il_modulo(t));
            prova::digita_data_ora_frequenza(t);
            t.testo("xxxxxxxx0");
            t.testo("1-AT 9\rUgo\rPisa\r0e");
            ASSERT_TRUE(t.aspetta("Errore nel campo MODO")) << t.schermo();
            const pid_t pid = pid_di_quivo(dir.percorso());
            ASSERT_GT(pid, 0);
            ASSERT_EQ(kill(pid, k.segnale), 0);
            const auto inviato = std::chrono::steady_clock::now();
            while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() - inviato < std::chrono::seconds(30))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto durata = std::chrono::steady_clock::now() - inviato;
            EXPECT_LT(durata, std::chrono::seconds(1))
                << std::chrono::duration_cast<std::chrono::milliseconds>(durata).count() << " ms";
            terminale_restituito(t, 128 + k.segnale);
        }
        // Nothing but the list and the lock file, and the lock free.
        std::set<std::string> file;
        for (const auto& e : fs::directory_iterator(dir.percorso())) file.insert(e.path().filename().string());
        EXPECT_EQ(file, (std::set<std::string>{"country.lst", "quivo.lck", "codice.txt", "stty.txt", "finito.txt"}));
        EXPECT_EQ(std::system(("flock -n '" + (dir.percorso() / "quivo.lck").string() + "' true").c_str()), 0);
        for (const char* f : {"country.lst", "codice.txt", "stty.txt", "finito.txt"}) fs::remove(dir.percorso() / f);
    }
}

TEST_F(Robustezza, ByteOstiliNeiNomiSonoSoloGlifi) {
    // Clear screen and home, recolour, bells, a window title, the 8-bit
    // CSI, a full terminal reset, and a name that is nothing but controls.
    prova::scrivi_file("country.lst", prova::file_archivio({
        "\x1b[2J\x1b[HPulisci",
        "\x1b[41;33mROSSO",
        "\a\a\aCampana",
        "\x1b]0;titolo\aTitolo",
        "\x9b" "2JOtto",
        "\x1b" "cReset",
        "\x01\x02\x03\x04\x05\x06\x0e\x0f\x10\x1b\x7f",
        "Normale",
    }));
    prova::scrivi_file(dir.percorso() / "2.cnt",
                       prova::file_archivio({std::string(61, '_') + "\x1b[2J\x1b[5m\a_Sn"}));
    sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_NE(t.riga(7).find("  1]█←[2J←[HPulisci"), std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(8).find("  2]█←[41;33mROSSO"), std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(9).find("  3]█•••Campana"), std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(10).find("  4]█←]0;titolo•Titolo"), std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(11).find("  5]█¢2JOtto"), std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(12).find("  6]█←cReset"), std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(13).find("  7]█☺☻♥♦♣♠♫☼►←⌂"), std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(14).find("  8]█Normale"), std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(2).find("QUIVO * Quinzaretto Log"), std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(8).find("Lavorato ma non confermato"), std::string::npos) << t.schermo();

    // Every name row has the colours of the plain one: nothing recoloured.
    const std::string colori = t.schermo_colori();
    auto riga_colori = [&](int y) {
        std::size_t i = 0;
        for (int k = 1; k < y; ++k) i = colori.find('\n', i) + 1;
        return colori.substr(i, colori.find('\n', i) - i);
    };
    EXPECT_NE(riga_colori(2).find("\033[93m\033[41mQUIVO *"), std::string::npos) << riga_colori(2);
    auto solo_colori = [](const std::string& r) {
        std::string sgr;
        for (std::size_t i = r.find('\033'); i != std::string::npos; i = r.find('\033', i + 1))
            sgr += r.substr(i, r.find('m', i) - i + 1);
        return sgr;
    };
    // Up to the status column (country 2 is worked, so its status differs).
    auto fino_allo_stato = [&](int y) {
        const std::string r = riga_colori(y);
        return solo_colori(r.substr(0, r.find("███")));
    };
    for (int y = 7; y <= 13; ++y)
        EXPECT_EQ(fino_allo_stato(y + 1), fino_allo_stato(14)) << y + 1 << ": " << riga_colori(y + 1);
    EXPECT_NE(riga_colori(7).find("\033[47m"), std::string::npos) << "the highlight stays";

    // The program still answers, and the window title was left alone.
    t.tasti({"Down", "Down", "Down"});
    ASSERT_TRUE(t.aspetta("►")) << t.schermo();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NE(t.riga(10).find("►"), std::string::npos) << t.schermo();

    // The record on the QSO page of country 2: glyphs as well.
    t.tasti({"Up", "Up", "Enter"});
    ASSERT_TRUE(t.aspetta("QSO totali: 1")) << t.schermo();
    EXPECT_NE(t.schermo().find("←[2J←[5m• Sn"), std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(2).find("QUIVO * Quinzaretto Log"), std::string::npos) << t.schermo();
    EXPECT_EQ(t.schermo_colori().find("\033[5m"), std::string::npos) << "nothing blinks";
    t.tasti({"Space"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_EQ(t.esci(), 0) << t.schermo();
}

} // namespace

namespace {

// Ctrl-Z in a shell with job control: the terminal is the shell's while
// the program is stopped, and the program's again, redrawn, after fg.
TEST_F(Robustezza, CtrlZSospendeERidisegnaAlRitorno) {
    lista_di_serie();
    sessione_tmux t(dir.percorso(), "env PS1='pronto$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(t.aspetta("pronto$")) << t.schermo();
    t.testo(QUIVO_BINARY);
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    ASSERT_TRUE(prova::apri_il_modulo(t));
    const std::string tty = t.formato("#{pane_tty}");

    t.tasti({"C-z"});
    ASSERT_TRUE(t.aspetta("Stopped")) << t.schermo();
    modi_normali(t);
    // (The line modes are bash's own business while it waits at its prompt.)

    t.testo("fg");
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Legenda")) << t.schermo();
    EXPECT_NE(t.riga(2).find("QUIVO * Quinzaretto Log"), std::string::npos) << t.schermo();
    EXPECT_TRUE(t.aspetta_formato("#{alternate_on} #{keypad_flag} #{cursor_flag}", "1 1 1"));
    const std::string ripreso = prova::esegui_comando({"stty", "-F", tty, "-a"});
    for (const char* modo : {"-icanon", "-echo ", "-ixon"}) EXPECT_NE(ripreso.find(modo), std::string::npos) << modo << ripreso;
    // The program's modes are back, and the form goes on where it was.
    t.testo("12");
    ASSERT_TRUE(t.aspetta("Data██12/")) << t.schermo();
}

// With too little memory for the list, the fatal stop: its message, exit
// code 1 and the terminal given back, at once.
TEST_F(Robustezza, MemoriaEsauritaArrestoFataleSenzaAllocare) {
    if (prova::con_address_sanitizer()) GTEST_SKIP() << "the address sanitizer cannot run under an address space limit";
    {
        std::string nomi;
        nomi.reserve(27'000'000);
        for (int i = 0; i < 2'000'000; ++i) nomi += "Paese" + std::to_string(i) + "\r\n";
        nomi += "#FINE";
        prova::scrivi_file(dir.percorso() / "country.lst", nomi);
    }
    sessione_tmux t(dir.percorso(), con_resoconto("ulimit -v 100000; "));
    const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!prova::esiste(dir.percorso() / "finito.txt") && std::chrono::steady_clock::now() < fine)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!prova::esiste(dir.percorso() / "finito.txt")) {
        // Stuck: it would not go otherwise.
        const pid_t pid = pid_di_quivo(dir.percorso(), 1000);
        if (pid > 0) kill(pid, SIGKILL);
        FAIL() << "the fatal stop did not end the program\n" << t.schermo();
    }
    terminale_restituito(t, 1);
    EXPECT_TRUE(t.aspetta("Errore nell'allocare la memoria!!!")) << t.schermo();
}

} // namespace

namespace {

// A filter on the printer FIFO that goes away mid-printout breaks the
// pipe: that SIGPIPE is the port's, and must not end the program.
TEST_F(Robustezza, UnFiltroCheSeNeVaNonChiudeIlProgramma) {
    prova::scrivi_file(dir.percorso() / "country.lst", "Italia\r\n#FINE");
    // Far more than a pipe holds, so the writer is still writing when the
    // filter leaves.
    std::string qso;
    for (int i = 0; i < 3000; ++i)
        qso += "05/03/1998_14:07_27155_USB___1-AT_123______Gino_________Roma___________Sn\r\n";
    prova::scrivi_file(dir.percorso() / "1.cnt", qso + "#FINE");
    ASSERT_EQ(::mkfifo((dir.percorso() / "lpt1.prn").c_str(), 0600), 0);
    ASSERT_EQ(std::system(("cd '" + dir.percorso().string() + "' && (head -c 10 lpt1.prn > /dev/null &)").c_str()), 0);

    sessione_tmux t(dir.percorso(), QUIVO_BINARY);
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("S = stampa")) << t.schermo();
    t.testo("s");
    ASSERT_TRUE(t.aspetta("Accendere la stampante e preparare la carta.")) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Premi INVIO per ritornare ai prefissi", 10000)) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_EQ(t.aspetta_fine(300), -1) << "still running";
    EXPECT_EQ(t.esci(), 0) << t.schermo();
}

} // namespace

#include "cli/command_line.hpp"

#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using prova::sessione_tmux;

struct esito {
    int codice = -1;
    std::string uscita, errori;
};

// The real binary with a data directory of the test's own, its standard
// output and standard error apart.
class RigaDiComando : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
    fs::path dati = dir.percorso() / "dati";

    esito quivo(std::vector<std::string> argomenti, const std::string& binario = QUIVO_BINARY,
                const std::string& dopo = "") {
        const fs::path errori = dir.percorso() / "stderr";
        argomenti.insert(argomenti.begin(),
                         {"sh", "-c", "exec 2>\"$0\" " + dopo + "; exec \"$@\"", errori.string(), "env",
                          "XDG_DATA_HOME=" + dati.string(), binario});
        esito e;
        int stato = 0;
        e.uscita = prova::esegui_comando(argomenti, &stato);
        e.codice = WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
        e.errori = prova::leggi_file(errori);
        return e;
    }
    std::string lista_di_serie() const { return prova::leggi_file(fs::path(QUIVO_DATA_DIR) / "country.lst"); }
    // For a program that ends at once: the shell stays a little, since
    // tmux may lose what a pane writes just before it ends.
    std::string comando_che_resta(const std::string& argomenti) const {
        return "sh -c '" + comando(argomenti) + "; e=$?; sleep 0.5; exit $e'";
    }
    std::string comando(const std::string& argomenti) const {
        return "env HOME=" + dir.percorso().string() + " XDG_DATA_HOME=" + dati.string() + " " + QUIVO_BINARY +
               " " + argomenti;
    }
};

TEST_F(RigaDiComando, AiutoEVersioneSenzaSchermo) {
    for (const char* opzione : {"--help", "-h"}) {
        const esito e = quivo({opzione});
        EXPECT_EQ(e.codice, 0) << opzione;
        EXPECT_EQ(e.errori, "");
        EXPECT_TRUE(e.uscita.starts_with("Uso: quivo ")) << e.uscita;
        for (const char* parte : {"-C, --archive DIRECTORY", "--help", "--version", "man quivo"})
            EXPECT_NE(e.uscita.find(parte), std::string::npos) << parte;
        for (const auto& s : cli::sottocomandi()) {
            EXPECT_NE(e.uscita.find("  " + std::string(s.nome) + " "), std::string::npos) << s.nome;
            EXPECT_FALSE(s.descrizione.empty()) << s.nome;
            EXPECT_NE(e.uscita.find(s.descrizione), std::string::npos) << s.nome;
        }
    }
    for (const char* opzione : {"--version", "-V"}) {
        const esito e = quivo({opzione});
        EXPECT_EQ(e.codice, 0) << opzione;
        EXPECT_TRUE(e.uscita.starts_with("quivo " QUIVO_VERSION "\n")) << e.uscita;
        EXPECT_NE(e.uscita.find("GPL-3.0"), std::string::npos) << e.uscita;
    }
    const esito init = quivo({"init", "--help"});
    EXPECT_EQ(init.codice, 0);
    EXPECT_TRUE(init.uscita.starts_with("Uso: quivo init [DIRECTORY]\n")) << init.uscita;
    EXPECT_FALSE(prova::esiste(dati));
    // A full disk is a failure, not a silent success, told in the program's words.
    for (const std::vector<std::string>& parole : {std::vector<std::string>{"--help"}, {"--version"}, {"init", "--help"},
                                                   {"export", "--help"}, {"radio", "-h"}}) {
        const esito pieno = quivo(parole, QUIVO_BINARY, ">/dev/full");
        EXPECT_EQ(pieno.codice, 1) << parole.back();
        EXPECT_EQ(pieno.errori, "quivo: errore di scrittura: disco pieno\n") << parole.back();
    }
}

TEST_F(RigaDiComando, OpzioneSconosciutaUnaRigaSuStderrECodice2) {
    for (const std::vector<std::string>& parole :
         {std::vector<std::string>{"--colori"}, {"-x"}, {"-C"}, {"pippo"}}) {
        const esito e = quivo(parole);
        EXPECT_EQ(e.codice, 2) << parole[0];
        EXPECT_EQ(e.uscita, "");
        ASSERT_FALSE(e.errori.empty()) << parole[0];
        EXPECT_EQ(e.errori.find('\n'), e.errori.size() - 1) << e.errori;
    }
    // A command's wrong word: the line, then the command's usage.
    const std::string uso_init = quivo({"init", "--help"}).uscita;
    for (const auto& [parole, riga] :
         {std::pair<std::vector<std::string>, std::string>{{"init", "-f"}, "quivo: init: opzione sconosciuta: -f\n"},
          {{"init", "a", "b"}, "quivo: init: argomento di troppo: b\n"}}) {
        const esito e = quivo(parole);
        EXPECT_EQ(e.codice, 2) << parole[1];
        EXPECT_EQ(e.uscita, "");
        EXPECT_EQ(e.errori, riga + uso_init);
    }
    // On a terminal the screen is left as it was: the one line and nothing
    // else (tmux may scroll the top row away as it notes the end).
    sessione_tmux t(dir.percorso(), "sh -c 'echo; echo; " + comando("--colori") + "; e=$?; sleep 0.5; exit $e'");
    EXPECT_EQ(t.aspetta_fine(), 2);
    ASSERT_TRUE(t.aspetta("quivo: opzione sconosciuta: --colori")) << t.schermo();
    int scritte = 0;
    for (int y = 1; y <= 25; ++y)
        if (!t.riga(y).empty() && !t.riga(y).starts_with("Pane is dead")) ++scritte;
    EXPECT_EQ(scritte, 1) << t.schermo();
}

// A -C directory that can't be entered: one Italian line, and the exit
// code each command gives for a missing archive.
TEST_F(RigaDiComando, UnaDirectoryCheNonCeConIlCodiceDelComando) {
    const struct {
        std::vector<std::string> parole;
        int codice;
    } casi[] = {{{"-C", "manca", "export"}, 4}, {{"-C", "manca", "import", "x.adi"}, 4}, {{"-C", "manca", "init"}, 1}};
    for (const auto& c : casi) {
        const esito e = quivo(c.parole);
        EXPECT_EQ(e.codice, c.codice) << c.parole[2];
        EXPECT_EQ(e.errori, "quivo: la directory manca non esiste\n") << c.parole[2];
    }
}

// A quivo.conf that is no regular file (a FIFO no one writes to, a link
// to a device) is refused at once by the logbook and by every command,
// and one that an editor began with a byte-order mark is read as without.
TEST_F(RigaDiComando, ImpostazioniCheNonSonoUnFileRegolareOConIlSegnoDiOrdine) {
    fs::create_directory(dir.percorso() / "a");
    prova::scrivi_file(dir.percorso() / "a/country.lst", lista_di_serie());
    const char* const xdg = std::getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(xdg && fs::path(xdg).is_absolute()) << "the test's home sets it";
    const fs::path conf = fs::path(xdg) / "quivo/quivo.conf";
    fs::create_directories(conf.parent_path());
    const std::vector<std::vector<std::string>> comandi = {{"-C", "a"}, {"-C", "a", "export", "-o", "x.adi"}, {"init", "b"}};
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "/dev/zero");
        if (fifo) ASSERT_EQ(::mkfifo(conf.c_str(), 0600), 0);
        else fs::create_symlink("/dev/zero", conf);
        for (const auto& parole : comandi) {
            SCOPED_TRACE(parole.back());
            std::vector<std::string> argomenti = {"5", QUIVO_BINARY};
            argomenti.insert(argomenti.end(), parole.begin(), parole.end());
            const esito e = quivo(argomenti, "timeout");
            EXPECT_EQ(e.codice, 2) << "124: still waiting on it after 5 s";
            EXPECT_EQ(e.errori, "quivo: " + conf.string() + ": non è un file regolare\n");
        }
        fs::remove(conf);
    }
    EXPECT_FALSE(prova::esiste(dir.percorso() / "x.adi"));
    EXPECT_FALSE(prova::esiste(dir.percorso() / "b"));

    prova::scrivi_file(conf, "\xEF\xBB\xBF# la stazione\r\norario = utc\r\n");
    const esito e = quivo({"-C", "a", "export", "-o", "x.adi"});
    EXPECT_EQ(e.codice, 0) << e.errori;
    EXPECT_TRUE(prova::esiste(dir.percorso() / "x.adi"));
}

TEST_F(RigaDiComando, InitInUnaDirectoryNuovaPoiIlProgrammaLaApre) {
    const esito e = quivo({"init", "log/nuovo"});
    ASSERT_EQ(e.codice, 0) << e.errori;
    EXPECT_EQ(prova::leggi_file(dir.percorso() / "log/nuovo/country.lst"), lista_di_serie());
    EXPECT_NE(e.uscita.find("log/nuovo"), std::string::npos) << e.uscita;

    sessione_tmux t(dir.percorso(), comando("-C log/nuovo"));
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_NE(t.riga(7).find("Italia"), std::string::npos) << t.schermo();
}

TEST_F(RigaDiComando, InitSenzaDirectoryFaLArchivioPredefinitoCheSiApreDaOvunque) {
    fs::create_directory(dir.percorso() / "altrove");
    const esito e = quivo({"init"});
    ASSERT_EQ(e.codice, 0) << e.errori;
    EXPECT_EQ(prova::leggi_file(dati / "quivo/country.lst"), lista_di_serie());

    sessione_tmux t(dir.percorso() / "altrove", comando(""));
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_EQ(t.esci(), 0) << t.schermo();
    // Its lock was taken in the archive, not where it was started.
    EXPECT_TRUE(prova::esiste(dati / "quivo/quivo.lck"));
    EXPECT_FALSE(prova::esiste(dir.percorso() / "altrove/quivo.lck"));
}

TEST_F(RigaDiComando, InitNonToccaUnArchivioCheCeGia) {
    fs::create_directory(dir.percorso() / "log");
    const std::string mia = prova::file_archivio({"Casa_mia"});
    prova::scrivi_file(dir.percorso() / "log/country.lst", mia);
    for (const std::vector<std::string>& parole :
         {std::vector<std::string>{"init", "log"}, {"-C", "log", "init"}}) {
        const esito e = quivo(parole);
        EXPECT_EQ(e.codice, 1) << parole[0];
        EXPECT_NE(e.errori.find("log"), std::string::npos) << e.errori;
        EXPECT_EQ(prova::leggi_file(dir.percorso() / "log/country.lst"), mia);
    }
    // A list off a DOS disk is a list all the same.
    fs::create_directory(dir.percorso() / "dos");
    prova::scrivi_file(dir.percorso() / "dos/COUNTRY.LST", mia);
    EXPECT_EQ(quivo({"init", "dos"}).codice, 1);
    EXPECT_FALSE(prova::esiste(dir.percorso() / "dos/country.lst"));

    // -C names the directory that init makes, as its argument would.
    fs::create_directory(dir.percorso() / "vuota");
    EXPECT_EQ(quivo({"-C", "vuota", "init"}).codice, 0);
    EXPECT_EQ(prova::leggi_file(dir.percorso() / "vuota/country.lst"), lista_di_serie());
    EXPECT_FALSE(prova::esiste(dati / "quivo"));
}

TEST_F(RigaDiComando, InitSenzaLaListaInstallataNonCreaNulla) {
    // The program alone, without the share/quivo-data beside it.
    fs::create_directories(dir.percorso() / "solo/bin");
    fs::copy_file(QUIVO_BINARY, dir.percorso() / "solo/bin/quivo");
    const esito e = quivo({"init", "log"}, (dir.percorso() / "solo/bin/quivo").string());
    EXPECT_EQ(e.codice, 1);
    EXPECT_NE(e.errori.find("share/quivo-data/country.lst"), std::string::npos) << e.errori;
    EXPECT_FALSE(prova::esiste(dir.percorso() / "log"));
}

TEST_F(RigaDiComando, SenzaArchivioDopoLErroreUnaRigaDiceComeCrearlo) {
    // -C names a directory without a list (without -C a first start makes
    // the default archive instead).
    sessione_tmux t(dir.percorso(), comando_che_resta("-C ."));
    EXPECT_EQ(t.aspetta_fine(), 1);
    ASSERT_TRUE(t.aspetta("quivo init .")) << t.schermo();
    // Right below the error box (tmux may have scrolled the screen by a row).
    int errore = 0;
    for (int y = 1; y <= 25 && !errore; ++y)
        if (t.riga(y).find("ERRORE!!!  Non trovo il file COUNTRY.LST") != std::string::npos) errore = y;
    ASSERT_GT(errore, 0) << t.schermo();
    EXPECT_EQ(t.riga(errore + 3), "Crea l'archivio con: quivo init .") << t.schermo();
    EXPECT_NE(t.schermo().find("╝\n\nCrea l'archivio con: quivo init .\n"), std::string::npos) << t.schermo();
    EXPECT_FALSE(prova::esiste(dati / "quivo"));
}

} // namespace

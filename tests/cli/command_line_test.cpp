#include "cli/command_line.hpp"
#include "cli/init.hpp"
#include "command/exit_codes.hpp"
#include "settings/settings_file.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the interactive program saw when the command line handed over.
struct visto {
    bool avviato = false;
    fs::path cartella;
    std::string suggerimento;
    std::string nuovo; // the archive this run made, as the notice names it
};
visto ultimo;

int interattivo_finto(std::string_view se_manca_la_lista, std::string_view archivio_creato) {
    ultimo = {true, fs::current_path(), std::string(se_manca_la_lista), std::string(archivio_creato)};
    return 0;
}

class VariabileDAmbiente {
public:
    VariabileDAmbiente(const char* nome, std::optional<std::string> valore) : nome_(nome) {
        if (const char* v = std::getenv(nome)) prima_ = v;
        if (valore) ::setenv(nome, valore->c_str(), 1);
        else ::unsetenv(nome);
    }
    ~VariabileDAmbiente() {
        if (prima_) ::setenv(nome_, prima_->c_str(), 1);
        else ::unsetenv(nome_);
    }

private:
    const char* nome_;
    std::optional<std::string> prima_;
};

int esegui(std::vector<std::string> parole) {
    parole.insert(parole.begin(), "quivo");
    std::vector<char*> argv;
    for (auto& p : parole) argv.push_back(p.data());
    argv.push_back(nullptr);
    ultimo = {};
    return cli::principale(static_cast<int>(parole.size()), argv.data(), interattivo_finto);
}

// Where the archive is: the directories of a case, under one temporary one.
enum class dove { nessuna, qui, xdg, casa, altro };

TEST(SceltaDellArchivio, OpzioniAmbienteEQualeDirectoryVince) {
    struct caso {
        const char* nome;
        std::vector<std::string> parole;
        std::optional<std::string> xdg; // "@" is the case's own XDG_DATA_HOME
        std::vector<dove> liste;        // the directories that hold a country.lst
        int esito;
        dove avviato_in;                // nessuna: the program is not started
        const char* suggerimento;       // part of the line left for a missing list
        bool nuovo = false;             // the first start made the archive it runs in
    };
    const std::vector<caso> casi = {
        {"qui vince su XDG", {}, "@", {dove::qui, dove::xdg}, 0, dove::qui, ""},
        {"XDG quando qui non c'è", {}, "@", {dove::xdg, dove::casa}, 0, dove::xdg, ""},
        {"senza XDG la casa", {}, std::nullopt, {dove::casa}, 0, dove::casa, ""},
        {"XDG vuota vale come assente", {}, "", {dove::casa}, 0, dove::casa, ""},
        {"XDG relativa vale come assente", {}, "relativa", {dove::casa}, 0, dove::casa, ""},
        {"XDG senza archivio: non si ricade sulla casa, lo si crea", {}, "@", {dove::casa}, 0, dove::xdg, "", true},
        {"nessun archivio: il primo avvio lo crea", {}, std::nullopt, {}, 0, dove::casa, "", true},
        {"i comandi non creano l'archivio", {"export"}, "@", {}, 4, dove::nessuna, ""},
        {"-C vince su qui", {"-C", "altro"}, "@", {dove::qui, dove::altro, dove::xdg}, 0, dove::altro, ""},
        {"--archive DIR", {"--archive", "altro"}, "@", {dove::altro}, 0, dove::altro, ""},
        {"--archive=DIR", {"--archive=altro"}, "@", {dove::altro}, 0, dove::altro, ""},
        {"-CDIR", {"-Caltro"}, "@", {dove::altro}, 0, dove::altro, ""},
        {"-C senza lista non va altrove", {"-C", "altro"}, "@", {dove::qui, dove::xdg}, 0, dove::altro,
         "quivo init altro"},
        {"-- e basta", {"--"}, "@", {dove::qui}, 0, dove::qui, ""},
        {"-C inesistente", {"-C", "manca"}, "@", {dove::qui}, 1, dove::nessuna, ""},
        {"-C senza directory", {"-C"}, "@", {dove::qui}, 2, dove::nessuna, ""},
        {"--archive= vuota", {"--archive="}, "@", {dove::qui}, 2, dove::nessuna, ""},
        {"opzione sconosciuta", {"-x"}, "@", {dove::qui}, 2, dove::nessuna, ""},
        {"opzione lunga sconosciuta", {"--colori"}, "@", {dove::qui}, 2, dove::nessuna, ""},
        {"opzione dopo -C", {"-C", "altro", "--colori"}, "@", {dove::altro}, 2, dove::nessuna, ""},
        {"comando sconosciuto", {"pippo"}, "@", {dove::qui}, 2, dove::nessuna, ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        prova::cartella_temporanea t;
        const fs::path base = t.percorso();
        const fs::path cartelle[] = {{}, base / "qui", base / "xdg" / "quivo",
                                     base / "casa" / ".local" / "share" / "quivo", base / "qui" / "altro"};
        for (const auto& d : cartelle)
            if (!d.empty()) fs::create_directories(d);
        // A relative XDG_DATA_HOME would point here, from the working directory.
        fs::create_directories(base / "qui" / "relativa" / "quivo");
        prova::scrivi_file(base / "qui" / "relativa" / "quivo" / "country.lst", prova::lista_di(1));
        for (dove d : c.liste) prova::scrivi_file(cartelle[static_cast<int>(d)] / "country.lst", prova::lista_di(2));

        fs::current_path(base / "qui");
        VariabileDAmbiente casa("HOME", (base / "casa").string());
        VariabileDAmbiente xdg("XDG_DATA_HOME", c.xdg && *c.xdg == "@" ? (base / "xdg").string() : c.xdg);

        EXPECT_EQ(esegui(c.parole), c.esito);
        EXPECT_EQ(ultimo.avviato, c.avviato_in != dove::nessuna);
        // Only the first start makes one, and from the shipped list.
        for (dove d : {dove::xdg, dove::casa}) {
            const bool fatto = c.nuovo && d == c.avviato_in;
            const fs::path lista = cartelle[static_cast<int>(d)] / "country.lst";
            if (std::find(c.liste.begin(), c.liste.end(), d) != c.liste.end()) continue;
            EXPECT_EQ(prova::esiste(lista), fatto) << lista;
            if (fatto) {
                EXPECT_EQ(prova::leggi_file(lista), prova::leggi_file(cli::lista_installata()));
            }
        }
        if (c.avviato_in != dove::nessuna) {
            const fs::path& creato = cartelle[static_cast<int>(c.avviato_in)];
            EXPECT_EQ(ultimo.nuovo, !c.nuovo                     ? ""
                                    : c.avviato_in == dove::casa ? "~/.local/share/quivo"
                                                                 : creato.string());
            EXPECT_EQ(ultimo.cartella, cartelle[static_cast<int>(c.avviato_in)]);
            if (*c.suggerimento) {
                EXPECT_NE(ultimo.suggerimento.find(c.suggerimento), std::string::npos) << ultimo.suggerimento;
            } else {
                EXPECT_EQ(ultimo.suggerimento, "");
            }
        }
    }
}

TEST(SceltaDellArchivio, UnaListaConIlNomeDOSVale) {
    prova::cartella_temporanea t;
    fs::create_directories(t.percorso() / "dati/quivo");
    fs::create_directories(t.percorso() / "qui");
    prova::scrivi_file(t.percorso() / "dati/quivo/COUNTRY.LST", prova::lista_di(2));
    VariabileDAmbiente xdg("XDG_DATA_HOME", (t.percorso() / "dati").string());
    fs::current_path(t.percorso() / "qui");
    ASSERT_EQ(esegui({}), 0);
    EXPECT_EQ(ultimo.cartella, t.percorso() / "dati/quivo");
    prova::scrivi_file(t.percorso() / "qui/Country.Lst", prova::lista_di(2));
    fs::current_path(t.percorso() / "qui");
    ASSERT_EQ(esegui({}), 0);
    EXPECT_EQ(ultimo.cartella, t.percorso() / "qui");
}

// A first start that can't make the archive says so, naming the default
// directory (short under the home), and the program does not start.
TEST(SceltaDellArchivio, UnPrimoAvvioCheNonPuoCreareLArchivioEsceCon1) {
    prova::cartella_temporanea t;
    prova::scrivi_file(t.percorso() / "file", "");
    VariabileDAmbiente xdg("XDG_DATA_HOME", (t.percorso() / "file").string());
    for (const bool sotto_casa : {false, true}) {
        SCOPED_TRACE(sotto_casa);
        VariabileDAmbiente casa("HOME", sotto_casa ? t.percorso().string() : "/nessuna");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(esegui({}), 1);
        const std::string errori = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ultimo.avviato);
        const std::string nome = sotto_casa ? "~/file/quivo" : (t.percorso() / "file/quivo").string();
        EXPECT_EQ(errori, "quivo: " + (t.percorso() / "file/quivo").string() +
                              ": percorso non valido\nquivo: nessun archivio creato in " + nome +
                              "; creane uno con: quivo init [DIRECTORY]\n");
    }
}

} // namespace

namespace {

// A settings file that can't be understood stops the program and every
// command before anything runs; a good one is what the run goes by.
TEST(FileDelleImpostazioni, SbagliatoFermaTuttoGiustoValePerLaCorsa) {
    prova::cartella_temporanea dir;
    const VariabileDAmbiente config("XDG_CONFIG_HOME", dir.percorso().string());
    fs::create_directory(dir.percorso() / "quivo");
    fs::create_directory(dir.percorso() / "archivio");
    prova::scrivi_file(dir.percorso() / "archivio/country.lst", prova::lista_di(3));
    const std::string archivio = (dir.percorso() / "archivio").string();

    prova::scrivi_file(dir.percorso() / "quivo/quivo.conf", "backup = 4\n# nulla\nstampa = pdf /x\n");
    for (const std::vector<std::string>& parole :
         {std::vector<std::string>{"-C", archivio}, {"-C", archivio, "export"}, {"init", archivio + "/nuovo"}}) {
        SCOPED_TRACE(parole.back());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(esegui(parole), 2);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "quivo: quivo.conf, riga 3: chiave sconosciuta \"stampa\" (orario, nominativo, stampante, backup, carta, radio, cluster)\n");
        EXPECT_FALSE(ultimo.avviato);
    }
    EXPECT_FALSE(fs::exists(dir.percorso() / "archivio/nuovo"));
    // --help and --version still answer.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(esegui({"--version"}), 0);
    ::testing::internal::GetCapturedStdout();

    prova::scrivi_file(dir.percorso() / "quivo/quivo.conf", "backup = 4\nnominativo = 1AT001\n");
    EXPECT_EQ(esegui({"-C", archivio}), 0);
    EXPECT_TRUE(ultimo.avviato);
    EXPECT_EQ(settings::correnti().backup, 4);
    EXPECT_EQ(settings::correnti().nominativo, "1AT001");
    settings::imposta({});
}

} // namespace

#include "archive/archive_lock.hpp"
#include "archive/qso_record.hpp"
#include "command/command_support.hpp"
#include "radio/station_radio.hpp"
#include "support/rigctld_server.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <set>

namespace {

struct corsa {
    int codice = -1;
    std::string uscita, errori;
};

corsa esegui_e_cattura(const std::vector<std::string>& parole) {
    corsa c;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    c.codice = esegui(parole);
    c.uscita = ::testing::internal::GetCapturedStdout();
    c.errori = ::testing::internal::GetCapturedStderr();
    return c;
}

// A help's "Codici di uscita:" list: each code ("0", "128+N") and its
// words, continuation lines joined.
std::map<std::string, std::string> codici_di_uscita(const std::string& aiuto) {
    std::map<std::string, std::string> codici;
    const auto inizio = aiuto.find("Codici di uscita:\n");
    if (inizio == std::string::npos) return codici;
    const std::regex voce("  ([0-9]+(\\+N)?) +(.*)"), seguito("   +(.*)");
    std::string* ultima = nullptr;
    std::smatch m;
    for (std::size_t da = inizio + std::strlen("Codici di uscita:\n"), a; da < aiuto.size(); da = a + 1) {
        a = std::min(aiuto.find('\n', da), aiuto.size());
        const std::string riga = aiuto.substr(da, a - da);
        if (std::regex_match(riga, m, voce)) ultima = &(codici[m[1]] = m[3]);
        else if (ultima && std::regex_match(riga, m, seguito)) ultima->append(" ").append(m[1]);
        else break;
    }
    return codici;
}

// The long options of a row's table, --help with them.
std::vector<std::string> opzioni_lunghe(const command::modello& m) {
    std::vector<std::string> nomi;
    for (const auto& o : m.opzioni) nomi.push_back("--" + std::string(o.lunga));
    nomi.push_back("--help");
    return nomi;
}

// The long options a text names ("--format", "--dry-run"), in order.
std::vector<std::string> opzioni_lunghe(std::string_view testo) {
    std::vector<std::string> nomi;
    const std::string t(testo);
    const std::regex lunga("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(t.begin(), t.end(), lunga); it != std::sregex_iterator(); ++it)
        nomi.push_back(it->str());
    return nomi;
}

std::string aiuto_di(const std::string& comando) {
    return esegui_e_cattura(comando.empty() ? std::vector<std::string>{"--help"}
                                            : std::vector<std::string>{comando, "--help"})
        .uscita;
}

// Each code a help lists is one that a real run returns, with the words
// for what happened in that run, both in quivo --help and in the
// command's own; and nothing a run returns is missing from them.
TEST(AiutoDellaRigaDiComando, OgniCodiceDiUscitaEQuelloCheUnaCorsaRestituisce) {
    const std::string adi_buono =
        "<CALL:2>K1<QSO_DATE:8>20240101<TIME_ON:4>1200<FREQ:6>27.125<MODE:2>AM<COUNTRY:7>Paese 1<EOR>";
    struct caso {
        const char* nome;
        std::vector<std::string> parole; // "@x" is x in the case's directory
        std::function<void(const fs::path&)> prepara;
        const char* nel_programma; // words of the code's line in quivo --help
        const char* nel_comando;   // and in the command's own help
    };
    // A QSO whose card is still to send, and a printout of the port.
    const auto da_spedire = [](const fs::path& d) {
        prova::scrivi_file(d / "a/1.cnt",
                           archive::costruisci_record("05/03/1998", "14:07", "27155", "USB",
                                                      archive::campo_di_testo("1AT123", 13),
                                                      archive::campo_di_testo("", 12),
                                                      archive::campo_di_testo("", 13), "--") +
                               "\r\n#FINE");
    };
    const auto stampa = [](const fs::path& d) { prova::scrivi_file(d / "stampa.prn", "PROVA\n\r"); };
    // A backup of the case's archive.
    const auto copia = [](const fs::path& d) {
        ASSERT_EQ(esegui_e_cattura({"-C", (d / "a").string(), "backup", "-o", (d / "copia.tar.gz").string()}).codice,
                  0);
    };
    // The radio: a real rigctld, none on a free port, one that never
    // answers; quivo.conf names the one of the case.
    prova::rigctld_di_prova rigctld;
    prova::demone_finto muto(prova::demone_finto::modo::muto);
    const auto radio_su = [](int porta) {
        return [porta](const fs::path& d) {
            prova::scrivi_file(d / "quivo/quivo.conf", "radio = rigctld 127.0.0.1:" + std::to_string(porta) + "\n");
        };
    };
    std::vector<caso> casi = {
        {"la versione", {"--version"}, {}, "tutto bene", ""},
        {"opzione sconosciuta", {"--colori"}, {}, "riga di comando", ""},
        {"impostazioni che non si capiscono", {"-C", "@a"},
         [](const fs::path& d) { prova::scrivi_file(d / "quivo/quivo.conf", "orario = marte\n"); }, "quivo.conf",
         ""},
        {"init", {"init", "@nuovo"}, {}, "tutto bene", "creato"},
        {"init su un archivio", {"init", "@a"}, {}, "init", "ha già una lista"},
        {"init con due directory", {"init", "@b", "@c"}, {}, "riga di comando", "comando errato"},
        {"export", {"-C", "@a", "export", "-o", "@tutto.adi"}, {}, "tutto bene", "fatto"},
        {"export di un record che non è un QSO", {"-C", "@a", "export", "-o", "@tutto.adi"},
         [](const fs::path& d) { prova::scrivi_file(d / "a/2.cnt", prova::file_archivio({"xx"})); },
         "record rifiutato", "non è stato scritto"},
        {"export su country.lst", {"-C", "@a", "export", "-o", "@a/country.lst"}, {}, "riga di comando",
         "file dell'archivio"},
        {"export senza archivio", {"-C", "@vuota", "export"}, {}, "archivio mancante", "archivio mancante"},
        {"export in una directory che non c'è", {"-C", "@a", "export", "-o", "@manca/x.adi"}, {},
         "lettura o scrittura", "lettura o scrittura"},
        {"import di prova", {"-C", "@a", "import", "--dry-run", "@buono.adi"}, {}, "tutto bene", "fatto"},
        {"import di un QSO rifiutato", {"-C", "@a", "import", "@ignoto.adi"}, {}, "record rifiutato", "rifiutato"},
        {"import senza file", {"-C", "@a", "import"}, {}, "riga di comando", "comando errato"},
        {"import di un file che non c'è", {"-C", "@a", "import", "@manca.adi"}, {}, "non ADIF", "non ADIF"},
        {"import senza archivio", {"-C", "@vuota", "import", "@buono.adi"}, {}, "archivio mancante",
         "archivio mancante"},
        {"import in un archivio aperto", {"-C", "@a", "import", "@buono.adi"}, {}, "in uso", "in uso"},
        {"import su un file illeggibile", {"-C", "@a", "import", "@buono.adi"},
         [](const fs::path& d) { fs::create_directory(d / "a/1.cnt"); }, "lettura o scrittura",
         "lettura o scrittura"},
        {"report", {"-C", "@a", "report", "-o", "@r.html"}, {}, "tutto bene", "fatto"},
        {"report su country.lst", {"-C", "@a", "report", "-o", "@a/country.lst"}, {}, "riga di comando",
         "file dell'archivio"},
        {"report senza archivio", {"-C", "@vuota", "report"}, {}, "archivio mancante", "archivio mancante"},
        {"report in una directory che non c'è", {"-C", "@a", "report", "-o", "@manca/r.html"}, {},
         "lettura o scrittura", "lettura o scrittura"},
        {"labels", {"-C", "@a", "labels", "-o", "@e.pdf"}, da_spedire, "tutto bene", "fatto"},
        {"labels senza QSL da spedire", {"-C", "@a", "labels", "-o", "@e.pdf"}, {}, "nulla da stampare",
         "nessun file scritto"},
        {"labels su country.lst", {"-C", "@a", "labels", "-o", "@a/country.lst"}, da_spedire, "riga di comando",
         "file dell'archivio"},
        {"labels senza archivio", {"-C", "@vuota", "labels"}, {}, "archivio mancante", "archivio mancante"},
        {"labels --mark-sent in un archivio aperto", {"-C", "@a", "labels", "--mark-sent", "-o", "@e.pdf"},
         da_spedire, "in uso", "in uso"},
        {"labels in una directory che non c'è", {"-C", "@a", "labels", "-o", "@manca/e.pdf"}, da_spedire,
         "lettura o scrittura", "lettura o scrittura"},
        {"pdf", {"-C", "@a", "pdf", "@stampa.prn", "-o", "@s.pdf"}, stampa, "tutto bene", "fatto"},
        {"pdf di una stampa vuota", {"-C", "@a", "pdf", "@vuota.prn", "-o", "@s.pdf"},
         [](const fs::path& d) { prova::scrivi_file(d / "vuota.prn", ""); }, "nulla da stampare",
         "nulla da stampare"},
        {"pdf su country.lst", {"-C", "@a", "pdf", "@stampa.prn", "-o", "@a/country.lst"}, stampa,
         "riga di comando", "file dell'archivio"},
        {"pdf di un file che non c'è", {"-C", "@a", "pdf", "@manca.prn"}, {}, "da stampare mancante", "mancante"},
        {"pdf da una directory che non c'è", {"-C", "@manca", "pdf", "@stampa.prn"}, stampa, "archivio mancante",
         "archivio mancante"},
        {"pdf in una directory che non c'è", {"-C", "@a", "pdf", "@stampa.prn", "-o", "@manca/s.pdf"}, stampa,
         "lettura o scrittura", "lettura o scrittura"},
        {"backup", {"-C", "@a", "backup", "-o", "@b.tar.gz"}, {}, "tutto bene", "fatto"},
        {"backup su country.lst", {"-C", "@a", "backup", "-o", "@a/country.lst"}, {}, "riga di comando",
         "file dell'archivio"},
        {"backup senza archivio", {"-C", "@vuota", "backup", "-o", "@b.tar.gz"}, {}, "archivio mancante",
         "archivio mancante"},
        {"backup di un archivio aperto", {"-C", "@a", "backup", "-o", "@b.tar.gz"}, {}, "in uso", "in uso"},
        {"backup in una directory che non c'è", {"-C", "@a", "backup", "-o", "@manca/b.tar.gz"}, {},
         "lettura o scrittura", "nessun backup scritto"},
        {"restore", {"restore", "@copia.tar.gz", "@nuova"}, copia, "tutto bene", "fatto"},
        {"restore su un archivio", {"restore", "@copia.tar.gz", "@a"}, copia, "riga di comando",
         "contiene un archivio"},
        {"restore di un file che non è un backup", {"restore", "@buono.adi", "@nuova"}, {}, "non di QUIVO",
         "non un backup di QUIVO"},
        {"restore in una directory che non c'è", {"restore", "@copia.tar.gz", "@manca/x/nuova"}, copia,
         "lettura o scrittura", "DIR resta com'era"},
        {"radio senza impostazione", {"radio"}, {}, "nessuna radio", "nessuna radio in quivo.conf"},
        {"radio con un argomento", {"radio", "x"}, {}, "riga di comando", "comando errato"},
        {"radio senza rigctld", {"radio"}, radio_su(prova::porta_libera()), "nessun rigctld",
         "connessione rifiutata"},
        {"radio che non risponde", {"radio"}, radio_su(muto.porta()), "non dà la frequenza",
         "nessuna risposta in tempo"},
        {"cluster --help", {"-C", "@a", "cluster", "--help"}, {}, "tutto bene", "Ctrl-C"},
        {"cluster con un argomento sbagliato", {"-C", "@a", "cluster", "--tutto"}, {}, "riga di comando",
         "comando errato"},
        {"cluster senza impostazione", {"-C", "@a", "cluster"}, {}, "nessun cluster", "nessun cluster"},
        {"cluster senza archivio", {"-C", "@vuota", "cluster"},
         [](const fs::path& d) { prova::scrivi_file(d / "quivo/quivo.conf", "nominativo = 1AT1\ncluster = 127.0.0.1:1\n"); },
         "archivio mancante", "nessun archivio"},
    };
    // Without Hamlib's daemon (outside CI) the code of a radio that
    // answered is taken on trust; every other code is still run.
    if (rigctld.pronto()) {
        casi.push_back({"radio", {"radio"}, radio_su(rigctld.porta()), "tutto bene", "ha dato la frequenza"});
    } else {
        const char* ci = std::getenv("CI");
        ASSERT_FALSE(ci && std::string(ci) == "true") << rigctld.perche();
    }
    const auto nel_programma = codici_di_uscita(aiuto_di(""));
    std::map<std::string, std::set<std::string>> visti; // by command, "" for the program
    if (!rigctld.pronto()) visti["radio"].insert("0");
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        prova::cartella_temporanea t;
        const fs::path d = t.percorso();
        fs::create_directories(d / "a");
        fs::create_directories(d / "vuota");
        fs::create_directories(d / "quivo");
        prova::scrivi_file(d / "a/country.lst", prova::lista_di(2));
        prova::scrivi_file(d / "buono.adi", adi_buono);
        prova::scrivi_file(d / "ignoto.adi", std::regex_replace(adi_buono, std::regex("Paese 1"), "Nessuno"));
        if (c.prepara) c.prepara(d);
        const VariabileDAmbiente config("XDG_CONFIG_HOME", d.string());
        std::vector<std::string> parole;
        std::string comando;
        for (const auto& p : c.parole) {
            parole.push_back(p.starts_with("@") ? (d / p.substr(1)).string() : p);
            for (const auto& s : cli::sottocomandi())
                if (comando.empty() && s.nome == p) comando = p;
        }
        archive::blocco_archivio blocco;
        if (std::string_view(c.nome).ends_with("aperto")) {
            fs::current_path(d / "a");
            ASSERT_EQ(blocco.prendi(), 0);
            fs::current_path(d);
        }
        const corsa r = esegui_e_cattura(parole);
        const std::string codice = std::to_string(r.codice);
        ASSERT_TRUE(nel_programma.contains(codice)) << codice << "\n" << r.errori;
        EXPECT_NE(nel_programma.at(codice).find(c.nel_programma), std::string::npos)
            << codice << ": " << nel_programma.at(codice) << "\n" << r.errori;
        visti[""].insert(codice);
        if (!comando.empty()) {
            const auto suoi = codici_di_uscita(aiuto_di(comando));
            ASSERT_TRUE(suoi.contains(codice)) << comando << " " << codice;
            EXPECT_NE(suoi.at(codice).find(c.nel_comando), std::string::npos) << codice << ": " << suoi.at(codice);
            visti[comando].insert(codice);
        }
    }
    // Memory that runs out, and signals, are not run here: the code that
    // the command line gives each command for it, and the shell's 128+N.
    for (const auto& s : cli::sottocomandi()) {
        const std::string nome(s.nome), codice = std::to_string(command::numero(s.senza_memoria));
        SCOPED_TRACE(nome);
        const auto suoi = codici_di_uscita(aiuto_di(nome));
        ASSERT_TRUE(suoi.contains(codice));
        EXPECT_NE(suoi.at(codice).find("memoria esaurita"), std::string::npos) << suoi.at(codice);
        ASSERT_TRUE(nel_programma.contains(codice));
        EXPECT_NE(nel_programma.at(codice).find("memoria esaurita"), std::string::npos) << nel_programma.at(codice);
        visti[nome].insert(codice);
        visti[""].insert(codice);
        std::set<std::string> documentati;
        for (const auto& [n, parole] : suoi) documentati.insert(n);
        EXPECT_EQ(documentati, visti[nome]);
    }
    ASSERT_TRUE(nel_programma.contains("128+N"));
    EXPECT_NE(nel_programma.at("128+N").find("segnale N"), std::string::npos);
    visti[""].insert("128+N");
    std::set<std::string> documentati;
    for (const auto& [n, parole] : nel_programma) documentati.insert(n);
    EXPECT_EQ(documentati, visti[""]);
    EXPECT_NE(aiuto_di("").find("man quivo"), std::string::npos);
    radio::dimentica();
}

// Every help fits 80 columns, and every long option it lists takes its
// prefixes: the option lines name exactly the options of the command's table.
TEST(AiutoDellaRigaDiComando, OttantaColonneEOgniOpzioneNellaTabella) {
    auto lunghe = [](const auto& testo_o_modello) {
        const std::vector<std::string> nomi = opzioni_lunghe(testo_o_modello);
        return std::set<std::string>(nomi.begin(), nomi.end());
    };
    std::vector<std::pair<std::string, const command::modello*>> comandi = {{"", &cli::modello_del_programma()}};
    for (const auto& s : cli::sottocomandi()) comandi.emplace_back(std::string(s.nome), &s.parole);
    for (const auto& [comando, tabella] : comandi) {
        SCOPED_TRACE(comando);
        const std::string aiuto = aiuto_di(comando);
        ASSERT_FALSE(aiuto.empty());
        std::string righe_di_opzioni;
        for (std::size_t da = 0, a; da < aiuto.size(); da = a + 1) {
            a = std::min(aiuto.find('\n', da), aiuto.size());
            const std::string riga = aiuto.substr(da, a - da);
            // Columns, not bytes: an accented letter is one.
            const auto colonne = std::count_if(riga.begin(), riga.end(), [](char c) { return (c & 0xC0) != 0x80; });
            EXPECT_LE(colonne, 80) << riga;
            if (riga.starts_with("  -")) righe_di_opzioni += riga.substr(0, riga.find("  ", 2)) + "\n";
        }
        EXPECT_EQ(lunghe(std::string_view(righe_di_opzioni)), lunghe(*tabella)) << righe_di_opzioni;
        EXPECT_NE(aiuto.find("Codici di uscita:\n"), std::string::npos);
    }
}

// Every code a help lists is one of the command kit's table, and quivo
// --help lists the whole table.
TEST(AiutoDellaRigaDiComando, OgniCodiceElencatoENellaTabella) {
    std::set<std::string> tabella;
    for (const auto& v : command::voci_di_uscita()) tabella.insert(std::string(v.codice));
    std::set<std::string> nel_programma;
    for (const auto& [n, parole] : codici_di_uscita(aiuto_di(""))) nel_programma.insert(n);
    EXPECT_EQ(nel_programma, tabella);
    for (const auto& s : cli::sottocomandi()) {
        const std::string nome(s.nome);
        const auto suoi = codici_di_uscita(aiuto_di(nome));
        EXPECT_FALSE(suoi.empty()) << nome;
        for (const auto& [n, parole] : suoi) EXPECT_TRUE(tabella.contains(n)) << nome << ": " << n << " " << parole;
    }
}

// Abbreviations through the command line, for the program and for commands.
TEST(OpzioniAbbreviate, ValgonoPerIlProgrammaEPerOgniComando) {
    prova::cartella_temporanea t;
    const fs::path d = t.percorso();
    fs::create_directories(d / "a");
    prova::scrivi_file(d / "a/country.lst", prova::lista_di(2));
    prova::scrivi_file(d / "a/1.cnt", prova::file_archivio({archive::costruisci_record(
                                          "01/02/2024", "12:00", "27125", "AM_", "K1", "Mario", "Roma", "Ok")}));
    const std::string a = (d / "a").string();

    EXPECT_TRUE(esegui_e_cattura({"--hel"}).uscita.starts_with("Uso: quivo ["));
    EXPECT_TRUE(esegui_e_cattura({"--vers"}).uscita.starts_with("quivo "));
    EXPECT_TRUE(esegui_e_cattura({"export", "--he"}).uscita.starts_with("uso: quivo export"));
    for (const std::vector<std::string>& parole : {std::vector<std::string>{"--arch", a}, {"--arch=" + a}}) {
        EXPECT_EQ(esegui(parole), 0);
        EXPECT_EQ(ultimo.cartella, d / "a");
    }
    // The abbreviated export writes what the whole names write.
    const std::string intero = (d / "intero.csv").string(), corto = (d / "corto.csv").string();
    ASSERT_EQ(esegui_e_cattura({"--archive", a, "export", "--format", "csv", "--country=1", "--output", intero}).codice,
              0);
    ASSERT_EQ(esegui_e_cattura({"--arch", a, "export", "--form", "csv", "--count=1", "--out", corto}).codice, 0);
    EXPECT_EQ(prova::leggi_file(d / "corto.csv"), prova::leggi_file(d / "intero.csv"));
    EXPECT_NE(prova::leggi_file(d / "corto.csv").find("K1"), std::string::npos);
    // --dry is the trial: nothing written.
    prova::scrivi_file(d / "log.adi",
                       "<CALL:2>K2<QSO_DATE:8>20240101<TIME_ON:4>1200<FREQ:6>27.125<MODE:2>AM<COUNTRY:7>Paese 2<EOR>");
    const corsa prova_ = esegui_e_cattura({"-C", a, "import", "--dry", (d / "log.adi").string()});
    EXPECT_EQ(prova_.codice, 0) << prova_.errori;
    EXPECT_FALSE(fs::exists(d / "a/2.cnt"));
    EXPECT_EQ(esegui_e_cattura({"-C", a, "import", (d / "log.adi").string()}).codice, 0);
    EXPECT_TRUE(fs::exists(d / "a/2.cnt"));

    // Every long option of every table: its shortest prefix does what its
    // whole name does, and a prefix two of them share is refused.
    std::vector<std::pair<std::vector<std::string>, const command::modello*>> comandi = {
        {{}, &cli::modello_del_programma()}};
    // A command that writes a file is given one: its default name is in
    // the directory the test binary started in.
    for (const auto& s : cli::sottocomandi()) {
        comandi.push_back({{"-C", a, std::string(s.nome)}, &s.parole});
        if (std::any_of(s.parole.opzioni.begin(), s.parole.opzioni.end(), [](const auto& o) { return o.corta == 'o'; }))
            comandi.back().first.insert(comandi.back().first.end(), {"-o", (d / "uscita").string()});
    }
    // Each run starts from the same archive: an option may change it
    // (labels --mark-sent).
    fs::copy(a, d / "com'era", fs::copy_options::recursive);
    for (const auto& comando : comandi) {
        const std::vector<std::string>& prima = comando.first;
        const std::vector<std::string> nomi = opzioni_lunghe(*comando.second);
        auto con = [&](const std::string& parola) {
            fs::remove_all(a);
            fs::copy(d / "com'era", a, fs::copy_options::recursive);
            std::vector<std::string> parole = prima;
            parole.push_back(parola);
            return esegui_e_cattura(parole);
        };
        for (const auto& n : nomi) {
            std::string inizio = n.substr(0, 3);
            while (inizio != n &&
                   std::count_if(nomi.begin(), nomi.end(), [&](const auto& m) { return m.starts_with(inizio); }) > 1)
                inizio = n.substr(0, inizio.size() + 1);
            SCOPED_TRACE(::testing::PrintToString(prima) + " " + inizio);
            const corsa intera = con(n), abbreviata = con(inizio);
            EXPECT_EQ(abbreviata.codice, intera.codice);
            EXPECT_EQ(abbreviata.uscita, intera.uscita);
            EXPECT_EQ(abbreviata.errori, intera.errori);
            for (const auto& m : nomi) {
                std::string comune = n.substr(0, std::mismatch(n.begin(), n.end(), m.begin(), m.end()).first - n.begin());
                if (m == n || comune.size() < 3 || std::find(nomi.begin(), nomi.end(), comune) != nomi.end()) continue;
                const corsa ambigua = con(comune);
                EXPECT_EQ(ambigua.codice, 2) << comune;
                EXPECT_NE(ambigua.errori.find("l'opzione " + comune + " è ambigua: "), std::string::npos) << ambigua.errori;
            }
        }
    }
}

// A word no command takes gets the one message everywhere, then the
// command's usage, exit code 2, before any archive is looked for.
TEST(OpzioniSbagliate, OgniComandoLeRifiutaAlloStessoModo) {
    prova::cartella_temporanea t;
    const std::string manca = (t.percorso() / "manca").string();
    for (const auto& s : cli::sottocomandi()) {
        const std::string nome(s.nome);
        SCOPED_TRACE(nome);
        const std::string uso = aiuto_di(nome);
        ASSERT_FALSE(uso.empty());
        for (const std::string parola : {"--sconosciuta", "-Z", "--sconosciuta=1"}) {
            const corsa r = esegui_e_cattura({"-C", manca, nome, parola});
            EXPECT_EQ(r.codice, 2);
            EXPECT_EQ(r.uscita, "");
            EXPECT_EQ(r.errori, "quivo: " + nome + ": opzione sconosciuta: " + parola.substr(0, parola.find('=')) +
                                    "\n" + uso);
        }
    }
    const corsa r = esegui_e_cattura({"--sconosciuta", "export"});
    EXPECT_EQ(r.codice, 2);
    EXPECT_EQ(r.errori, "quivo: opzione sconosciuta: --sconosciuta (quivo --help per l'uso)\n");
    EXPECT_FALSE(fs::exists(manca));
}

} // namespace

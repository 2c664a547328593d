#include "cli/command_line.hpp"
#include "cli/init.hpp"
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

int interattivo_finto(std::string_view se_manca_la_lista) {
    ultimo = {true, fs::current_path(), std::string(se_manca_la_lista), cli::archivio_creato()};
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
                  "quivo: quivo.conf, riga 3: chiave sconosciuta \"stampa\" (orario, nominativo, stampante, backup)\n");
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

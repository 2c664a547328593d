// The one parser of a command's words, case by case: what getopt_long
// takes, and the one message for what it can't.
#include "command/command_options.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <utility>
#include <vector>

namespace {

using command::opzione;

constexpr opzione opzioni[] = {{"format", 0, "un formato"}, {"output", 'o', "un file"}, {"dry-run"},
                               {"dry"},                     {"country", 0, "un numero"}, {"colore"},
                               {"verbose", 'v'}};

TEST(LetturaDelleParole, ComeLeLeggeGetoptLong) {
    struct caso {
        const char* nome;
        std::vector<std::string> parole;
        const char* errore; // "" when the words are read
        std::vector<std::pair<const char*, const char*>> valori = {}; // option, value given last ("" a flag)
        std::vector<std::string> argomenti = {};
        std::size_t massimo = 5; // other words at most
        bool fino_al_primo = false;
        bool aiuto = false;
    };
    const caso casi[] = {
        {"abbreviata", {"--form", "csv"}, "", {{"format", "csv"}}},
        {"abbreviata con =", {"--form=csv"}, "", {{"format", "csv"}}},
        {"il nome intero vince sull'inizio di un altro", {"--dry"}, "", {{"dry", ""}}},
        {"l'inizio di uno solo", {"--dry-"}, "", {{"dry-run", ""}}},
        {"inizio di più opzioni", {"--co"}, "prova: l'opzione --co è ambigua: --country, --colore"},
        {"inizio di più opzioni, con un valore", {"--c=3"}, "prova: l'opzione --c è ambigua: --country, --colore"},
        {"inizio di più opzioni, in ordine di tabella", {"--dr"}, "prova: l'opzione --dr è ambigua: --dry-run, --dry"},
        {"-oFILE", {"-ofile.adi"}, "", {{"output", "file.adi"}}},
        {"-o FILE", {"-o", "file.adi"}, "", {{"output", "file.adi"}}},
        {"il valore di -o è la parola dopo, comunque sia", {"-o", "--format"}, "", {{"output", "--format"}}},
        {"corte insieme", {"-vofile"}, "", {{"verbose", ""}, {"output", "file"}}},
        {"--opt=valore", {"--output=a=b"}, "", {{"output", "a=b"}}},
        {"--opt valore", {"--output", "a"}, "", {{"output", "a"}}},
        {"vale l'ultimo", {"--format", "adi", "--format=csv"}, "", {{"format", "csv"}}},
        {"manca il valore, lunga", {"--format"}, "prova: l'opzione --format vuole un formato"},
        {"manca il valore, abbreviata", {"--out"}, "prova: l'opzione --output vuole un file"},
        {"manca il valore, corta", {"-o"}, "prova: l'opzione -o vuole un file"},
        {"manca il valore, in fondo alle corte", {"-vo"}, "prova: l'opzione -o vuole un file"},
        {"valore vuoto, attaccato", {"--country="}, "prova: l'opzione --country vuole un numero"},
        {"valore vuoto, a parte", {"--country", ""}, "prova: l'opzione --country vuole un numero"},
        {"valore vuoto, corta", {"-o", "", "x"}, "prova: l'opzione -o vuole un file"},
        {"valore a chi non ne vuole", {"--dry-run=si"}, "prova: l'opzione --dry-run non vuole un valore"},
        {"valore a --help", {"--help=1"}, "prova: l'opzione --help non vuole un valore"},
        {"-- chiude le opzioni", {"--", "-o", "x"}, "", {}, {"-o", "x"}},
        {"sconosciuta lunga", {"--bah"}, "prova: opzione sconosciuta: --bah"},
        {"sconosciuta lunga con un valore", {"--bah=1"}, "prova: opzione sconosciuta: --bah"},
        {"sconosciuta senza nome", {"--=1"}, "prova: opzione sconosciuta: --"},
        {"sconosciuta corta", {"-x"}, "prova: opzione sconosciuta: -x"},
        {"sconosciuta fra le corte", {"-vxo", "f"}, "prova: opzione sconosciuta: -x"},
        {"un'opzione dopo un file", {"a.adi", "--dry-run", "b.adi", "-o", "c"}, "", {{"dry-run", ""}, {"output", "c"}},
         {"a.adi", "b.adi"}},
        {"- è un file", {"-", "-v"}, "", {{"verbose", ""}}, {"-"}},
        {"fino al primo argomento", {"-o", "x", "export", "--dry-run"}, "", {{"output", "x"}}, {"export", "--dry-run"},
         5, true},
        {"un argomento di troppo", {"a", "-v", "b"}, "prova: argomento di troppo: b", {}, {}, 1},
        {"nessun argomento", {"a"}, "prova: argomento di troppo: a", {}, {}, 0},
        {"l'aiuto, abbreviato", {"--he"}, "", {}, {}, 5, false, true},
        {"l'aiuto, corto", {"-vh"}, "", {{"verbose", ""}}, {}, 5, false, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const command::modello m{opzioni, c.massimo, "uso: prova\n", c.fino_al_primo};
        command::parole p;
        const command::errore e = command::leggi_parole("prova", m, c.parole, p);
        EXPECT_EQ(e.testo, c.errore);
        if (*c.errore) {
            EXPECT_EQ(e.codice, command::esito::uso);
            EXPECT_STREQ(e.uso, "uso: prova\n");
            continue;
        }
        EXPECT_EQ(e.codice, command::esito::fatto);
        for (const auto& o : opzioni) {
            const char* atteso = nullptr;
            for (const auto& [nome, valore] : c.valori)
                if (std::string_view(nome) == o.lunga) atteso = valore;
            EXPECT_EQ(p.ha(o.lunga), atteso != nullptr) << o.lunga;
            EXPECT_EQ(p.valore(o.lunga, "?"), atteso ? atteso : "?") << o.lunga;
        }
        EXPECT_EQ(p.argomenti(), c.argomenti);
        EXPECT_EQ(p.aiuto(), c.aiuto);
    }
}

// The program's own options say nothing before the message; the words
// read before stay as they were read.
TEST(LetturaDelleParole, SenzaNomeDiComandoELetturaDaCapo) {
    const command::modello m{opzioni, 0, nullptr, true};
    command::parole p;
    EXPECT_EQ(command::leggi_parole("", m, std::vector<std::string>{"-x"}, p).testo, "opzione sconosciuta: -x");
    const std::vector<std::string> parole = {"-o", "a", "-v"};
    ASSERT_FALSE(command::leggi_parole("", m, parole, p));
    EXPECT_EQ(p.valore("output"), "a");
    EXPECT_EQ(parole, (std::vector<std::string>{"-o", "a", "-v"}));
}

// POSIXLY_CORRECT, read afresh at each reading, keeps the options before
// the files, as getopt does.
TEST(LetturaDelleParole, ConPosixlyCorrectLeOpzioniPrimaDeiFile) {
    const command::modello m{opzioni, 5, nullptr};
    const std::vector<std::string> parole = {"a.adi", "--dry-run"};
    command::parole p;
    ::setenv("POSIXLY_CORRECT", "1", 1);
    const command::errore e = command::leggi_parole("prova", m, parole, p);
    ::unsetenv("POSIXLY_CORRECT");
    ASSERT_FALSE(e) << e.testo;
    EXPECT_FALSE(p.ha("dry-run"));
    EXPECT_EQ(p.argomenti(), parole);
    ASSERT_FALSE(command::leggi_parole("prova", m, parole, p));
    EXPECT_TRUE(p.ha("dry-run"));
    EXPECT_EQ(p.argomenti(), std::vector<std::string>{"a.adi"});
}

} // namespace

// The country of an imported QSO: the table of names, the operator's map,
// the order in which names and numbers are tried, a list the operator
// changed, and the shipped table against the shipped list.
#include "command/command_support.hpp"
#include "exchange/country_names.hpp"
#include "exchange/exchange_text.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using exchange::leggi_mappa_da;
using exchange::leggi_tabella_da;

// A small table, as the shipped one is laid out.
const std::string tabella_di_prova = "# the test's table\n"
                                     "\n"
                                     "1 | Italia | 248 | ITALY; Italian Republic\n"
                                     "2 | San_Marino | 278 | \n"
                                     "3 | Sardegna | 225 | SARDINIA\n"
                                     "4 | Sicilia | - | Sicily\n"
                                     "5 | Francia | 227 | FRANCE\r\n"
                                     "6 | Germania | 230,81 | FEDERAL REPUBLIC OF GERMANY; GERMANY; Fed. Rep. of Germany\n"
                                     "7 | Città_del_Vaticano | 295 | VATICAN; Vatican City\n"
                                     "8 | Grecia | 236,40 | GREECE; CRETE; Creta\n";

// A broken line, alone after a good one, and what the message says.
TEST(TabellaDeiNomi, UnaRigaGuastaEUnErroreCheLaNomina) {
    const std::string buona = "1 | Italia | 248 | ITALY\n";
    const std::vector<std::pair<std::string, std::string>> casi = {
        {"2 | San_Marino | 278\n", "t.txt, riga 2: 3 campi, non 4"},
        {"2 | San_Marino | 278 | a | b\n", "t.txt, riga 2: 5 campi, non 4"},
        {"due | San_Marino | 278 | \n", "t.txt, riga 2: \"due\" non è il numero di un paese"},
        {"0 | San_Marino | 278 | \n", "t.txt, riga 2: \"0\" non è il numero di un paese"},
        {"1 | San_Marino | 278 | \n", "t.txt, riga 2: il paese 1 è già alla riga 1"},
        {"2 |  | 278 | \n", "t.txt, riga 2: manca il nome nella lista"},
        {"2 | San_Marino | 27x | \n", "t.txt, riga 2: \"27x\" non è un'entità DXCC"},
        {"2 | San_Marino | 278,,1 | \n", "t.txt, riga 2: \"\" non è un'entità DXCC"},
        {"2 | San_Marino | 248 | \n", "t.txt, riga 2: l'entità 248 è già alla riga 1"},
        {"2 | San_Marino | 278 | SM;; RSM\n", "t.txt, riga 2: un nome vuoto"},
        {"2 | San_Marino | 278 | ...\n", "t.txt, riga 2: \"...\" non ha né lettere né cifre"},
        {"2 | San_Marino | 278 | Italy\n", "t.txt, riga 2: \"Italy\" è già alla riga 1"},
        {"2 | ITALIA | 278 | \n", "t.txt, riga 2: \"ITALIA\" è già alla riga 1"},
        {"2 | San_Marino | 278 | S\x01M\n", "t.txt, riga 2: un carattere di controllo"},
        {"2 | San_Marino | 278 | Citt\xE0\n", "t.txt, riga 2: non è UTF-8"},
        {"2 | San_Marino | 278 | " + std::string(5000, 'x') + "\n", "t.txt, riga 2: più lunga di 4096 byte"},
    };
    for (const auto& [riga, atteso] : casi) {
        exchange::tabella_dei_nomi t;
        const std::string e = leggi_tabella_da(buona + riga, "t.txt", t);
        EXPECT_TRUE(e.starts_with(atteso)) << riga << " -> " << e;
        // Never used in part.
        EXPECT_TRUE(t.righe.empty()) << riga;
    }
    exchange::tabella_dei_nomi t;
    EXPECT_EQ(leggi_tabella_da("# nothing but a note\n", "t.txt", t), "t.txt: nessun paese");
    prova::cartella_temporanea dir;
    EXPECT_EQ(exchange::leggi_tabella("manca.txt", t), "manca.txt: file non trovato");
    EXPECT_EQ(exchange::leggi_tabella(dir.percorso().string(), t), dir.percorso().string() + ": è una cartella");
    prova::scrivi_file("grande.txt", std::string((1 << 20) + 1, '#'));
    EXPECT_EQ(exchange::leggi_tabella("grande.txt", t), "grande.txt: più lungo di 1048576 byte");

    ASSERT_EQ(leggi_tabella_da(tabella_di_prova, "t.txt", t), "");
    ASSERT_EQ(t.righe.size(), 8u);
    const exchange::riga_dei_nomi& germania = t.righe[5];
    EXPECT_EQ(germania.riga, 8);
    EXPECT_EQ(germania.numero, 6);
    EXPECT_EQ(germania.nome, "Germania");
    EXPECT_EQ(germania.entita, (std::vector<int>{230, 81}));
    EXPECT_EQ(germania.chiavi, (std::vector<std::string>{"FEDERALREPUBLICOFGERMANY", "GERMANY", "FEDREPOFGERMANY"}));
    EXPECT_EQ(t.righe[6].nome, "Citt\x85_del_Vaticano");
    EXPECT_TRUE(t.righe[3].entita.empty());
}

TEST(MappaDeiPaesi, RigheDellOperatoreControllate) {
    const std::vector<std::pair<std::string, std::string>> casi = {
        {"Reunion 66\n", "m.txt, riga 1: manca \"=\""},
        {" = 66\n", "m.txt, riga 1: manca il nome o il numero prima di \"=\""},
        {"Reunion = \n", "m.txt, riga 1: \"\" non è il numero di un paese della lista (da 1 a 211)"},
        {"Reunion = 212\n", "m.txt, riga 1: \"212\" non è il numero di un paese della lista (da 1 a 211)"},
        {"Reunion = Francia\n", "m.txt, riga 1: \"Francia\" non è il numero"},
        {"0 = 66\n", "m.txt, riga 1: \"0\" non è un'entità DXCC"},
        {"123456 = 66\n", "m.txt, riga 1: \"123456\" non è un'entità DXCC"},
        {"?? = 66\n", "m.txt, riga 1: \"??\" non ha né lettere né cifre"},
        {"# note\nReunion = 66\nREUNION = 1\n", "m.txt, riga 3: \"REUNION\" è già alla riga 2, con un altro paese"},
        {"453=66\n453 = 1\n", "m.txt, riga 2: \"453\" è già alla riga 1, con un altro paese"},
        {"Reunion\x07 = 66\n", "m.txt, riga 1: un carattere di controllo"},
    };
    for (const auto& [testo, atteso] : casi) {
        exchange::mappa_dei_paesi m;
        const std::string e = leggi_mappa_da(testo, "m.txt", 211, m);
        EXPECT_TRUE(e.starts_with(atteso)) << testo << " -> " << e;
        EXPECT_TRUE(m.nomi.empty() && m.entita.empty()) << testo;
    }
    // Notes, blank lines, a row given twice alike, a name in Latin-1 and
    // one with "=" in it: the last "=" ends the name.
    exchange::mappa_dei_paesi m;
    ASSERT_EQ(leggi_mappa_da("# Reunion and the rest\n\n  Reunion I. = 66\r\n453 = 66\nreunion i = 66\n"
                             "R\xE9union = 66\n a=b = 7\n",
                             "m.txt", 211, m),
              "");
    EXPECT_EQ(m.nomi, (std::vector<std::pair<std::string, int>>{{"REUNIONI", 66}, {"REUNION", 66}, {"AB", 7}}));
    EXPECT_EQ(m.entita, (std::vector<std::pair<int, int>>{{453, 66}}));
    prova::cartella_temporanea dir;
    EXPECT_EQ(exchange::leggi_mappa("assente.txt", "../assente.txt", 211, m), "../assente.txt: file non trovato");
}

struct qso_di_prova {
    std::string intl, country, numero, dxcc;
};

// Where each QSO goes (0: refused, with its message), in a list, with a
// table and a map.
struct caso_paese {
    qso_di_prova qso;
    int paese;
    std::string motivo = {};
};

void controlla(exchange::paesi_import& p, const std::vector<caso_paese>& casi) {
    for (const caso_paese& c : casi) {
        std::string motivo;
        const int paese = exchange::paese_del_qso(p, c.qso.intl, c.qso.country, c.qso.numero, c.qso.dxcc, motivo);
        const std::string qso = c.qso.intl + "|" + c.qso.country + "|" + c.qso.numero + "|" + c.qso.dxcc;
        EXPECT_EQ(paese, c.paese) << qso;
        if (!paese) {
            EXPECT_EQ(motivo, c.motivo) << qso;
        }
    }
}

const std::vector<const char*> lista_spedita = {"Italia",  "San_Marino", "Sardegna",           "Sicilia",
                                                "Francia", "Germania",   "Citt\x85_del_Vaticano", "Grecia"};

exchange::paesi_import paesi_di(const std::vector<const char*>& lista, const exchange::tabella_dei_nomi* t,
                                const exchange::mappa_dei_paesi* m, int riserva = 0) {
    exchange::paesi_import p;
    for (const char* n : lista) p.chiavi.push_back(exchange::chiave_paese_cp437(n));
    p.riserva = riserva;
    p.indice = std::make_shared<const exchange::indice_paesi>(p.chiavi, t, m);
    return p;
}

// QUIVO's number while its name agrees; the names, the list's own before
// the map's before the table's, whatever field gives them; the DXCC
// number where no name is known; --country last.
TEST(PaeseDelQso, NumeroNomiDxccRiserva) {
    exchange::tabella_dei_nomi t;
    ASSERT_EQ(leggi_tabella_da(tabella_di_prova, "t.txt", t), "");
    exchange::mappa_dei_paesi m;
    ASSERT_EQ(leggi_mappa_da("Corsica = 5\n214 = 5\nSicily = 1\nItalia = 3\n236 = 2\n", "m.txt", 8, m), "");
    auto p = paesi_di(lista_spedita, &t, &m);
    controlla(p, {
                     {{"", "San Marino", "2", ""}, 2},
                     {{"", "San Marino", "4", ""}, 2},        // a number whose name is another: the name
                     {{"", "Italy", "", ""}, 1},
                     {{"", "ITALY", "", "248"}, 1},
                     {{"", "italian republic", "", ""}, 1},
                     {{"", "Fed. Rep. of Germany", "", ""}, 6}, // punctuation folded
                     {{"", "FED REP OF GERMANY", "", ""}, 6},
                     {{"", "Citta' del Vaticano", "", ""}, 7},
                     {{"", "CITT\xC0 DEL VATICANO", "", ""}, 7}, // Latin-1
                     {{"città del vaticano", "Vatican City", "", ""}, 7},
                     {{"", "Sardinia", "", "225"}, 3},
                     {{"", "", "", "225"}, 3},
                     {{"", "Sicilia", "", "248"}, 4}, // the name decides within ITALY
                     {{"", "", "", "248"}, 1},
                     {{"", "Bavaria", "", "230"}, 6}, // a name no one knows: the number
                     {{"", "", "", "81"}, 6},
                     {{"", "Crete", "", "40"}, 8},
                     // The list's own name before the table's, in either field.
                     {{"France", "Germania", "", ""}, 6},
                     {{"Germania", "France", "", ""}, 6},
                     // The map: before the table, after the list.
                     {{"", "Corsica", "", ""}, 5},
                     {{"", "", "", "214"}, 5},
                     {{"", "Sicily", "", ""}, 1},
                     {{"", "Italia", "", ""}, 1},
                     {{"", "GREECE", "", "236"}, 8},
                     {{"", "", "", "236"}, 2},
                     // Nothing places them.
                     {{"", "Atlantide", "", ""}, 0, "paese sconosciuto: Atlantide"},
                     {{"", "Atlantide", "", "999"}, 0, "paese sconosciuto: Atlantide (DXCC 999)"},
                     {{"Atlantide", "Mu", "", ""}, 0, "paese sconosciuto: Atlantide"},
                     {{"", "", "", "453"}, 0, "paese sconosciuto: DXCC 453"},
                     {{"", "", "7", ""}, 0, "nessun paese indicato"},
                     {{"", "", "", ""}, 0, "nessun paese indicato"},
                 });
    // --country takes what nothing else places, and nothing more.
    auto r = paesi_di(lista_spedita, &t, nullptr, 2);
    controlla(r, {{{"", "Atlantide", "", "999"}, 2}, {{"", "", "", ""}, 2}, {{"", "France", "", ""}, 5},
                  {{"", "", "", "453"}, 2}, {{"", "", "", "227"}, 5}});
    EXPECT_EQ(r.per_modo[static_cast<int>(exchange::modo_paese::riserva)], 3);
    EXPECT_EQ(r.per_modo[static_cast<int>(exchange::modo_paese::nome)], 1);
    EXPECT_EQ(r.per_modo[static_cast<int>(exchange::modo_paese::dxcc)], 1);
}

// The operator renamed Sicilia and Francia and added Crete: the list's own
// names win, and a country of the table that the list lacks refuses its
// QSOs by name or number, --country or not. A list laid out in another
// order still finds the table's countries by their names.
TEST(PaeseDelQso, ListaCambiataDallOperatore) {
    exchange::tabella_dei_nomi t;
    ASSERT_EQ(leggi_tabella_da(tabella_di_prova, "t.txt", t), "");
    const std::vector<const char*> cambiata = {"Italia",   "San_Marino", "Sardegna", "Trinacria", "Gallia",
                                               "Germania", "Citt\x85_del_Vaticano", "Grecia", "Crete"};
    for (const int riserva : {0, 2}) {
        SCOPED_TRACE(riserva);
        auto p = paesi_di(cambiata, &t, nullptr, riserva);
        controlla(p, {
                         {{"", "Sicily", "", "248"}, 0, "Sicily è Sicilia nella lista di QUIVO, che questa lista non ha"},
                         {{"", "SICILIA", "", ""}, 0, "SICILIA è Sicilia nella lista di QUIVO, che questa lista non ha"},
                         {{"", "Trinacria", "", "248"}, 4},
                         {{"", "Italy", "", "248"}, 1},
                         {{"", "", "", "248"}, 1},
                         {{"", "France", "", ""}, 0, "France è Francia nella lista di QUIVO, che questa lista non ha"},
                         {{"", "", "", "227"}, 0, "DXCC 227 è Francia nella lista di QUIVO, che questa lista non ha"},
                         {{"", "Bavaria", "", "227"}, 0, "DXCC 227 è Francia nella lista di QUIVO, che questa lista non ha"},
                         {{"", "Gallia", "", "227"}, 5},
                         {{"", "CRETE", "", "40"}, 9}, // the list's own name
                         {{"", "", "", "40"}, 8},      // a number: the table's
                     });
        EXPECT_EQ(p.per_modo[static_cast<int>(exchange::modo_paese::nessuno)], 5);
    }
    const std::vector<const char*> in_altro_ordine = {"Grecia", "Francia", "Italia"};
    auto p = paesi_di(in_altro_ordine, &t, nullptr);
    controlla(p, {{{"", "France", "", ""}, 2},
                  {{"", "", "", "248"}, 3},
                  {{"", "", "", "40"}, 1},
                  {{"", "Sardinia", "", ""}, 0, "Sardinia è Sardegna nella lista di QUIVO, che questa lista non ha"}});
}

// What could not be placed, by the name or number it gave, counted over
// every QSO.
TEST(PaeseDelQso, NonCollocatiContati) {
    exchange::tabella_dei_nomi t;
    ASSERT_EQ(leggi_tabella_da(tabella_di_prova, "t.txt", t), "");
    const std::vector<qso_di_prova> qso = {{"", "Reunion I.", "", "453"}, {"", "REUNION I", "", "453"},
                                           {"", "", "", "999"},           {"", "Italy", "", ""},
                                           {"", "Reunion I.", "", "453"}, {"", "", "", ""},
                                           {"", "", "", "999"}};
    auto p = paesi_di(lista_spedita, &t, nullptr);
    for (const qso_di_prova& q : qso) {
        std::string motivo;
        exchange::paese_del_qso(p, q.intl, q.country, q.numero, q.dxcc, motivo);
    }
    std::map<std::string, long> visti;
    for (const auto& [k, v] : p.non_collocati) visti[v.mostrato] = v.qso;
    EXPECT_EQ(visti, (std::map<std::string, long>{
                         {"\"Reunion I.\" (DXCC 453)", 3}, {"DXCC 999", 2}, {"(nessun paese indicato)", 1}}));
    EXPECT_EQ(p.per_modo[static_cast<int>(exchange::modo_paese::nome)], 1);
    EXPECT_EQ(p.per_modo[static_cast<int>(exchange::modo_paese::nessuno)], 6);
}

// The shipped table against the shipped list: a row for every country of
// the list, each at its number and under its name, and no row besides.
TEST(TabellaDeiNomi, OgniPaeseDellaListaSpeditaHaLaSuaRiga) {
    prova::cartella_temporanea dir;
    fs::copy_file(fs::path(QUIVO_SOURCE_DIR) / "data" / "country.lst", "country.lst");
    std::vector<std::string> nomi;
    ASSERT_EQ(command::lista_dei_paesi(nomi).codice, command::esito::fatto);
    exchange::tabella_dei_nomi t;
    const std::string percorso = (fs::path(QUIVO_SOURCE_DIR) / "data" / "country_names.txt").string();
    ASSERT_EQ(exchange::leggi_tabella(percorso, t), "");
    std::set<int> con_riga;
    for (const auto& r : t.righe) {
        const std::size_t i = static_cast<std::size_t>(r.numero - 1);
        ASSERT_LT(i, nomi.size()) << "riga " << r.riga << ": " << r.numero << " is no country of the list";
        EXPECT_EQ(r.nome, nomi[i]) << "riga " << r.riga << " names another country than the list's " << r.numero;
        con_riga.insert(r.numero);
    }
    for (std::size_t i = 0; i < nomi.size(); ++i)
        EXPECT_TRUE(con_riga.count(static_cast<int>(i + 1))) << nomi[i] << " (" << i + 1 << ") has no row";
    // Every entity code of a row leads to that row's country.
    exchange::paesi_import p;
    for (const auto& n : nomi) p.chiavi.push_back(exchange::chiave_paese_cp437(n));
    p.indice = std::make_shared<const exchange::indice_paesi>(p.chiavi, &t, nullptr);
    for (const auto& r : t.righe)
        for (const int e : r.entita) {
            std::string motivo;
            EXPECT_EQ(exchange::paese_del_qso(p, "", "", "", std::to_string(e), motivo), r.numero) << e;
        }
}

TEST(TestoDiScambio, ChiaveSenzaPunteggiatura) {
    EXPECT_EQ(exchange::chiave_paese_cp437("Costa_d'Avorio"), "COSTADAVORIO");
    EXPECT_EQ(exchange::chiave_nome("Côte d'Ivoire"), "COTEDIVOIRE");
    EXPECT_EQ(exchange::chiave_nome("St. Kitts & Nevis"), "STKITTSNEVIS");
    EXPECT_EQ(exchange::chiave_nome("Fær Øer"), "FAROER");
    EXPECT_EQ(exchange::chiave_nome("Guinea-Bissau"), "GUINEABISSAU");
    EXPECT_EQ(exchange::chiave_nome("Россия"), "");
}

} // namespace

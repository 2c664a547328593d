// Logs of other logbooks into the real binary's archive, each QSO into its
// own country whatever language or number names it: the table of names
// shipped beside the list, the operator's map, a list the operator
// changed, the trial's report of what could not be placed. And the
// shipped table against tcadif's names of the ADIF entities.
#include "e2e/exchange_support.hpp"
#include "support/required_tool.hpp"
#include "exchange/country_names.hpp"
#include "exchange/exchange_text.hpp"
#include "archive/stored_text.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using prova::conteggio;
using prova::esito;
using prova::leggi_file;
using prova::scrivi_file;

// parent_path strips the last component, so the source root comes out right while QUIVO_DATA_DIR
// has no slash at its end; the tcadif script is looked up below it.
const fs::path sorgenti = fs::path(QUIVO_DATA_DIR).parent_path();
const fs::path moduli_node = fs::path(QUIVO_TOOLS_DIR) / "node_modules";
const fs::path& fixture = prova::fixture_scambio;

// The call signs of each country's file (by number), in file order.
using per_paese = std::map<int, std::vector<std::string>>;

// A key enters the map when a record is read, so a country file holding #FINE alone leaves no
// entry and an archive without QSOs compares equal to an empty map. The order in which the folder
// is listed does not matter, since the map sorts by number; the order inside a file is kept.
per_paese nominativi(const fs::path& archivio) {
    per_paese v;
    for (const auto& e : fs::directory_iterator(archivio)) {
        const std::string n = e.path().filename().string();
        // The list and anything else in the folder is passed over. In a name such as 145.cnt,
        // std::stoi stops at the dot and gives 145.
        if (!n.ends_with(".cnt")) continue;
        std::istringstream righe(leggi_file(e.path()));
        // Records carry underscores where a blank would be, so one extraction takes a whole
        // record, with either kind of line end. #FINE has to stop the loop: it is shorter than a
        // record, and substr throws when its start lies past the end.
        for (std::string r; righe >> r && r != "#FINE";)
            v[std::stoi(n)].emplace_back(
                archive::senza_riempitivi(std::string_view(r).substr(archive::nominativo.inizio, archive::nominativo.larghezza)));
    }
    return v;
}

// The program runs with the archive as its current folder, and the files a test writes lie one
// level up, in the temporary folder. That is why the commands name them ../mappa.txt or
// ../cambiata.adi, and why they survive a call to nuovo_archivio.
class PaesiDaAltriLogbook : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    fs::path archivio = dir.percorso() / "archivio";

    void SetUp() override { nuovo_archivio(); }
    // A new archive with the shipped list, or with `lista` (its names in
    // code page 437).
    void nuovo_archivio(const std::vector<std::string>& lista = {}) {
        // A test may call this several times. Without the removal the QSOs of the run before would
        // still be in the country files and add to the next count.
        fs::remove_all(archivio);
        fs::create_directories(archivio);
        if (lista.empty()) {
            fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", archivio / "country.lst");
            return;
        }
        std::string testo;
        // A name's place in the list is its country's number, counted from 1: lista[5] becomes
        // country 6. The closing #FINE has no line end.
        for (const auto& n : lista) testo += n + "\r\n";
        scrivi_file(archivio / "country.lst", testo + "#FINE");
    }
    // The binary is quoted here but the arguments go through as they are, so a caller quotes a
    // path that may hold blanks. A test can pass another binary, as the one with the copied
    // program does.
    esito quivo(const std::string& argomenti, const std::string& binario = QUIVO_BINARY) {
        return prova::esegui_in(archivio, "'" + binario + "' " + argomenti, dir.percorso());
    }
};

// The shapes other logbooks write, without --country: English names
// (ADIF's and the usual short forms), the DXCC number alone, both, ADX's
// COUNTRY_INTL in any language, names in capitals with punctuation in
// ASCII, Latin-1 and UTF-8. Each QSO's country below was chosen by hand.
TEST_F(PaesiDaAltriLogbook, OgniQsoNelPaeseCheSceglierebbeUnaPersona) {
    // per_nome and per_numero split the imported QSOs by what placed them, so their sum has to
    // equal the call signs in attesi. For country_and_dxcc.adi that is 16 + 2 = 18, with three of
    // the 18 sharing country 145.
    struct caso {
        const char* file;
        per_paese attesi;
        long per_nome, per_numero;
    };
    // Several entities may share one country of the list: G3AB and GM4AB both belong in 145, and
    // RA3AB, UA9AB and UA2AB in 152. Call signs of one country stand in the order expected in its
    // file, because the vectors are compared element by element.
    const std::vector<caso> casi = {
        {"english_country.adi",
         {{70, {"DK1AB"}}, {66, {"F1XYZ"}}, {167, {"EA3AB"}}, {145, {"G4ABC", "GM3XY"}}, {169, {"K1ABC"}},
          {5, {"IS0ABC"}}, {6, {"IT9ABC"}}, {1, {"I1ABC"}}, {201, {"EA8AB"}}, {175, {"HB9AB"}}, {17, {"OE1AB"}},
          {135, {"PA3AB"}}, {23, {"ON4AB"}}, {142, {"SP5AB"}}, {146, {"OK1AB"}}, {31, {"PY2AB"}}, {76, {"SV9AB"}},
          {202, {"EA6AB"}}, {152, {"UA3AB"}}, {205, {"CT3AB"}}, {203, {"TK5AB"}}, {51, {"9A1AB"}}, {159, {"YU1AB"}},
          {14, {"LU1AB"}}, {16, {"VK2AB"}}, {73, {"JA1AB"}}, {170, {"ZS6AB"}}, {93, {"4X1AB"}}, {2, {"T77AB"}}},
         30, 0},
        {"dxcc_only.adi",
         {{70, {"DL2AB"}}, {66, {"F2AB"}}, {167, {"EA2AB"}}, {145, {"G3AB", "GM4AB"}}, {169, {"W1AB"}}, {5, {"IS0XY"}},
          {1, {"I2AB"}}, {202, {"EA6XY"}}, {201, {"EA8XY"}}, {175, {"HB9XY"}}, {199, {"KL7AB"}}, {200, {"KH6AB"}},
          {210, {"KP4AB"}}, {76, {"SV9XY"}}, {132, {"JW5AB"}}, {152, {"RA3AB", "UA9AB", "UA2AB"}}, {135, {"PA4AB"}},
          {23, {"ON5AB"}}, {17, {"OE2AB"}}, {4, {"1A0KM"}}, {3, {"HV0A"}}, {2, {"T70A"}}},
         0, 25},
        {"country_and_dxcc.adi",
         {{6, {"IT9XY", "IT9ZZ"}}, {1, {"I3AB"}}, {5, {"IS0ZZ"}}, {70, {"DL3AB", "DL4AB"}}, {167, {"EA4AB"}},
          {145, {"G5AB", "GW3AB", "GI3AB"}}, {200, {"KH6XY"}}, {199, {"KL7XY"}}, {210, {"KP4XY"}}, {152, {"UA0AB"}},
          {132, {"JW6AB"}}, {65, {"OH0AB"}}, {3, {"HV1A"}}, {121, {"3A2AB"}}},
         16, 2},
        {"capitals.adi",
         {{70, {"DL5AB"}}, {169, {"W2AB"}}, {153, {"V47AB"}}, {29, {"E73AB"}}, {49, {"TU2AB"}}, {3, {"HV2A", "HV3A"}},
          {141, {"OA4AB"}}, {183, {"9Y4AB"}}, {48, {"HL1AB"}}, {148, {"9Q1AB"}}, {108, {"Z31AB"}}, {195, {"3W1AB"}},
          {13, {"HZ1AB"}}, {58, {"A61AB"}}, {5, {"IS0YY"}}, {6, {"IT9YY"}}},
         17, 0},
        {"country_intl.adx",
         {{3, {"HV4A", "HV5A"}}, {141, {"OA5AB"}}, {157, {"S92AB"}}, {185, {"TA1AB"}}, {207, {"OY1AB"}},
          {49, {"TU3AB"}}, {17, {"OE3AB"}}, {70, {"DL6AB"}}, {167, {"EA5AB"}}, {175, {"HB9ZZ"}}, {152, {"RA1AB"}},
          {76, {"SV1AB"}}, {2, {"T71A"}}},
         14, 0},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.file);
        nuovo_archivio();
        const esito e = quivo("import '" + (fixture / c.file).string() + "'");
        EXPECT_EQ(e.codice, 0) << e.uscita << e.errori;
        EXPECT_EQ(e.errori, "");
        // The whole map is compared, so a QSO that is lost, doubled or put in a neighbouring
        // country fails here even if the totals below still agree.
        EXPECT_EQ(nominativi(archivio), c.attesi) << e.uscita;
        EXPECT_EQ(conteggio(e.uscita, "Importati"), c.per_nome + c.per_numero) << e.uscita;
        // A way of placing that no QSO used is expected as -1, not 0, here and in the next two
        // checks. Rifiutati differs: it must read 0 when nothing was refused.
        EXPECT_EQ(conteggio(e.uscita, "Country dal nome"), c.per_nome ? c.per_nome : -1) << e.uscita;
        EXPECT_EQ(conteggio(e.uscita, "Country dal numero DXCC"), c.per_numero ? c.per_numero : -1) << e.uscita;
        EXPECT_EQ(conteggio(e.uscita, "Country da --country"), -1) << e.uscita;
        EXPECT_EQ(conteggio(e.uscita, "Rifiutati"), 0) << e.uscita;
    }
}

// The trial says, per name or number it could not place, how many QSOs
// carry it, the most first; with --country they go there instead, and
// the report says so. Nothing is written.
TEST_F(PaesiDaAltriLogbook, LaProvaDiceCheCosaManca) {
    const std::string log = "'" + (fixture / "unknown_countries.adi").string() + "'";
    const esito e = quivo("import --dry-run " + log);
    // A trial ends with 1 when QSOs would be refused, just as the real import does. The log has
    // ten: two placed by name, and 3 + 2 + 1 + 1 + 1 = 8 refused.
    EXPECT_EQ(e.codice, 1) << e.errori;
    EXPECT_NE(e.uscita.find("Rifiutati: 8\n"), std::string::npos) << e.uscita;
    // One unbroken string pins the order as well: the heading directly after the count, then the
    // group of three before the group of two.
    EXPECT_NE(e.uscita.find("Country dal nome: 2\n"
                            "Non riconosciuti, QSO rifiutati:\n"
                            "  \"Reunion I.\" (DXCC 453): 3\n"
                            "  DXCC 999: 2\n"),
              std::string::npos)
        << e.uscita;
    // These three are tied at one QSO, so each is looked for by itself and their order among
    // themselves is left open.
    for (const char* riga : {"  \"Atlantide\": 1\n", "  \"Guernsey\" (DXCC 106): 1\n", "  (nessun paese indicato): 1\n"})
        EXPECT_NE(e.uscita.find(riga), std::string::npos) << riga << e.uscita;
    // The line for a single QSO gives the name in capitals, while the report lists the same group
    // as "Reunion I.".
    EXPECT_NE(e.errori.find("unknown_countries.adi, QSO 3 rifiutato: paese sconosciuto: REUNION I. (DXCC 453)\n"),
              std::string::npos)
        << e.errori;
    EXPECT_NE(e.errori.find("QSO 4 rifiutato: paese sconosciuto: DXCC 999\n"), std::string::npos) << e.errori;
    EXPECT_TRUE(nominativi(archivio).empty());

    // With a fallback nothing is refused, hence code 0 and no error text. The two QSOs known by
    // name still go to country 1; the other eight alone go to 5, and the report goes on listing
    // what was not recognised.
    const esito r = quivo("import --dry-run --country 5 " + log);
    EXPECT_EQ(r.codice, 0) << r.errori;
    EXPECT_NE(r.uscita.find("  1 Italia: 2\n  5 Sardegna: 8\n"), std::string::npos) << r.uscita;
    EXPECT_NE(r.uscita.find("Country dal nome: 2\n"
                            "Country da --country: 8\n"
                            "Non riconosciuti, QSO in 5 Sardegna (--country):\n"
                            "  \"Reunion I.\" (DXCC 453): 3\n"),
              std::string::npos)
        << r.uscita;
    EXPECT_EQ(r.errori, "");
    // nominativi looks at .cnt files alone; counting the entries also catches a lock or temporary
    // file left by either trial.
    EXPECT_EQ(std::distance(fs::directory_iterator(archivio), fs::directory_iterator{}), 1); // country.lst alone
}

// The operator's own rows place the rest, for this import; a bad row is
// named and nothing is imported.
TEST_F(PaesiDaAltriLogbook, LaMappaDellOperatore) {
    const std::string log = "'" + (fixture / "unknown_countries.adi").string() + "'";
    // The left side is a name or a DXCC number, the right side a number of the list. Guernsey has
    // no row by name, so its QSO is placed through its number: 106 = 145.
    scrivi_file(dir.percorso() / "mappa.txt", "# my countries\n"
                                              "Reunion I. = 66\n"
                                              "999 = 211\n"
                                              "Atlantide = 7\n"
                                              "106 = 145\n");
    const esito e = quivo("import --mappa ../mappa.txt " + log);
    EXPECT_EQ(e.codice, 1) << e.errori; // the QSO without a country is refused still
    EXPECT_EQ(nominativi(archivio), (per_paese{{66, {"FR1AB", "FR2AB", "FR3AB"}},
                                               {211, {"XX1AB", "XX2AB"}},
                                               {7, {"ZZ1AB"}},
                                               {1, {"I4AB", "I5AB"}},
                                               {145, {"GU1AB"}}}));
    // Names give 6: the 2 known without the map, 3 for Reunion I. and 1 for Atlantide. Numbers
    // give 3: two QSOs with 999 and one with 106. Together they are the nine call signs above; the
    // tenth QSO has neither name nor number.
    EXPECT_EQ(conteggio(e.uscita, "Country dal nome"), 6) << e.uscita;
    EXPECT_EQ(conteggio(e.uscita, "Country dal numero DXCC"), 3) << e.uscita;
    EXPECT_NE(e.uscita.find("Non riconosciuti, QSO rifiutati:\n  (nessun paese indicato): 1\n"), std::string::npos)
        << e.uscita;

    nuovo_archivio();
    // In the first text row 1 is good and row 2 is not, which shows that one bad row stops the
    // whole import. In the second, 212 is the first number past the end of the 211 names.
    const std::vector<std::pair<std::string, std::string>> guaste = {
        {"Reunion I. = 66\nAtlantide 7\n", "quivo: ../mappa.txt, riga 2: manca \"=\""},
        {"Reunion I. = 212\n", "quivo: ../mappa.txt, riga 1: \"212\" non è il numero di un paese della lista (da 1 a 211)"},
    };
    // The file is overwritten on each pass, so the last bad map stays on disk; the check of the
    // shortened option further down relies on it.
    for (const auto& [testo, atteso] : guaste) {
        scrivi_file(dir.percorso() / "mappa.txt", testo);
        const esito g = quivo("import --mappa ../mappa.txt " + log);
        EXPECT_EQ(g.codice, 3) << testo;
        EXPECT_TRUE(g.errori.starts_with(atteso)) << g.errori;
        EXPECT_TRUE(g.errori.ends_with("; nulla è stato importato\n")) << g.errori;
        EXPECT_TRUE(nominativi(archivio).empty());
    }
    const esito manca = quivo("import --mappa ../nessuna.txt " + log);
    EXPECT_EQ(manca.codice, 3);
    EXPECT_EQ(manca.errori, "quivo: ../nessuna.txt: file non trovato; nulla è stato importato\n");
    // An option with an empty value is an error of usage, code 2, while a map that is absent or
    // malformed gives 3.
    EXPECT_EQ(quivo("import --mappa= " + log).codice, 2);
    // A prefix of --mappa alone is --mappa.
    const esito prefisso = quivo("import --map ../mappa.txt " + log);
    // The map on disk is still the one with 212, so getting its very message proves that --map was
    // taken as --mappa and that the file was read.
    EXPECT_EQ(prefisso.codice, 3);
    EXPECT_TRUE(prefisso.errori.starts_with(guaste.back().second)) << prefisso.errori;
    EXPECT_TRUE(nominativi(archivio).empty());
}

// A list the operator changed: Sicilia renamed Trinacria, Crete added. The
// list's own names win; what the table calls Sicilia is refused by name,
// with --country too, never sent elsewhere.
TEST_F(PaesiDaAltriLogbook, LaListaCambiataDallOperatore) {
    std::vector<std::string> lista;
    {
        // Read word by word: a name with a blank in it would become two entries and shift the
        // number of every name after it.
        std::istringstream t(leggi_file(fs::path(QUIVO_DATA_DIR) / "country.lst"));
        for (std::string n; t >> n && n != "#FINE";) lista.push_back(n);
    }
    // Index 5 is country 6. If the shipped list were reordered, the test would stop here instead
    // of renaming another country.
    ASSERT_EQ(lista[5], "Sicilia");
    lista[5] = "Trinacria";
    lista.push_back("Crete");
    const fs::path log = dir.percorso() / "cambiata.adi";
    // Each length in a tag counts the characters of its value and has to change with it. The two
    // SV9 QSOs carry the same number 40, but one also has the name the operator added, so they
    // must end in different countries.
    scrivi_file(log, "<EOH>\n"
                     "<CALL:5>IT9AA<QSO_DATE:8>20240101<TIME_ON:4>1000<FREQ:6>27.125<MODE:2>AM<COUNTRY:6>Sicily<DXCC:3>248<EOR>\n"
                     "<CALL:5>IT9BB<QSO_DATE:8>20240101<TIME_ON:4>1001<FREQ:6>27.125<MODE:2>AM<COUNTRY:9>Trinacria<EOR>\n"
                     "<CALL:5>SV9AA<QSO_DATE:8>20240101<TIME_ON:4>1002<FREQ:6>27.125<MODE:2>AM<COUNTRY:5>Crete<DXCC:2>40<EOR>\n"
                     "<CALL:5>SV9BB<QSO_DATE:8>20240101<TIME_ON:4>1003<FREQ:6>27.125<MODE:2>AM<DXCC:2>40<EOR>\n"
                     "<CALL:5>I1AAA<QSO_DATE:8>20240101<TIME_ON:4>1004<FREQ:6>27.125<MODE:2>AM<COUNTRY:5>Italy<EOR>\n");
    // The second pass repeats the same expectations with a fallback to country 1: Sicily must
    // still be refused, and not turn up beside I1AAA.
    for (const std::string opzioni : {"", "--country 1 "}) {
        SCOPED_TRACE(opzioni);
        nuovo_archivio(lista);
        const esito e = quivo("import " + opzioni + "../cambiata.adi");
        EXPECT_EQ(e.codice, 1) << e.uscita << e.errori;
        EXPECT_EQ(e.errori, "quivo: ../cambiata.adi, QSO 1 rifiutato: Sicily è Sicilia nella lista di QUIVO, che "
                            "questa lista non ha\n");
        // Trinacria keeps number 6 and Crete, appended after 211 names, is 212. The QSO with
        // number 40 and no name goes to 76, where the shipped table puts it.
        EXPECT_EQ(nominativi(archivio), (per_paese{{6, {"IT9BB"}}, {212, {"SV9AA"}}, {76, {"SV9BB"}}, {1, {"I1AAA"}}}));
        EXPECT_NE(e.uscita.find("  \"Sicily\" (Sicilia nella lista di QUIVO): 1\n"), std::string::npos) << e.uscita;
    }
}

// The import reads the table beside the shipped list, wherever the
// program lies: missing or damaged, it is named and nothing comes in.
TEST_F(PaesiDaAltriLogbook, UnaTabellaMancanteOGuastaFermaLImport) {
    // The program's data folder, as the build lays it out beside bin/.
    fs::path dati;
    // The folder under share/ is recognised by the table inside it, so its name is not written
    // here; dati stays empty if none has it, and the next check stops the test.
    for (const auto& e : fs::directory_iterator(fs::path(QUIVO_BINARY).parent_path().parent_path() / "share"))
        if (prova::esiste(e.path() / "country_names.txt")) dati = e.path();
    ASSERT_FALSE(dati.empty());
    const fs::path copia = dir.percorso() / "altrove";
    const fs::path cartella = copia / "share" / dati.filename();
    fs::create_directories(copia / "bin");
    // Must come before fs::canonical, which throws on a path that does not exist. For the same
    // reason the folder is resolved and not the table, which is absent at first.
    fs::create_directories(cartella);
    fs::copy_file(QUIVO_BINARY, copia / "bin" / "quivo");
    fs::copy_file(dati / "country.lst", cartella / "country.lst");
    const std::string log = "'" + (fixture / "english_country.adi").string() + "'";
    const std::string binario = (copia / "bin" / "quivo").string();
    // As the program finds its own folder: every link resolved.
    const std::string tabella_vista = (fs::canonical(cartella) / "country_names.txt").string();
    // The list has been copied but not the table, so the message can concern the table alone.
    const esito manca = quivo("import " + log, binario);
    EXPECT_EQ(manca.codice, 3);
    EXPECT_EQ(manca.errori, "quivo: " + tabella_vista + ": file non trovato; nulla è stato importato\n");
    std::string tabella = leggi_file(dati / "country_names.txt");
    // 21 is the length of the text searched for, line feed included; that line feed keeps the
    // match at the start of a row. The added comma makes a second, empty entity, which the message
    // quotes as "". If the row is not found, replace throws and the test fails.
    tabella.replace(tabella.find("\n5 | Sardegna | 225 |"), 21, "\n5 | Sardegna | 225, |");
    scrivi_file(cartella / "country_names.txt", tabella);
    const esito guasta = quivo("import " + log, binario);
    EXPECT_EQ(guasta.codice, 3);
    // The start and the end are checked and the row number between them is left open, since it
    // moves whenever the table gains or loses rows.
    EXPECT_TRUE(guasta.errori.starts_with("quivo: " + tabella_vista + ", riga ")) << guasta.errori;
    EXPECT_TRUE(guasta.errori.ends_with(": \"\" non è un'entità DXCC (da 1 a 9999, o - per nessuna); nulla è stato importato\n"))
        << guasta.errori;
    // Checked once for both failed runs, as they share this archive; it also has to be empty for
    // the count after the good run.
    EXPECT_TRUE(nominativi(archivio).empty());
    // The same table whole: the same program imports.
    fs::copy_file(dati / "country_names.txt", cartella / "country_names.txt", fs::copy_options::overwrite_existing);
    EXPECT_EQ(quivo("import " + log, binario).codice, 0);
    // The log's 30 QSOs make 29 countries because G4ABC and GM3XY share 145.
    EXPECT_EQ(nominativi(archivio).size(), 29u);
}

// The fragments are matched with their spacing and line breaks, so wrapping these lines anew fails
// the test, while the rest of the help text can change freely.
TEST_F(PaesiDaAltriLogbook, LAiutoDiceComeSiTrovaIlCountry) {
    const esito e = quivo("import --help");
    EXPECT_EQ(e.codice, 0);
    for (const char* riga : {"uso: quivo import [--country N] [--mappa FILE] [--dry-run] FILE...\n",
                             "  --country N   il country dei QSO che nessun nome o numero colloca (e dei\n"
                             "                file che non ne indicano): solo l'ultima risorsa\n",
                             "  --mappa FILE  righe \"nome o numero DXCC = numero del paese\" in più,\n"})
        EXPECT_NE(e.uscita.find(riga), std::string::npos) << riga << e.uscita;
}

using prova::in_ci;

// Every entity code of the shipped table names, among its row's names,
// the entity as tcadif (ADIF's own list of entities) names it.
TEST(TabellaDeiNomi, OgniEntitaColSuoNomeAdif) {
    // One shell line checks both needs: the module's folder exists and node starts. In CI a
    // missing tool is recorded as a failure before the skip, so the test cannot pass unnoticed
    // there; elsewhere it is just skipped.
    if (std::system(("test -d '" + (moduli_node / "tcadif").string() + "' && node -e 0").c_str()) != 0) {
        if (in_ci()) ADD_FAILURE() << "tcadif is not installed in " << moduli_node << " (make test installs it)";
        GTEST_SKIP() << "tcadif or node is not installed";
    }
    prova::cartella_temporanea dir;
    const fs::path out = dir.percorso() / "dxcc.txt";
    // NODE_PATH lets the script find tcadif outside its own folder. Errors go to the same file as
    // the output, so a failed run can show them in the message.
    const std::string comando = "NODE_PATH='" + moduli_node.string() + "' node '" +
                                (sorgenti / "tests" / "exchange" / "tcadif_dxcc.js").string() + "' >'" +
                                out.string() + "' 2>&1";
    ASSERT_EQ(std::system(comando.c_str()), 0) << leggi_file(out);
    std::map<int, std::string> adif;
    std::istringstream righe(leggi_file(out));
    // A row such as 225|Sardinia gives adif[225] = "Sardinia". Lines without a bar are ignored,
    // and the cut is at the first bar, so a later one stays in the name.
    for (std::string r; std::getline(righe, r);)
        if (const auto bar = r.find('|'); bar != std::string::npos) adif[std::stoi(r.substr(0, bar))] = r.substr(bar + 1);
    // Guards against output cut short, which would otherwise show up as many codes unknown to
    // ADIF.
    ASSERT_GT(adif.size(), 400u);
    exchange::tabella_dei_nomi t;
    // leggi_tabella returns the error as text, so the empty string means that t was filled.
    ASSERT_EQ(exchange::leggi_tabella((fs::path(QUIVO_DATA_DIR) / "country_names.txt").string(), t), "");
    long controllate = 0;
    for (const auto& r : t.righe) {
        // The set holds normalised keys, not names as written, so the ADIF name must pass through
        // chiave_nome before it is looked up. The row's own name is added because an entity may be
        // called the same in the list and in ADIF.
        std::set<std::string> nomi(r.chiavi.begin(), r.chiavi.end());
        nomi.insert(exchange::chiave_paese_cp437(r.nome));
        for (const int e : r.entita) {
            // Has to stop the test before adif[e] is used: on an absent key operator[] would
            // insert an empty name.
            ASSERT_TRUE(adif.count(e)) << "riga " << r.riga << ": " << e << " is no ADIF entity";
            EXPECT_TRUE(nomi.count(exchange::chiave_nome(adif[e])))
                << "riga " << r.riga << ": " << e << " is " << adif[e] << " in ADIF, not among the row's names";
            ++controllate;
        }
    }
    // Without this a table read as empty would pass, since the loops would check nothing. The
    // bound is the number of countries in the list.
    EXPECT_GT(controllate, 211);
}

} // namespace

// quivo export and quivo import, the real binary on a real archive: the
// round trips, the independent readers (tcadif for ADI, xmllint for
// ADX), the files of other logbooks, the exit codes.
#include "e2e/exchange_support.hpp"
#include "support/required_tool.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <regex>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using prova::leggi_file;
using prova::scrivi_file;
using prova::conteggio;
using prova::esito;
using prova::file_di;
using prova::record;

// Taken as the folder above the data directory, which is where the tests' own tree, and so the
// script tcadif_fields.js, is looked up.
const fs::path sorgenti = fs::path(QUIVO_DATA_DIR).parent_path();
// A reference to the shared path, not a copy. Binding it reads nothing from that object, so it
// does not depend on when the path is built.
const fs::path& fixture = prova::fixture_scambio;
// tcadif is installed next to the build by the test set-up (make test).
// make test installs the npm readers here, beside the build.
const fs::path moduli_node = fs::path(QUIVO_TOOLS_DIR) / "node_modules";

using prova::in_ci;

// Whether tcadif can run; in CI it must.
bool c_e_tcadif() {
    if (std::system(("test -d '" + (moduli_node / "tcadif").string() + "' && node -e 0").c_str()) == 0) return true;
    if (in_ci()) ADD_FAILURE() << "tcadif is not installed in " << moduli_node << " (make test installs it)";
    return false;
}

// The QSOs of an ADI file as tcadif reads them, a line each; `appunti`
// the test's directory.
std::string leggi_con_tcadif(const fs::path& file, const fs::path& appunti) {
    const fs::path out = appunti / "tcadif.txt";
    const std::string comando = "NODE_PATH='" + moduli_node.string() + "' node '" +
                                (sorgenti / "tests" / "exchange" / "tcadif_fields.js").string() + "' '" +
                                file.string() + "' >'" + out.string() + "' 2>&1";
    const int s = std::system(comando.c_str());
    EXPECT_EQ(s, 0) << leggi_file(out);
    return leggi_file(out);
}

// Whether xmllint can run; in CI it must.
bool c_e_xmllint() {
    if (std::system("xmllint --version >/dev/null 2>&1") == 0) return true;
    if (in_ci()) ADD_FAILURE() << "xmllint is not installed";
    return false;
}


// An archive with every mode and QSL code, accented text (code page 437),
// full-width fields, a country with an accent in its name (3), one with
// an apostrophe (169), and countries past 9 and 99.
const std::map<std::string, std::vector<std::string>> esempio = {
    {"1.cnt",
     {record("05/03/1998", "14:07", "27155", "USB", "AB 12", "XY", "ZZ ZZ", "Ok"),
      record("06/03/1998", "00:00", "25000", "LSB", "1AT123", "M\x8Ario", "Forl\x8D", "Sn"),
      record("07/03/1998", "23:59", "29000", "AM_", "IZ0ABCDEFGHIJ", "Giovanni Bat", "Reggio Calabr", "--"),
      record("08/03/1998", "12:30", "26965", "FM_", "Lupo 1", "Nicol\x95", "Cant\x97", "Ok"),
      record("09/03/1998", "12:31", "27005", "CW_", "K1", "", "", "Sn"),
      record("10/03/1998", "12:32", "27405", "DIG", "Falco, 7", "P\x82 \"x\"", "28\xF8 km \x9C", "--")}},
    {"3.cnt", {record("01/01/2001", "08:00", "27125", "USB", "1VA1", "Pietro", "Roma", "Ok")}},
    {"12.cnt", {record("29/02/2000", "10:10", "27185", "AM_", "AB 1", "", "", "Sn")}},
    {"169.cnt", {record("31/12/2099", "23:00", "27555", "LSB", "26US100", "Bob", "Ohio", "--")}},
};

// Needs a directory that has no country.lst yet: copy_file without an overwrite option throws when
// the target exists.
void scrivi_esempio(const fs::path& d) {
    fs::create_directories(d);
    fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", d / "country.lst");
    for (const auto& [nome, r] : esempio) scrivi_file(d / nome, file_di(r));
}

// The archive's files but the lock file.
std::map<std::string, std::string> file_archivio(const fs::path& d) {
    // A map keeps the files sorted by name, so two archives compare equal whatever order the
    // directory listing gives. The lock file is left out because its presence says nothing about
    // the QSOs.
    std::map<std::string, std::string> a;
    for (const auto& e : fs::directory_iterator(d))
        if (e.path().filename() != "quivo.lck") a[e.path().filename().string()] = leggi_file(e.path());
    return a;
}

// Each test gets a full archive and an empty one side by side. Because they are siblings,
// "../log.adi" names the same file when quivo runs in either, and that is how a log passes from
// the export to the import.
class Scambio : public ::testing::Test {
protected:
    // Must stay the first member: the initialisers of the two paths below call it, and members are
    // built in order of declaration.
    prova::cartella_temporanea dir;
    fs::path archivio = dir.percorso() / "archivio";
    fs::path nuovo = dir.percorso() / "nuovo";

    // quivo ARGS in `cartella`, standard input from `ingresso` (or
    // nothing); what it prints goes through two files of the test's own
    // directory, wherever `cartella` is.
    esito quivo(const fs::path& cartella, const std::string& argomenti, const fs::path& ingresso = "/dev/null") {
        // Only the binary's path is quoted here. The arguments reach the shell as they stand, so a
        // test quotes a path itself where it needs to. The next run overwrites the two output
        // files, but the result already holds their text.
        return prova::esegui_in(cartella, "'" QUIVO_BINARY "' " + argomenti, dir.percorso(), ingresso);
    }

    void SetUp() override {
        scrivi_esempio(archivio);
        fs::create_directories(nuovo);
        // The country list is the one thing an archive must have before an import: without it the
        // command ends with code 4, as CodiciDiUscita checks.
        fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", nuovo / "country.lst");
    }
};

TEST_F(Scambio, AndataERitornoAdxIdentico) {
    const esito e = quivo(archivio, "export --format adx -o ../log.adx");
    ASSERT_EQ(e.codice, 0) << e.errori;
    // Nine is 6 + 1 + 1 + 1, the records of the four country files in the example.
    EXPECT_EQ(e.uscita, "Esportati 9 QSO di 4 country in ../log.adx\n");
    const esito i = quivo(nuovo, "import ../log.adx");
    ASSERT_EQ(i.codice, 0) << i.errori;
    EXPECT_EQ(conteggio(i.uscita, "Importati"), 9);
    // Byte for byte, so the accents must come back from ADX as the same code page 437 bytes, and
    // field widths, line ends and the closing #FINE must match too.
    EXPECT_EQ(file_archivio(nuovo), file_archivio(archivio));
    // A second time adds nothing.
    const esito ancora = quivo(nuovo, "import ../log.adx");
    EXPECT_EQ(ancora.codice, 0);
    // conteggio gives -1 for a line that is not there, so 0 also proves that the report prints the
    // line.
    EXPECT_EQ(conteggio(ancora.uscita, "Importati"), 0);
    EXPECT_EQ(conteggio(ancora.uscita, "Doppi"), 9);
    EXPECT_EQ(file_archivio(nuovo), file_archivio(archivio));
}

// The import copies the QSOs already in a file as they are: a record
// that a hand edit made longer than the screens show stays whole.
TEST_F(Scambio, LImportCopiaInteriIRecordLunghi) {
    // The 20 extra characters come after a complete record, so a copy that parsed the line and
    // wrote it again at the normal width would lose them.
    const std::string lungo = record("01/02/2003", "10:00", "27205", "USB", "LUNGO", "", "", "Ok") +
                              std::string(20, 'x');
    scrivi_file(nuovo / "1.cnt", file_di({lungo}));
    ASSERT_EQ(quivo(archivio, "export --country 1 -o ../log.adi").codice, 0);
    const esito i = quivo(nuovo, "import ../log.adi");
    ASSERT_EQ(i.codice, 0) << i.errori;
    // The six QSOs of country 1 in the example; none of them matches the long record, so none is a
    // duplicate.
    EXPECT_EQ(conteggio(i.uscita, "Importati"), 6);
    // The line end is part of the comparison: it proves that the record was not cut and that it is
    // still the first, with the imported ones after it.
    EXPECT_TRUE(leggi_file(nuovo / "1.cnt").starts_with(lungo + "\r\n")) << leggi_file(nuovo / "1.cnt");
}

TEST_F(Scambio, AndataERitornoAdiConGliAccentiPiegati) {
    const esito e = quivo(archivio, "export -o ../log.adi");
    ASSERT_EQ(e.codice, 0) << e.errori;
    const esito i = quivo(nuovo, "import ../log.adi");
    ASSERT_EQ(i.codice, 0) << i.errori;
    auto atteso = file_archivio(archivio);
    // ADI carries plain ASCII here, so an accent is lost on the way. Each code page 437 byte
    // becomes exactly one letter, which keeps the fixed-width fields aligned: "Forl\x8D" comes
    // back as "Forli", and the degree and pound signs as o and L.
    const std::map<char, char> piegati = {{'\x8A', 'e'}, {'\x8D', 'i'}, {'\x95', 'o'}, {'\x97', 'u'},
                                          {'\x82', 'e'}, {'\xF8', 'o'}, {'\x9C', 'L'}};
    // The country list is left as it is, since the import does not rewrite it and its accented
    // names must survive.
    for (auto& [nome, byte] : atteso)
        if (nome != "country.lst")
            for (char& c : byte)
                if (piegati.count(c)) c = piegati.at(c);
    EXPECT_EQ(file_archivio(nuovo), atteso);
}

TEST_F(Scambio, AdiLettoDaTcadifConOgniCampo) {
    if (!c_e_tcadif()) GTEST_SKIP() << "tcadif or node is not installed";
    ASSERT_EQ(quivo(archivio, "export -o ../log.adi").codice, 0);
    EXPECT_EQ(leggi_con_tcadif(dir.percorso() / "log.adi", dir.percorso()),
              "AB12|19980305|1407|27.155|SSB|USB|XY|ZZ ZZ|Y|Y|Italia\n"
              "1AT123|19980306|0000|25.000|SSB|LSB|Merio|Forli|Y|N|Italia\n"
              "IZ0ABCDEFGHIJ|19980307|2359|29.000|AM||Giovanni Bat|Reggio Calabr|N|N|Italia\n"
              "LUPO1|19980308|1230|26.965|FM||Nicolo|Cantu|Y|Y|Italia\n"
              "K1|19980309|1231|27.005|CW||||Y|N|Italia\n"
              "FALCO,7|19980310|1232|27.405|PKT||Pe \"x\"|28o km L|N|N|Italia\n"
              "1VA1|20010101|0800|27.125|SSB|USB|Pietro|Roma|Y|Y|Citta del Vaticano\n"
              "AB1|20000229|1010|27.185|AM||||Y|N|Antigua e Barbuda\n"
              "26US100|20991231|2300|27.555|SSB|LSB|Bob|Ohio|N|N|Stati Uniti d'America\n");
    // One country, and DIG as another digital mode.
    ASSERT_EQ(quivo(archivio, "export --country 1 --digital rtty -o ../uno.adi").codice, 0);
    const std::string uno = leggi_con_tcadif(dir.percorso() / "uno.adi", dir.percorso());
    EXPECT_EQ(std::count(uno.begin(), uno.end(), '\n'), 6) << uno;
    EXPECT_NE(uno.find("FALCO,7|19980310|1232|27.405|RTTY|"), std::string::npos) << uno;
}

TEST_F(Scambio, AdxBenFormatoECsv) {
    if (!c_e_xmllint()) GTEST_SKIP() << "xmllint is not installed";
    ASSERT_EQ(quivo(archivio, "export --format adx -o ../log.adx").codice, 0);
    const fs::path adx = dir.percorso() / "log.adx";
    EXPECT_EQ(std::system(("xmllint --noout '" + adx.string() + "'").c_str()), 0);
    const std::string testo = leggi_file(adx);
    EXPECT_NE(testo.find("<NAME>Merio</NAME><NAME_INTL>Mèrio</NAME_INTL>"), std::string::npos);
    EXPECT_NE(testo.find("<COUNTRY>Citta del Vaticano</COUNTRY><COUNTRY_INTL>Città del Vaticano</COUNTRY_INTL>"),
              std::string::npos);
    EXPECT_NE(testo.find("<QTH>28o km L</QTH><QTH_INTL>28° km £</QTH_INTL>"), std::string::npos);

    // CSV on standard output; the summary then goes to standard error.
    const esito c = quivo(archivio, "export --format csv --country 1");
    ASSERT_EQ(c.codice, 0) << c.errori;
    EXPECT_EQ(c.errori, "Esportati 6 QSO di 1 country\n");
    const std::string righe = c.uscita;
    EXPECT_TRUE(righe.starts_with("Numero,Country,Data,Ora,Frequenza,Modo,Qrz,Nome,Qth,Qsl\r\n"
                                  "1,Italia,1998-03-05,14:07,27155,USB,AB12,XY,ZZ ZZ,Ok\r\n"
                                  "1,Italia,1998-03-06,00:00,25000,LSB,1AT123,Mèrio,Forlì,Sn\r\n"))
        << righe;
    EXPECT_NE(righe.find("\r\n1,Italia,1998-03-10,12:32,27405,DIG,\"FALCO,7\",\"Pé \"\"x\"\"\",28° km £,--\r\n"),
              std::string::npos)
        << righe;
}

TEST_F(Scambio, FileDiAltriProgrammi) {
    struct caso {
        const char* file;
        const char* opzioni;
        int codice;
        long importati, fuori, rifiutati;
        std::map<std::string, std::string> attesi; // country file -> its records
    };
    const std::vector<caso> casi = {
        // France is Francia by the table of names, with --country or without.
        {"lower_case_crlf.adi", "", 0, 2, 2, 0,
         {{"1.cnt", file_di({record("15/04/2023", "10:15", "27385", "LSB", "IK1ABC", "Gino", "", "--")})},
          {"66.cnt", file_di({record("17/04/2023", "08:15", "27555", "USB", "F1ABC", "", "", "--")})}}},
        {"lower_case_crlf.adi", "--country 5", 0, 2, 2, 0,
         {{"1.cnt", file_di({record("15/04/2023", "10:15", "27385", "LSB", "IK1ABC", "Gino", "", "--")})},
          {"66.cnt", file_di({record("17/04/2023", "08:15", "27555", "USB", "F1ABC", "", "", "--")})}}},
        {"headerless_utf8_lf.adi", "", 1, 2, 0, 1,
         {{"5.cnt", file_di({record("01/01/2022", "09:30", "27125", "DIG", "1AT001", "M\x8Ario", "Citt\x85 di Prov", "--")})},
          {"6.cnt", file_di({record("02/01/2022", "09:31", "26965", "DIG", "1AT002", "J\x81rgen", "K\x94ln", "--")})}}},
        {"cb_band_11m.adi", "--country 1", 1, 1, 1, 1,
         {{"1.cnt", file_di({record("10/06/2021", "18:10", "27405", "FM_", "Lupo 21", "", "", "Sn")})}}},
        {"cb_call.adx", "", 0, 1, 1, 0,
         {{"2.cnt", file_di({record("05/07/2020", "21:30", "27185", "AM_", "Falco 7", "Nicol\x95", "Forl\x8D", "--")})}}},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(std::string(c.file) + " " + c.opzioni);
        fs::remove_all(nuovo);
        fs::create_directories(nuovo);
        fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", nuovo / "country.lst");
        // Through standard input as well: the same counts.
        for (const bool da_stdin : {false, true}) {
            const esito e = da_stdin ? quivo(nuovo, std::string("import ") + c.opzioni + " -", fixture / c.file)
                                     : quivo(nuovo, std::string("import ") + c.opzioni + " '" + (fixture / c.file).string() + "'");
            EXPECT_EQ(e.codice, c.codice) << e.uscita << e.errori;
            EXPECT_EQ(conteggio(e.uscita, "Importati"), da_stdin ? 0 : c.importati) << e.uscita;
            EXPECT_EQ(conteggio(e.uscita, "Doppi"), da_stdin ? c.importati : 0) << e.uscita;
            EXPECT_EQ(conteggio(e.uscita, "Fuori dagli 11 metri"), c.fuori) << e.uscita;
            EXPECT_EQ(conteggio(e.uscita, "Rifiutati"), c.rifiutati) << e.uscita;
            auto ora = file_archivio(nuovo);
            ora.erase("country.lst");
            EXPECT_EQ(ora, c.attesi);
        }
    }
    // The refused ones are told with their number in the file and why.
    const esito e = quivo(nuovo, "import '" + (fixture / "cb_band_11m.adi").string() + "'");
    EXPECT_NE(e.errori.find("cb_band_11m.adi, QSO 1 rifiutato: nessun paese indicato"), std::string::npos) << e.errori;
    EXPECT_NE(e.errori.find("cb_band_11m.adi, QSO 2 rifiutato: banda 11M senza frequenza"), std::string::npos)
        << e.errori;
}

TEST_F(Scambio, InputCattivoNonCambiaNulla) {
    // Each content is paired with a piece of the message it must cause. The first declares 40
    // characters where only 7 follow. The binary one is given its length, 10, because a plain
    // literal would end at its first zero byte, after 7; it is also written in two pieces, or the
    // E would be read as part of the hexadecimal escape.
    const std::vector<std::pair<std::string, std::string>> casi = {
        {"<EOH><CALL:40>AB<EOR>", "va oltre la fine del file"},
        {"<EOH><CALL:x1>AB<EOR>", "non è un numero"},
        {"<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>AB</CALL>", "non è terminato"},
        {std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10), "binario"},
        {"appunti, niente ADIF\n", "non è un file ADIF"},
    };
    const auto prima = file_archivio(archivio);
    const fs::path buono = dir.percorso() / "buono.adi";
    // This QSO is not in the example, so importing it would change 1.cnt. That gives the unchanged
    // archive below its meaning.
    scrivi_file(buono, "<CALL:2>K1<QSO_DATE:8>20240101<TIME_ON:4>1200<FREQ:6>27.125<MODE:2>AM<COUNTRY:6>Italia<EOR>");
    for (const auto& [contenuto, ragione] : casi) {
        const fs::path f = dir.percorso() / "cattivo.adi";
        scrivi_file(f, contenuto);
        // A good file before the bad one is not imported either.
        const esito e = quivo(archivio, "import ../buono.adi ../cattivo.adi");
        // One unreadable file stops the whole command, so every file must be read before the first
        // write to the archive.
        EXPECT_EQ(e.codice, 3) << contenuto;
        EXPECT_NE(e.errori.find("../cattivo.adi: "), std::string::npos) << e.errori;
        EXPECT_NE(e.errori.find(ragione), std::string::npos) << e.errori;
        EXPECT_NE(e.errori.find("nulla è stato importato"), std::string::npos) << e.errori;
        EXPECT_EQ(file_archivio(archivio), prima) << contenuto;
    }
    const esito manca = quivo(archivio, "import ../manca.adi");
    EXPECT_EQ(manca.codice, 3);
    EXPECT_EQ(manca.errori, "quivo: ../manca.adi: file non trovato; nulla è stato importato\n");
    EXPECT_EQ(file_archivio(archivio), prima);
}

TEST_F(Scambio, CodiciDiUscita) {
    const fs::path log = dir.percorso() / "log.adi";
    scrivi_file(log, "<CALL:2>K1<QSO_DATE:8>20240101<TIME_ON:4>1200<FREQ:6>27.125<MODE:2>AM<COUNTRY:6>Italia<EOR>");
    const fs::path vuota = dir.percorso() / "vuota";
    fs::create_directories(vuota);
    EXPECT_EQ(quivo(vuota, "import ../log.adi").codice, 4);
    EXPECT_EQ(quivo(vuota, "export").codice, 4);
    EXPECT_FALSE(prova::esiste(vuota / "quivo.lck"));
    // A list that can't be read is not taken for a missing one.
    fs::create_directories(vuota / "country.lst");
    const esito illeggibile = quivo(vuota, "import ../log.adi");
    EXPECT_EQ(illeggibile.codice, 6);
    EXPECT_NE(illeggibile.errori.find("country.lst: "), std::string::npos) << illeggibile.errori;
    EXPECT_EQ(quivo(vuota, "export").codice, 6);
    EXPECT_EQ(quivo(archivio, "import").codice, 2);
    EXPECT_EQ(quivo(archivio, "import --country 999 ../log.adi").codice, 2);
    EXPECT_EQ(quivo(archivio, "export --format xls").codice, 2);
    EXPECT_EQ(quivo(archivio, "export --digital SSB").codice, 2);
    EXPECT_EQ(quivo(archivio, "export --digital BOGUS").codice, 2);
    EXPECT_EQ(quivo(archivio, "export -o /nonexistent/dir/x.adi").codice, 6);

    // Refused while another holds the archive, naming it as its lock file does.
    // A longer record left by an earlier holder stays past the first line:
    // only the first line names who holds it now.
    const int fd = ::open((archivio / "quivo.lck").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const std::string vecchio = "4194303 quivo labels --mark-sent\n";
    ASSERT_EQ(::pwrite(fd, vecchio.data(), vecchio.size(), 0), static_cast<ssize_t>(vecchio.size()));
    const std::string titolare = std::to_string(::getpid()) + " quivo export\n";
    ASSERT_EQ(::write(fd, titolare.data(), titolare.size()), static_cast<ssize_t>(titolare.size()));
    const auto prima = file_archivio(archivio);
    for (const char* comando : {"import ../log.adi", "labels --mark-sent -o ../e.pdf"}) {
        const esito occupato = quivo(archivio, comando);
        EXPECT_EQ(occupato.codice, 5) << comando;
        EXPECT_EQ(occupato.errori, "quivo: l'archivio è in uso: quivo export (processo " + std::to_string(::getpid()) +
                                       ") ci sta lavorando; riprova quando avrà finito\n")
            << comando;
    }
    EXPECT_FALSE(prova::esiste(dir.percorso() / "e.pdf"));
    EXPECT_EQ(file_archivio(archivio), prima);
    // A trial needs no lock and writes nothing.
    const esito prova_ = quivo(archivio, "import --dry-run ../log.adi");
    EXPECT_EQ(prova_.codice, 0) << prova_.errori;
    EXPECT_EQ(conteggio(prova_.uscita, "Da importare"), 1);
    EXPECT_NE(prova_.uscita.find("  1 Italia: 1\n"), std::string::npos) << prova_.uscita;
    EXPECT_EQ(file_archivio(archivio), prima);
    ::close(fd);
    const esito fatto = quivo(archivio, "import ../log.adi");
    EXPECT_EQ(fatto.codice, 0);
    EXPECT_EQ(conteggio(fatto.uscita, "Importati"), 1);
    EXPECT_TRUE(leggi_file(archivio / "1.cnt").ends_with(
        record("01/01/2024", "12:00", "27125", "AM_", "K1", "", "", "--") + "\r\n#FINE"));
}

TEST_F(Scambio, ConMenoCIFilePartonoDallaCartellaDiPartenza) {
    const esito e = quivo(dir.percorso(), "-C archivio export --format adx -o log.adx");
    ASSERT_EQ(e.codice, 0) << e.errori;
    // Had -o been resolved after the change to the archive, the log would be in archivio, and the
    // comparison at the end would find it there as an extra file.
    EXPECT_TRUE(prova::esiste(dir.percorso() / "log.adx"));
    const esito i = quivo(dir.percorso(), "-C nuovo import log.adx");
    ASSERT_EQ(i.codice, 0) << i.errori;
    EXPECT_EQ(file_archivio(nuovo), file_archivio(archivio));
}

// The form allows a QSO with an empty Qrz: it goes out without CALL, the
// export says how many, and our own import brings it back (a record of
// another logbook without CALL stays out).
TEST_F(Scambio, UnQsoSenzaNominativoTornaIndietro) {
    const std::vector<std::string> r = {record("05/03/1998", "14:07", "27155", "USB", ""),
                                        record("06/03/1998", "10:00", "27205", "AM_", "1AT1"),
                                        record("07/03/1998", "11:00", "27305", "FM_", "", "Mario", "Roma", "Ok")};
    fs::remove_all(archivio);
    fs::create_directories(archivio);
    fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", archivio / "country.lst");
    scrivi_file(archivio / "1.cnt", file_di(r));
    for (const char* formato : {"adi", "adx", "csv"}) {
        SCOPED_TRACE(formato);
        const esito e = quivo(archivio, std::string("export --format ") + formato + " -o ../log." + formato);
        ASSERT_EQ(e.codice, 0) << e.errori;
        EXPECT_NE(e.uscita.find("\nQSO senza nominativo"), std::string::npos) << e.uscita;
        EXPECT_EQ(conteggio(e.uscita, "QSO senza nominativo"), 2) << e.uscita;
        if (std::string(formato) == "csv") continue;
        const std::string log = leggi_file(dir.percorso() / (std::string("log.") + formato));
        const std::string fine = std::string(formato) == "adi" ? "<EOR>" : "</RECORD>";
        std::size_t record = 0;
        for (std::size_t k = log.find(fine); k != std::string::npos; k = log.find(fine, k + 1)) ++record;
        EXPECT_EQ(record, 3u) << log;
        // CALL only for the QSO that has one.
        const std::size_t call = log.find("<CALL");
        EXPECT_NE(call, std::string::npos) << log;
        EXPECT_EQ(log.find("<CALL", call + 1), std::string::npos) << log;
        fs::remove_all(nuovo);
        fs::create_directories(nuovo);
        fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", nuovo / "country.lst");
        const esito i = quivo(nuovo, std::string("import ../log.") + formato);
        ASSERT_EQ(i.codice, 0) << i.errori;
        EXPECT_EQ(conteggio(i.uscita, "Importati"), 3) << i.uscita;
        EXPECT_EQ(file_archivio(nuovo), file_archivio(archivio));
        const esito ancora = quivo(nuovo, std::string("import ../log.") + formato);
        EXPECT_EQ(conteggio(ancora.uscita, "Doppi"), 3) << ancora.uscita;
    }
    // Another logbook's QSO without CALL is still refused.
    scrivi_file(dir.percorso() / "altro.adi",
                "<QSO_DATE:8>20240101<TIME_ON:4>1200<FREQ:6>27.125<MODE:2>AM<COUNTRY:6>Italia<EOR>");
    const esito altro = quivo(nuovo, "import ../altro.adi");
    EXPECT_EQ(altro.codice, 1);
    EXPECT_NE(altro.errori.find("../altro.adi, QSO 1 rifiutato: manca il nominativo"), std::string::npos)
        << altro.errori;
    EXPECT_EQ(file_archivio(nuovo), file_archivio(archivio));
}

// Two QSOs of one station in one minute on two frequencies, or in two
// modes, are two QSOs, and so are two without a call sign: a round trip
// brings every one back, and a second import of the same file adds
// nothing.
TEST_F(Scambio, DueQsoNelloStessoMinutoTornanoEntrambi) {
    const std::vector<std::string> r = {record("05/03/1998", "14:07", "27155", "USB", "1AT1"),
                                        record("05/03/1998", "14:07", "27205", "USB", "1AT1"),
                                        record("05/03/1998", "14:07", "27205", "AM_", "1at_1"),
                                        record("06/03/1998", "10:00", "27305", "FM_", ""),
                                        record("06/03/1998", "10:00", "27405", "FM_", "")};
    fs::remove_all(archivio);
    fs::create_directories(archivio);
    fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", archivio / "country.lst");
    scrivi_file(archivio / "1.cnt", file_di(r));
    for (const char* formato : {"adi", "adx"}) {
        SCOPED_TRACE(formato);
        ASSERT_EQ(quivo(archivio, std::string("export --format ") + formato + " -o ../log").codice, 0);
        fs::remove_all(nuovo);
        fs::create_directories(nuovo);
        fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", nuovo / "country.lst");
        const esito i = quivo(nuovo, "import ../log");
        ASSERT_EQ(i.codice, 0) << i.errori;
        EXPECT_EQ(conteggio(i.uscita, "Importati"), 5) << i.uscita;
        EXPECT_EQ(conteggio(i.uscita, "Doppi"), 0) << i.uscita;
        EXPECT_EQ(file_archivio(nuovo), file_archivio(archivio));
        const esito ancora = quivo(nuovo, "import ../log");
        EXPECT_EQ(conteggio(ancora.uscita, "Importati"), 0) << ancora.uscita;
        EXPECT_EQ(conteggio(ancora.uscita, "Doppi"), 5) << ancora.uscita;
        EXPECT_EQ(file_archivio(nuovo), file_archivio(archivio));
    }
}

// Our stored call sign comes back while it still names the station CALL
// names; once CALL was changed elsewhere, the new CALL wins, whether the
// stored form was ASCII or not, in ADI and in ADX alike.
TEST_F(Scambio, UnNominativoCambiatoAltroveVince) {
    fs::remove_all(archivio);
    fs::create_directories(archivio);
    fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", archivio / "country.lst");
    scrivi_file(archivio / "1.cnt", file_di({record("05/03/1998", "14:07", "27155", "USB", "Lup\x95 1"),
                                              record("06/03/1998", "14:07", "27155", "USB", "1at 123")}));
    for (const char* formato : {"adi", "adx"}) {
        SCOPED_TRACE(formato);
        const fs::path log = dir.percorso() / (std::string("log.") + formato);
        ASSERT_EQ(quivo(archivio, std::string("export --format ") + formato + " -o ../log." + formato).codice, 0);
        std::string testo = leggi_file(log);
        // Unchanged, both come back as stored; then CALL edited elsewhere.
        for (const bool cambiato : {false, true}) {
            if (cambiato) {
                const bool adi = std::string(formato) == "adi";
                for (const char* call : {"LUPO1", "1AT123"}) {
                    const std::string vecchio = adi ? "<CALL:" + std::to_string(std::strlen(call)) + ">" + call
                                                    : std::string("<CALL>") + call + "</CALL>",
                                      nuovo_call = adi ? "<CALL:6>IZ0XYZ" : "<CALL>IZ0XYZ</CALL>";
                    const std::size_t k = testo.find(vecchio);
                    ASSERT_NE(k, std::string::npos) << vecchio << "\n" << testo;
                    testo.replace(k, vecchio.size(), nuovo_call);
                }
                scrivi_file(log, testo);
            }
            fs::remove_all(nuovo);
            fs::create_directories(nuovo);
            fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", nuovo / "country.lst");
            const esito i = quivo(nuovo, std::string("import ../log.") + formato);
            ASSERT_EQ(i.codice, 0) << i.errori;
            const bool ascii = std::string(formato) == "adi";
            EXPECT_EQ(leggi_file(nuovo / "1.cnt"),
                      cambiato ? file_di({record("05/03/1998", "14:07", "27155", "USB", "IZ0XYZ"),
                                          record("06/03/1998", "14:07", "27155", "USB", "IZ0XYZ")})
                               : file_di({record("05/03/1998", "14:07", "27155", "USB", ascii ? "Lupo 1" : "Lup\x95 1"),
                                          record("06/03/1998", "14:07", "27155", "USB", "1at 123")}));
        }
    }
}

// The station's clock: quivo.conf says orario, TZ the zone.
class Orario : public Scambio {
protected:
    fs::path config = dir.percorso() / "config";

    // quivo ARGS in `cartella` with `orario` ("" for no key) in the zone `tz`.
    esito quivo_con(const std::string& orario, const std::string& tz, const fs::path& cartella,
                    const std::string& argomenti) {
        fs::create_directories(config / "quivo");
        scrivi_file(config / "quivo" / "quivo.conf", orario.empty() ? "" : "orario = " + orario + "\n");
        return prova::esegui_in(cartella,
                                "XDG_CONFIG_HOME='" + config.string() + "' TZ='" + tz + "' '" QUIVO_BINARY "' " + argomenti,
                                dir.percorso());
    }
    // A fresh archive of these records as country 1.
    void archivio_di(const fs::path& d, const std::vector<std::string>& r) {
        fs::remove_all(d);
        fs::create_directories(d);
        fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", d / "country.lst");
        if (!r.empty()) scrivi_file(d / "1.cnt", file_di(r));
    }
};

// Local times out in UTC and back, across both changes of the clocks, in
// a zone of half hours and in one whose offset had seconds: the files
// come back byte for byte through ADI and ADX. A time the clocks skipped
// goes out as the offset before the jump gives it, with the stored one in
// our own fields; a time that came twice goes out as the first.
TEST_F(Orario, AndataERitornoInOraLocale) {
    struct caso {
        std::string tz;
        std::vector<std::string> record;
        std::vector<std::string> in_adi; // what the ADI holds, in order
        std::string csv_primo;           // the first QSO's date and time in the CSV
    };
    const auto r = [](std::string_view data, std::string_view ora, std::string_view call) {
        return record(data, ora, "27155", "USB", call, "", "", "Ok");
    };
    const std::vector<caso> casi = {
        {"Europe/Rome",
         {r("31/03/2024", "01:59", "1at 1"), r("31/03/2024", "02:30", "1at 2"), r("31/03/2024", "03:00", "1AT3"),
          r("27/10/2024", "02:30", "1AT4"), r("27/10/2024", "03:00", "1AT5"), r("01/01/2000", "00:10", "1AT6"),
          r("15/07/1999", "12:00", "1AT7")},
         {"<QSO_DATE:8>20240331 <TIME_ON:4>0059 ", "<QSO_DATE:8>20240331 <TIME_ON:4>0130 ",
          "<APP_QUIVO_LOCAL_DATE:8>20240331 <APP_QUIVO_LOCAL_TIME:4>0230 ", "<QSO_DATE:8>20240331 <TIME_ON:4>0100 ",
          "<QSO_DATE:8>20241027 <TIME_ON:4>0030 ", "<QSO_DATE:8>20241027 <TIME_ON:4>0200 ",
          "<QSO_DATE:8>19991231 <TIME_ON:4>2310 ", "<QSO_DATE:8>19990715 <TIME_ON:4>1000 "},
         "2024-03-31,00:59"},
        {"Asia/Kolkata",
         {r("01/01/2000", "00:10", "1AT1"), r("15/07/1999", "12:00", "1AT2")},
         {"<QSO_DATE:8>19991231 <TIME_ON:4>1840 ", "<QSO_DATE:8>19990715 <TIME_ON:4>0630 "},
         "1999-12-31,18:40"},
        {"Africa/Monrovia", {r("01/05/1960", "12:00", "1AT1")}, {"<QSO_DATE:8>19600501 <TIME_ON:6>124430 "},
         "1960-05-01,12:44:30"},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.tz);
        archivio_di(archivio, c.record);
        const esito e = quivo_con("locale", c.tz, archivio, "export -o ../log.adi");
        ASSERT_EQ(e.codice, 0) << e.errori;
        const std::string adi = leggi_file(dir.percorso() / "log.adi");
        EXPECT_NE(adi.find("\nData e ora in UTC, dall'ora locale della stazione (" + c.tz + ")\n<"), std::string::npos)
            << adi;
        std::size_t da = 0;
        for (const std::string& pezzo : c.in_adi) {
            const std::size_t k = adi.find(pezzo, da);
            EXPECT_NE(k, std::string::npos) << pezzo << "\n" << adi;
            if (k != std::string::npos) da = k + pezzo.size();
        }
        EXPECT_EQ(std::count(adi.begin(), adi.end(), '\n') - 3, static_cast<long>(c.record.size())) << adi;
        EXPECT_EQ(adi.find("LOCAL") == std::string::npos, c.tz != "Europe/Rome") << adi;
        ASSERT_EQ(quivo_con("locale", c.tz, archivio, "export --format adx -o ../log.adx").codice, 0);
        EXPECT_NE(leggi_file(dir.percorso() / "log.adx")
                      .find("<HEADER>\n<!-- Data e ora in UTC, dall'ora locale della stazione (" + c.tz + ") -->\n"),
                  std::string::npos);
        // The CSV in UTC too, and its columns say so.
        const esito csv = quivo_con("locale", c.tz, archivio, "export --format csv");
        ASSERT_EQ(csv.codice, 0) << csv.errori;
        EXPECT_TRUE(csv.uscita.starts_with("Numero,Country,Data UTC,Ora UTC,Frequenza,Modo,Qrz,Nome,Qth,Qsl\r\n"
                                           "1,Italia," + c.csv_primo + ",27155,USB,"))
            << csv.uscita;
        for (const char* log : {"log.adi", "log.adx"}) {
            SCOPED_TRACE(log);
            archivio_di(nuovo, {});
            const esito i = quivo_con("locale", c.tz, nuovo, std::string("import ../") + log);
            ASSERT_EQ(i.codice, 0) << i.errori;
            EXPECT_EQ(conteggio(i.uscita, "Importati"), static_cast<long>(c.record.size())) << i.uscita;
            EXPECT_EQ(file_archivio(nuovo), file_archivio(archivio));
        }
        // The other readers take them.
        if (c_e_tcadif()) {
            const std::string letti = leggi_con_tcadif(dir.percorso() / "log.adi", dir.percorso());
            EXPECT_EQ(std::count(letti.begin(), letti.end(), '\n'), static_cast<long>(c.record.size())) << letti;
        }
        if (c_e_xmllint()) {
            EXPECT_EQ(std::system(("xmllint --noout '" + (dir.percorso() / "log.adx").string() + "'").c_str()), 0);
        }
    }
}

// Another logbook's UTC comes in as local time; a stored time of ours that
// no longer gives the file's UTC (the file was changed elsewhere) is not
// taken. With orario = utc, or without it, the times stay as they are.
TEST_F(Orario, ImportDaUtcInOraLocale) {
    const fs::path log = dir.percorso() / "altro.adi";
    scrivi_file(log, "Another logbook\n<EOH>\n"
                     "<CALL:4>1AT1<QSO_DATE:8>20240630<TIME_ON:6>233015<FREQ:6>27.155<MODE:2>AM<COUNTRY:6>Italia<EOR>\n"
                     "<CALL:4>1AT2<QSO_DATE:8>20240115<TIME_ON:4>2330<FREQ:6>27.155<MODE:2>AM<COUNTRY:6>Italia<EOR>\n"
                     "<CALL:4>1AT3<QSO_DATE:8>20240331<TIME_ON:4>1200<FREQ:6>27.155<MODE:2>AM<COUNTRY:6>Italia"
                     "<APP_QUIVO_LOCAL_DATE:8>20240331<APP_QUIVO_LOCAL_TIME:4>0230<EOR>\n");
    const auto am = [](std::string_view data, std::string_view ora, std::string_view call) {
        return record(data, ora, "27155", "AM_", call);
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> casi = {
        {"locale",
         {am("01/07/2024", "01:30", "1AT1"), am("16/01/2024", "00:30", "1AT2"), am("31/03/2024", "14:00", "1AT3")}},
        {"utc", {am("30/06/2024", "23:30", "1AT1"), am("15/01/2024", "23:30", "1AT2"), am("31/03/2024", "12:00", "1AT3")}},
        {"", {am("30/06/2024", "23:30", "1AT1"), am("15/01/2024", "23:30", "1AT2"), am("31/03/2024", "12:00", "1AT3")}},
    };
    for (const auto& [orario, attesi] : casi) {
        SCOPED_TRACE(orario);
        archivio_di(nuovo, {});
        const esito i = quivo_con(orario, "Europe/Rome", nuovo, "import ../altro.adi");
        ASSERT_EQ(i.codice, 0) << i.errori;
        EXPECT_EQ(leggi_file(nuovo / "1.cnt"), file_di(attesi));
    }
}

// With orario = utc, or without it, the export is what it always was.
TEST_F(Orario, InUtcComeSempre) {
    // The moment of the export aside.
    const auto senza_momento = [](std::string t) {
        return std::regex_replace(t, std::regex("CREATED_TIMESTAMP(:15)?>[0-9]{8} [0-9]{6}"), "CREATED_TIMESTAMP");
    };
    for (const char* formato : {"adi", "adx", "csv"}) {
        SCOPED_TRACE(formato);
        const std::string argomenti = std::string("export --format ") + formato;
        const esito senza = quivo(archivio, argomenti);
        ASSERT_EQ(senza.codice, 0) << senza.errori;
        EXPECT_EQ(senza.uscita.find("UTC"), std::string::npos);
        for (const char* orario : {"utc", ""}) {
            const esito e = quivo_con(orario, "Asia/Kolkata", archivio, argomenti);
            ASSERT_EQ(e.codice, 0) << e.errori;
            EXPECT_EQ(senza_momento(e.uscita), senza_momento(senza.uscita)) << orario;
        }
    }
}

// The clocks going back give 02:30 twice on 27/10/2024 in Rome (00:30 and
// 01:30 UTC). QSOs that differ in UTC are never duplicates; the report
// says how many fall in that hour, which local time cannot tell apart
// afterwards, and so does the export, which sends them as the first of
// the two with the stored time in our own fields, so that its file comes
// back as the archive was. A QSO of the archive at that time stands for
// one QSO of either.
TEST_F(Orario, LOraCheSiRipete) {
    const fs::path log = dir.percorso() / "altro.adi";
    const auto riga = [](const char* call, const char* ora) {
        return std::string("<CALL:4>") + call + "<QSO_DATE:8>20241027<TIME_ON:4>" + ora +
               "<FREQ:6>27.155<MODE:2>AM<COUNTRY:6>Italia<EOR>\n";
    };
    scrivi_file(log, "Another logbook\n<EOH>\n" + riga("1AT1", "0030") + riga("1AT1", "0130") + riga("1AT1", "0145") +
                         riga("1AT1", "0130") + riga("1AT2", "0200"));
    const auto am = [](std::string_view ora, std::string_view call) {
        return record("27/10/2024", ora, "27155", "AM_", call);
    };
    archivio_di(nuovo, {});
    const esito i = quivo_con("locale", "Europe/Rome", nuovo, "import ../altro.adi");
    ASSERT_EQ(i.codice, 0) << i.errori;
    EXPECT_EQ(conteggio(i.uscita, "Importati"), 4) << i.uscita;
    EXPECT_EQ(conteggio(i.uscita, "Doppi"), 1) << i.uscita;
    EXPECT_EQ(conteggio(i.uscita, "Nell'ora che si ripete"), 3) << i.uscita;
    const std::string atteso =
        file_di({am("02:30", "1AT1"), am("02:30", "1AT1"), am("02:45", "1AT1"), am("03:00", "1AT2")});
    EXPECT_EQ(leggi_file(nuovo / "1.cnt"), atteso);
    // Twice adds nothing.
    const esito ancora = quivo_con("locale", "Europe/Rome", nuovo, "import ../altro.adi");
    EXPECT_EQ(conteggio(ancora.uscita, "Importati"), 0) << ancora.uscita;
    EXPECT_EQ(leggi_file(nuovo / "1.cnt"), atteso);

    // Out as the first of the two, said; back byte for byte, and the other
    // logbook's file adds nothing to that copy either.
    for (const char* formato : {"adi", "adx"}) {
        SCOPED_TRACE(formato);
        const esito e = quivo_con("locale", "Europe/Rome", nuovo, std::string("export --format ") + formato + " -o ../log");
        ASSERT_EQ(e.codice, 0) << e.errori;
        EXPECT_EQ(conteggio(e.uscita, "QSO nell'ora che si ripete"), 3) << e.uscita;
        const std::string uscita = leggi_file(dir.percorso() / "log");
        if (std::string(formato) == "adi") {
            EXPECT_NE(uscita.find("<QSO_DATE:8>20241027 <TIME_ON:4>0045 "), std::string::npos) << uscita;
        }
        archivio_di(archivio, {});
        const esito di_nuovo = quivo_con("locale", "Europe/Rome", archivio, "import ../log");
        ASSERT_EQ(di_nuovo.codice, 0) << di_nuovo.errori;
        EXPECT_EQ(file_archivio(archivio), file_archivio(nuovo));
        EXPECT_EQ(conteggio(quivo_con("locale", "Europe/Rome", archivio, "import ../log").uscita, "Importati"), 0);
        EXPECT_EQ(conteggio(quivo_con("locale", "Europe/Rome", archivio, "import ../altro.adi").uscita, "Importati"), 0);
        EXPECT_EQ(file_archivio(archivio), file_archivio(nuovo));
    }
    // A QSO typed at 02:30 may be either time: it stands for one of them.
    archivio_di(archivio, {am("02:30", "1AT1")});
    scrivi_file(log, riga("1AT1", "0130") + riga("1AT1", "0030"));
    const esito uno = quivo_con("locale", "Europe/Rome", archivio, "import ../altro.adi");
    EXPECT_EQ(conteggio(uno.uscita, "Importati"), 1) << uno.uscita;
    EXPECT_EQ(conteggio(uno.uscita, "Doppi"), 1) << uno.uscita;
}

// A date the conversion takes past the years the form accepts has no date
// in the log, and is refused with its reason, as one before 1930 is.
TEST_F(Orario, LeDateOltreIl9999) {
    archivio_di(archivio, {record("31/12/9999", "23:30", "27155", "USB", "1AT1"),
                           record("01/01/2000", "12:00", "27155", "USB", "1AT2")});
    for (const char* formato : {"adi", "csv"}) {
        SCOPED_TRACE(formato);
        const esito e = quivo_con("locale", "America/New_York", archivio, std::string("export --format ") + formato);
        EXPECT_EQ(e.codice, 1) << e.errori;
        EXPECT_NE(e.errori.find("1.cnt, record 1: in UTC la data è il 01/01/10000, oltre l'anno 9999"), std::string::npos)
            << e.errori;
        EXPECT_EQ(e.uscita.find("1AT1"), std::string::npos) << e.uscita;
        EXPECT_EQ(e.uscita.find("00000101"), std::string::npos) << e.uscita;
        EXPECT_EQ(e.uscita.find("0000-01-01"), std::string::npos) << e.uscita;
        EXPECT_NE(e.uscita.find("1AT2"), std::string::npos) << e.uscita;
    }
    // And one that the turn takes back before ADIF's first year, named
    // too (CSV takes it).
    archivio_di(archivio, {record("01/01/1930", "00:30", "27155", "USB", "1AT4")});
    const esito presto = quivo_con("locale", "Europe/Rome", archivio, "export");
    const std::string prima_del_1930 =
        "1.cnt, record 1: in UTC la data è il 31/12/1929, prima del 1930, dove le date ADIF non arrivano, non esportato";
    EXPECT_EQ(presto.codice, 1) << presto.errori;
    EXPECT_NE(presto.errori.find(prima_del_1930), std::string::npos) << presto.errori;
    EXPECT_EQ(presto.uscita.find("1AT4"), std::string::npos) << presto.uscita;
    const esito in_csv = quivo_con("locale", "Europe/Rome", archivio, "export --format csv");
    EXPECT_EQ(in_csv.codice, 0) << in_csv.errori;
    EXPECT_NE(in_csv.uscita.find(",1929-12-31,23:30,"), std::string::npos) << in_csv.uscita;
    scrivi_file(dir.percorso() / "tardi.adi",
                "<CALL:4>1AT3<QSO_DATE:8>99991231<TIME_ON:4>2330<FREQ:6>27.155<MODE:2>AM<COUNTRY:6>Italia<EOR>");
    archivio_di(nuovo, {});
    const esito i = quivo_con("locale", "Asia/Tokyo", nuovo, "import ../tardi.adi");
    EXPECT_EQ(i.codice, 1) << i.errori;
    EXPECT_NE(i.errori.find("../tardi.adi, QSO 1 rifiutato: in ora locale la data sarebbe il 01/01/10000, oltre "
                            "l'anno 9999"),
              std::string::npos)
        << i.errori;
    EXPECT_FALSE(prova::esiste(nuovo / "1.cnt"));
}

// A zone the system does not know is an error that names it: the C
// library would take it for UTC and convert nothing. A zone file under
// TZDIR and a POSIX rule are known; with orario = utc, TZ is not asked.
TEST_F(Orario, UnFusoSconosciuto) {
    archivio_di(archivio, {record("15/07/2024", "12:00", "27155", "USB", "1AT1")});
    scrivi_file(dir.percorso() / "log.adi",
                "<CALL:4>1AT3<QSO_DATE:8>20240715<TIME_ON:4>1000<FREQ:6>27.155<MODE:2>AM<COUNTRY:6>Italia<EOR>");
    const auto prima = file_archivio(archivio);
    for (const char* comando : {"export -o ../uscita.adi", "import ../log.adi", "labels -o ../uscita.adi"}) {
        SCOPED_TRACE(comando);
        const esito e = quivo_con("locale", "Foo/Bar", archivio, comando);
        EXPECT_EQ(e.codice, 2) << e.errori;
        EXPECT_NE(e.errori.find("TZ=Foo/Bar: il fuso orario non è noto al sistema"), std::string::npos) << e.errori;
        EXPECT_EQ(e.uscita, "");
        EXPECT_FALSE(prova::esiste(dir.percorso() / "uscita.adi"));
        EXPECT_EQ(file_archivio(archivio), prima);
        EXPECT_EQ(quivo_con("utc", "Foo/Bar", archivio, "export -o /dev/null").codice, 0);
    }
    const esito regola = quivo_con("locale", "CET-1CEST,M3.5.0,M10.5.0/3", archivio, "export");
    EXPECT_EQ(regola.codice, 0) << regola.errori;
    EXPECT_NE(regola.uscita.find("<QSO_DATE:8>20240715 <TIME_ON:4>1000 "), std::string::npos) << regola.uscita;
    // A TZDIR of the test's own, with a copy of Rome's file under another name.
    const fs::path fusi = dir.percorso() / "fusi";
    fs::create_directories(fusi / "Mia");
    fs::copy_file("/usr/share/zoneinfo/Europe/Rome", fusi / "Mia" / "Zona");
    const auto con_tzdir = [&](const std::string& tz) {
        fs::create_directories(config / "quivo");
        scrivi_file(config / "quivo" / "quivo.conf", "orario = locale\n");
        return prova::esegui_in(archivio,
                                "XDG_CONFIG_HOME='" + config.string() + "' TZDIR='" + fusi.string() + "' TZ='" + tz +
                                    "' '" QUIVO_BINARY "' export",
                                dir.percorso());
    };
    const esito mia = con_tzdir("Mia/Zona");
    EXPECT_EQ(mia.codice, 0) << mia.errori;
    EXPECT_NE(mia.uscita.find("(Mia/Zona)\n"), std::string::npos) << mia.uscita;
    EXPECT_NE(mia.uscita.find("<TIME_ON:4>1000 "), std::string::npos) << mia.uscita;
    const esito roma = con_tzdir("Europe/Rome");
    EXPECT_EQ(roma.codice, 2) << roma.errori;
    EXPECT_NE(roma.errori.find("TZ=Europe/Rome: il fuso orario non è noto al sistema (non c'è in " + fusi.string()),
              std::string::npos)
        << roma.errori;
}

} // namespace

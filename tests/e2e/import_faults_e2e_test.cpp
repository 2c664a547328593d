// quivo import, the real binary, where files are hostile or odd: texts
// built to make a reader go back over them, a file that shrinks or a disk
// that fails while it is read, an endless stream, and the files of other
// logbooks that count, mark and write things their own way.
#include "e2e/exchange_support.hpp"
#include "support/sanitizer.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using prova::leggi_file;
using prova::scrivi_file;
using prova::conteggio;
using prova::esito;
using prova::file_di;
using prova::record;

const fs::path& fixture = prova::fixture_scambio;

class ImportDifficile : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
    fs::path archivio = dir.percorso() / "archivio";
    void SetUp() override { nuovo_archivio(); }

    void nuovo_archivio() {
        fs::remove_all(archivio);
        fs::create_directories(archivio);
        fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", archivio / "country.lst");
    }

    // `davanti` QUIVO -C archivio ARGS in the test's directory, standard
    // input from `ingresso`; `davanti` is a shell limit ("ulimit -t 10;")
    // or a program that runs it (strace).
    esito quivo(const std::string& argomenti, const std::string& davanti = "",
                const fs::path& ingresso = "/dev/null") const {
        return prova::esegui_in(dir.percorso(), davanti + " '" QUIVO_BINARY "' -C archivio " + argomenti, dir.percorso(),
                                ingresso);
    }

    // The archive's files but country.lst and the lock file.
    std::map<std::string, std::string> file_qso() const {
        std::map<std::string, std::string> a;
        for (const auto& e : fs::directory_iterator(archivio)) {
            const std::string n = e.path().filename().string();
            if (n != "quivo.lck" && n != "country.lst" && e.is_regular_file()) a[n] = leggi_file(e.path());
        }
        return a;
    }
};


// Texts that made a reader start over after each piece: 800,000 '<' and a
// ':' (every '<' scanned to the ':'), an ADX field of 4 MB of '&' (every
// '&' searched to the end for its ';'). Read once each, they take
// milliseconds; going back over them, minutes, past the CPU limit.
TEST_F(ImportDifficile, TestiOstiliLettiInTempoLineare) {
    struct caso {
        std::string nome, testo;
        int codice;
        std::string atteso; // in the output or the errors
    };
    const std::vector<caso> casi = {
        {"angoli.adi", std::string(800'000, '<') + ":", 3, "non è un file ADIF (nessun campo)"},
        {"e_commerciali.adx",
         "<ADX><RECORDS><RECORD><CALL>" + std::string(4'000'000, '&') + "</CALL></RECORD></RECORDS></ADX>", 0,
         "Fuori dagli 11 metri: 1"},
    };
    for (const caso& c : casi) {
        scrivi_file(dir.percorso() / c.nome, c.testo);
        for (const char* prova_ : {"--dry-run ", ""}) {
            const esito e = quivo(std::string("import ") + prova_ + c.nome, "ulimit -t 10;");
            EXPECT_EQ(e.codice, c.codice) << c.nome << " " << prova_ << "(over 128: killed past the CPU limit)\n"
                                          << e.errori;
            EXPECT_NE((e.uscita + e.errori).find(c.atteso), std::string::npos) << e.uscita << e.errori;
        }
    }
    EXPECT_TRUE(file_qso().empty());
}

// A regular file is read, not mapped: a read that ends before the size
// the file had (it was cut meanwhile) or that fails on the disk is a
// message and exit 3, with nothing imported, never a SIGBUS. strace gives
// the import's reads of that file (read, or pread for a part of it)
// exactly those answers.
TEST_F(ImportDifficile, UnFileCheSiAccorciaOUnDiscoCheSbagliaNonSonoUnSegnale) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const fs::path log = dir.percorso() / "log.adi";
    scrivi_file(log, "<CALL:2>K1<QSO_DATE:8>20240101<TIME_ON:4>1200<FREQ:6>27.125<MODE:2>AM<COUNTRY:6>Italia<EOR>");
    const std::string percorso = fs::canonical(log).string();
    const std::vector<std::pair<std::string, std::string>> casi = {
        {"retval=0", "log.adi: il file si è accorciato mentre era letto; nulla è stato importato"},
        {"error=EIO", "log.adi: errore di I/O sul disco; nulla è stato importato"},
    };
    for (const auto& [risposta, messaggio] : casi) {
        // The leak checker of a sanitizer build can't work under ptrace.
        const esito e = quivo("import log.adi", "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" strace -f -qq -o "
                                                "/dev/null -P '" + percorso +
                                                    "' -e trace=read,pread64 -e inject=read,pread64:" + risposta);
        EXPECT_EQ(e.codice, 3) << risposta << "\n" << e.errori;
        EXPECT_NE(e.errori.find(messaggio), std::string::npos) << e.errori;
        EXPECT_TRUE(file_qso().empty()) << risposta;
    }
    // Read to its end, the same file goes in.
    EXPECT_EQ(quivo("import log.adi").codice, 0);
    EXPECT_EQ(file_qso().size(), 1u);
}

// What is not a regular file is read up to 1 GiB and refused past it, as
// a file named on the command line and as standard input, under a memory
// limit that an endless read would hit first.
TEST_F(ImportDifficile, UnFlussoSenzaFineSiFermaAlLimite) {
    if (prova::con_address_sanitizer()) GTEST_SKIP() << "the address sanitizer cannot run under an address space limit";
    const std::string limite = "ulimit -v 3000000;";
    for (const auto& [argomenti, ingresso] :
         std::vector<std::pair<std::string, fs::path>>{{"/dev/zero", "/dev/null"}, {"-", "/dev/zero"}}) {
        const esito e = quivo("import --dry-run " + argomenti, limite, ingresso);
        EXPECT_EQ(e.codice, 3) << argomenti << "\n" << e.errori;
        EXPECT_NE(e.errori.find(": più lungo di 1 GiB, il massimo che si legge da una pipe o da un dispositivo"),
                  std::string::npos)
            << e.errori;
        EXPECT_NE(e.errori.find("nulla è stato importato"), std::string::npos) << e.errori;
    }
}

// The files of other logbooks: the CB-aware peer counts ADI lengths in
// characters and writes _INTL fields into ADI; it marks a CB QSO, and its
// ADX has no BAND; digital-mode programs write a decimal comma; a date
// that no ADIF export can give back is refused at the door.
TEST_F(ImportDifficile, FileDiAltriLogbook) {
    struct caso {
        const char* file;
        int codice;
        long importati, rifiutati, in_caratteri;
        std::map<std::string, std::string> attesi; // country file -> its records
        std::vector<std::string> motivi;            // on standard error
    };
    const std::vector<caso> casi = {
        {"cb_char_lengths.adi", 0, 3, 0, 2,
         {{"1.cnt", file_di({record("01/07/2021", "10:00", "27125", "AM_", "Lupo 31", "Niccol\x95", "Forl\x8D"),
                             record("03/07/2021", "12:00", "27405", "LSB", "Lupo 33", "Gino")})},
          {"70.cnt", file_di({record("02/07/2021", "11:00", "27205", "FM_", "Lupo 32", "J\x81rgen", "K\x94ln a")})}},
         {}},
        {"cb_no_freq.adx", 1, 0, 1, -1, {}, {"cb_no_freq.adx, QSO 1 rifiutato: QSO CB senza frequenza"}},
        {"comma_freq.adi", 0, 2, 0, -1,
         {{"1.cnt", file_di({record("10/05/2023", "20:15", "27185", "DIG", "IK2XYZ"),
                             record("11/05/2023", "20:16", "27046", "DIG", "IK2XYW")})}},
         {}},
        {"old_dates.adi", 1, 1, 2, -1,
         {{"1.cnt", file_di({record("01/01/1930", "12:00", "27125", "AM_", "I1OLD")})}},
         {"old_dates.adi, QSO 1 rifiutato: data non valida: 19000229",
          "old_dates.adi, QSO 2 rifiutato: data prima del 1930, dove le date ADIF non arrivano: 19291231"}},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.file);
        nuovo_archivio();
        const esito e = quivo("import '" + (fixture / c.file).string() + "'");
        EXPECT_EQ(e.codice, c.codice) << e.uscita << e.errori;
        EXPECT_EQ(conteggio(e.uscita, "Importati"), c.importati) << e.uscita;
        EXPECT_EQ(conteggio(e.uscita, "Rifiutati"), c.rifiutati) << e.uscita;
        EXPECT_EQ(conteggio(e.uscita, "Con le lunghezze dei campi contate in caratteri"), c.in_caratteri) << e.uscita;
        EXPECT_EQ(file_qso(), c.attesi);
        for (const auto& m : c.motivi) EXPECT_NE(e.errori.find(m), std::string::npos) << e.errori;
        // What came in goes out again, every QSO of it.
        const esito x = quivo("export -o ritorno.adi");
        EXPECT_EQ(x.codice, 0) << x.errori;
    }
    // The same QSO without a frequency in the peer's ADI (BAND 11M) is
    // refused just as in its ADX (only the CB mark).
    nuovo_archivio();
    const esito adi = quivo("import '" + (fixture / "cb_band_11m.adi").string() + "'");
    EXPECT_NE(adi.errori.find("cb_band_11m.adi, QSO 2 rifiutato: banda 11M senza frequenza"), std::string::npos)
        << adi.errori;
}

// The report tells what happened: the changes made on the way in are
// counted for the QSOs that went into the archive only, not for those a
// failed write left out nor for duplicates; and a --country that took the
// file's name for its number says so.
TEST_F(ImportDifficile, IlRapportoDiceCheCosaEAccaduto) {
    std::string log;
    for (int i = 0; i < 3; ++i)
        log += "<CALL:2>K" + std::to_string(i) + "<QSO_DATE:8>20240101<TIME_ON:4>120" + std::to_string(i) +
               "<FREQ:6>27.125<MODE:3>SSB<COUNTRY:6>Italia<EOR>\n";
    scrivi_file(dir.percorso() / "ssb.adi", log);
    const std::string ssb = "SSB senza banda laterale, registrati come USB";

    // The copy can't be made: a directory stands at its temporary name.
    fs::create_directories(archivio / "$$$$$$$$.tmp" / "dentro");
    const esito fallito = quivo("import ssb.adi");
    EXPECT_EQ(fallito.codice, 6) << fallito.errori;
    EXPECT_NE(fallito.errori.find("i QSO di Italia non sono stati importati"), std::string::npos) << fallito.errori;
    EXPECT_EQ(conteggio(fallito.uscita, "Importati"), 0) << fallito.uscita;
    EXPECT_EQ(conteggio(fallito.uscita, ssb), -1) << fallito.uscita;
    EXPECT_TRUE(file_qso().empty());
    fs::remove_all(archivio / "$$$$$$$$.tmp");

    // A trial counts what would go in; the import itself, what went in.
    EXPECT_EQ(conteggio(quivo("import --dry-run ssb.adi").uscita, ssb), 3);
    const esito fatto = quivo("import ssb.adi");
    EXPECT_EQ(fatto.codice, 0) << fatto.errori;
    EXPECT_EQ(conteggio(fatto.uscita, ssb), 3) << fatto.uscita;
    // A second time: three duplicates, nothing changed on the way in.
    const esito doppi = quivo("import ssb.adi");
    EXPECT_EQ(conteggio(doppi.uscita, "Doppi"), 3) << doppi.uscita;
    EXPECT_EQ(conteggio(doppi.uscita, ssb), -1) << doppi.uscita;

    const esito paese = quivo("import --country ssb.adi");
    EXPECT_EQ(paese.codice, 2);
    EXPECT_NE(paese.errori.find("quivo: import: --country vuole il numero di un country, non ssb.adi\n"),
              std::string::npos)
        << paese.errori;
}

// A log is read a buffer at a time, however long; a record that runs on
// past a buffer is read again whole. Read from one large file, through a
// pipe, or from files of a few hundred records each (every one inside a
// single buffer), the same records make the same archive byte for byte
// and the same counts. The log holds what could make a reading start at
// the wrong place or count wrongly: "<EOR>" as a field's data (counted in
// bytes, and in characters), lengths in characters, lower-case tags, QSOs
// refused (by their number in the file), outside the band, repeated in
// the file and already in the archive.
TEST_F(ImportDifficile, UnFileGrandeComeTantiPiccoli) {
    const char* paesi[] = {"Italia", "San Marino", "Albania", "Algeria", "Andorra", "Angola", "Argentina", "Atlantide"};
    const auto data_di = [](int i) {
        const int giorno = 1 + i / 1440 % 28, mese = 1 + i / (1440 * 28) % 12;
        char d[32];
        std::snprintf(d, sizeof d, "%04d%02d%02d", 2001 + i / (1440 * 28 * 12), mese, giorno);
        return std::string(d);
    };
    const auto ora_di = [](int i) {
        char o[16];
        std::snprintf(o, sizeof o, "%02d%02d", i / 60 % 24, i % 60);
        return std::string(o);
    };
    bool minuscolo = false; // the tags of this record in lower case
    const auto campo = [&](std::string nome, const std::string& valore) {
        if (minuscolo)
            for (char& c : nome) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return "<" + nome + ":" + std::to_string(valore.size()) + ">" + valore + " ";
    };
    // With "<EOR>" as data or without.
    for (const bool finte : {true, false}) {
        SCOPED_TRACE(finte ? "<EOR> finte" : "senza <EOR> finte");
        const std::string intestazione = "Un log lungo\n<ADIF_VER:5>3.1.4 <PROGRAMID:5>prova <EOH>\n";
        std::vector<std::string> adi; // each record's text
        std::vector<std::string> gia_li; // the archive's QSOs of Italia before the import
        constexpr int quanti = 40'000;
        for (int i = 0; i < quanti; ++i) {
            // A QSO now and then is one of fifty records before.
            const int q = i % 97 == 96 ? i - 50 : i;
            const std::string call = "I" + std::to_string(q), paese = paesi[q % 8];
            minuscolo = i % 13 == 0;
            std::string r = campo("QSO_DATE", i % 131 == 0 ? "20230229" : data_di(q)) + campo("TIME_ON", ora_di(q)) +
                            campo("FREQ", i % 113 == 0 ? "14.074" : "27." + std::to_string(105 + q % 300)) +
                            campo("MODE", q % 3 ? "SSB" : "AM") + campo("CALL", call) + campo("COUNTRY", paese);
            if (finte && i % 7 == 0) r += campo("COMMENT", "una <EOR> finta");
            if (finte && i % 17 == 0) r += "<COMMENT:7>\xC3\xA8<EOR>\xC3\xB2 "; // seven characters, nine bytes
            if (i % 11 == 0) r += "<NAME:6>J\xC3\xBCrgen ";
            if (minuscolo) r = "<qth:4>Roma " + r;
            adi.push_back(r + (i % 2 ? "<EOR>\n" : "<eor>\r\n"));
            if (q % 8 == 0 && q % 1000 == 0 && q == i)
                gia_li.push_back(record(data_di(q).substr(6, 2) + "/" + data_di(q).substr(4, 2) + "/" +
                                            data_di(q).substr(0, 4),
                                        ora_di(q).substr(0, 2) + ":" + ora_di(q).substr(2), "27155", "USB", call));
        }
        std::string log = intestazione;
        for (const std::string& r : adi) log += r;
        scrivi_file(dir.percorso() / "lungo.adi", log);
        ASSERT_GT(log.size(), std::size_t{4} << 20);
        std::string piccoli;
        constexpr int per_file = 500;
        for (int k = 0; k * per_file < quanti; ++k) {
            std::string parte = k == 0 ? intestazione : std::string();
            for (int i = k * per_file; i < std::min(quanti, (k + 1) * per_file); ++i) parte += adi[static_cast<std::size_t>(i)];
            const std::string nome = "parte" + std::to_string(k) + ".adi";
            scrivi_file(dir.percorso() / nome, parte);
            piccoli += " " + nome;
        }

        const auto importa = [&](const std::string& argomenti, const std::string& davanti) {
            nuovo_archivio();
            scrivi_file(archivio / "1.cnt", file_di(gia_li));
            const esito e = quivo(argomenti, davanti);
            return std::pair{e, file_qso()};
        };
        const auto [grande, archivio_grande] = importa("import lungo.adi", "");
        // The pipe as descriptor 4: the command's standard input is /dev/null.
        const auto [tubo, archivio_tubo] = importa("import /dev/fd/4 4<&0", "cat lungo.adi |");
        const auto [tanti, archivio_tanti] = importa("import" + piccoli, "");
        EXPECT_EQ(grande.codice, 1) << grande.errori.substr(0, 2000);
        EXPECT_EQ(tubo.codice, 1);
        EXPECT_EQ(tanti.codice, 1);
        EXPECT_EQ(archivio_tubo, archivio_grande);
        EXPECT_EQ(archivio_tanti, archivio_grande);
        // The same counts; the pipe's QSOs refused by the same numbers.
        const auto conti = [](const std::string& rapporto) {
            return rapporto.substr(rapporto.find("Importati"));
        };
        EXPECT_EQ(conti(tubo.uscita), conti(grande.uscita));
        EXPECT_EQ(conti(tanti.uscita), conti(grande.uscita));
        EXPECT_EQ(std::regex_replace(tubo.errori, std::regex("/dev/fd/4"), "lungo.adi"), grande.errori);
        const auto rifiuti = [](const std::string& errori) {
            long n = 0;
            for (std::size_t i = errori.find(" rifiutato: "); i != std::string::npos; i = errori.find(" rifiutato: ", i + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(rifiuti(tanti.errori), rifiuti(grande.errori));
        EXPECT_GT(rifiuti(grande.errori), 0);
        // Every kind of record was there to be read.
        const std::string& rapporto = grande.uscita;
        EXPECT_NE(rapporto.find("lungo.adi: " + std::to_string(quanti) + " QSO nel file"), std::string::npos)
            << rapporto;
        for (const char* voce : {"Importati", "Doppi", "Fuori dagli 11 metri", "Rifiutati",
                                 "Con le lunghezze dei campi contate in caratteri"})
            EXPECT_GT(conteggio(rapporto, voce), 0) << voce << "\n" << rapporto;
        EXPECT_GT(conteggio(rapporto, "Doppi"), static_cast<long>(gia_li.size())) << rapporto;
        EXPECT_NE(grande.errori.find("lungo.adi, QSO 132 rifiutato: data non valida: 20230229"), std::string::npos);
        EXPECT_NE(grande.errori.find("lungo.adi, QSO 8 rifiutato: paese sconosciuto: Atlantide"), std::string::npos);
    }
}

// A country of more QSOs than the duplicate check holds keys of at once,
// old and new: judged in parts, each of the keys that fall in it, the
// QSOs already there and those repeated in the file are left out, and
// the others go in after the old ones, in the order of the file; the
// QSOs kept past a megabyte go to a temporary file and come back in
// order, and where no temporary file can be made they stay in memory,
// with the same result.
TEST_F(ImportDifficile, UnPaeseGrandeGiudicatoAParti) {
    const auto data_di = [](int i) {
        char d[32];
        std::snprintf(d, sizeof d, "%02d/%02d/%04d", 1 + i % 28, 1 + i / 28 % 12, 1990 + i / (28 * 12));
        return std::string(d);
    };
    const auto ora_di = [](int i) {
        char o[8];
        std::snprintf(o, sizeof o, "%02d:%02d", i / 60 % 24, i % 60);
        return std::string(o);
    };
    const auto adi = [](const std::string& data, const std::string& ora, const std::string& call) {
        const std::string d = data.substr(6, 4) + data.substr(3, 2) + data.substr(0, 2);
        const std::string o = ora.substr(0, 2) + ora.substr(3, 2);
        return "<QSO_DATE:8>" + d + " <TIME_ON:4>" + o + " <FREQ:6>27.155 <MODE:3>SSB <SUBMODE:3>USB <CALL:" +
               std::to_string(call.size()) + ">" + call + " <COUNTRY:6>Italia <EOR>\n";
    };
    constexpr int quanti = 40'000;
    std::vector<std::string> vecchi, attesi;
    for (int i = 0; i < quanti; ++i) vecchi.push_back(record(data_di(i), ora_di(i), "27155", "USB", "O" + std::to_string(i)));
    attesi = vecchi;
    std::string log;
    long doppi = 0;
    std::string prima; // the new QSO before, repeated now and then
    for (int j = 0; j < quanti; ++j) {
        std::string data = data_di(quanti + j), ora = ora_di(quanti + j), call = "N" + std::to_string(j);
        if (j % 10 == 3) {
            // One of the archive's, the call sign typed in small letters.
            data = data_di(j * 7 % quanti), ora = ora_di(j * 7 % quanti), call = "o" + std::to_string(j * 7 % quanti);
            ++doppi;
        } else if (j % 10 == 7) {
            log += prima;
            ++doppi;
            continue;
        } else {
            attesi.push_back(record(data, ora, "27155", "USB", call));
        }
        prima = adi(data, ora, call);
        log += prima;
    }
    scrivi_file(dir.percorso() / "grande.adi", log);
    const std::string file_atteso = file_di(attesi);
    for (const char* davanti : {"", "TMPDIR=/nessuna/cartella"}) {
        SCOPED_TRACE(davanti);
        nuovo_archivio();
        scrivi_file(archivio / "1.cnt", file_di(vecchi));
        const esito e = quivo("import grande.adi", davanti);
        EXPECT_EQ(e.codice, 0) << e.errori.substr(0, 2000);
        EXPECT_EQ(conteggio(e.uscita, "Importati"), quanti - doppi) << e.uscita;
        EXPECT_EQ(conteggio(e.uscita, "Doppi"), doppi) << e.uscita;
        EXPECT_TRUE(leggi_file(archivio / "1.cnt") == file_atteso);
    }
}

// A country whose QSOs in the files are all there already keeps its file
// as it was, the same file, though another country's is written before
// it: and a second import of the same log writes nothing at all, not even
// the backup made before the import writes.
TEST_F(ImportDifficile, UnPaeseSenzaQsoNuoviNonSiRiscrive) {
    const auto adi = [](const std::string& data, const std::string& ora, const std::string& call,
                        const std::string& paese) {
        return "<QSO_DATE:8>" + data + " <TIME_ON:4>" + ora + " <FREQ:6>27.155 <MODE:3>SSB <SUBMODE:3>USB <CALL:" +
               std::to_string(call.size()) + ">" + call + " <COUNTRY:" + std::to_string(paese.size()) + ">" + paese +
               " <EOR>\n";
    };
    scrivi_file(archivio / "2.cnt", file_di({record("05/03/1998", "14:07", "27155", "USB", "IZ1ABC")}));
    scrivi_file(dir.percorso() / "log.adi",
                adi("20010101", "1000", "I1NEW", "Italia") + adi("19980305", "1407", "iz1abc", "San Marino"));
    // The backups, in the test's own state folder.
    const fs::path backup = fs::path(std::getenv("XDG_STATE_HOME")) / "quivo" / "backups";
    const auto copie = [&] {
        std::size_t n = 0;
        if (fs::exists(backup))
            for ([[maybe_unused]] const auto& f : fs::directory_iterator(backup)) ++n;
        return n;
    };
    struct stat prima {};
    ASSERT_EQ(::stat((archivio / "2.cnt").c_str(), &prima), 0);
    const esito e = quivo("import log.adi");
    EXPECT_GT(copie(), 0U) << "no backup before the import wrote";
    EXPECT_EQ(e.codice, 0) << e.errori;
    EXPECT_EQ(conteggio(e.uscita, "Importati"), 1) << e.uscita;
    EXPECT_EQ(conteggio(e.uscita, "Doppi"), 1) << e.uscita;
    struct stat dopo {};
    ASSERT_EQ(::stat((archivio / "2.cnt").c_str(), &dopo), 0);
    EXPECT_EQ(dopo.st_ino, prima.st_ino) << "2.cnt was rewritten";
    EXPECT_TRUE(fs::exists(archivio / "1.cnt"));
    EXPECT_FALSE(fs::exists(archivio / "$$$$$$$$.tmp"));

    const std::map<std::string, std::string> archivio_prima = file_qso();
    const std::size_t backup_prima = copie();
    const esito di_nuovo = quivo("import log.adi");
    EXPECT_EQ(di_nuovo.codice, 0) << di_nuovo.errori;
    EXPECT_EQ(conteggio(di_nuovo.uscita, "Importati"), 0) << di_nuovo.uscita;
    EXPECT_EQ(conteggio(di_nuovo.uscita, "Doppi"), 2) << di_nuovo.uscita;
    EXPECT_EQ(file_qso(), archivio_prima);
    EXPECT_EQ(copie(), backup_prima) << "a backup made with nothing to write";
}

} // namespace

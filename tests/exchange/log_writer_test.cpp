#include "exchange/log_writer.hpp"

#include "archive/qso_record.hpp"
#include "exchange/archive_export.hpp"
#include "exchange/exchange_text.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// One QSO written in `forma` to a file, and the file's text.
std::string scritto(exchange::formato_export forma, std::string_view nome, std::string_view qth) {
    prova::cartella_temporanea dir;
    const std::string r = archive::costruisci_record("05/03/1998", "14:07", "27155", "DIG", archive::campo_di_testo("AB_1", 13),
                                                 archive::campo_di_testo(nome, 12), archive::campo_di_testo(qth, 13), "Ok");
    archive::qso_letto q;
    EXPECT_TRUE(archive::leggi_record(r, q));
    const int fd = ::open("log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    exchange::scrittore_log w(fd, forma, "PKT");
    w.inizio("20240101 000000");
    w.qso(q, 7, "Citt\x85_<&>");
    w.fine();
    ::close(fd);
    EXPECT_EQ(w.errore(), 0);
    return prova::leggi_file("log");
}

// A code page 437 sign that folds to a character XML must escape ('«'
// folds to '<') is escaped in the folded field and written as itself in
// the exact one.
TEST(ScritturaLog, CaratteriSpecialiInXmlEInCsv) {
    const std::string adx = scritto(exchange::formato_export::adx, "\xAE" "a&b", "x\"y\xAF");
    EXPECT_NE(adx.find("<NAME>&lt;a&amp;b</NAME><NAME_INTL>«a&amp;b</NAME_INTL>"), std::string::npos) << adx;
    EXPECT_NE(adx.find("<QTH>x&quot;y&gt;</QTH><QTH_INTL>x&quot;y»</QTH_INTL>"), std::string::npos) << adx;
    EXPECT_NE(adx.find("<COUNTRY>Citta &lt;&amp;&gt;</COUNTRY><COUNTRY_INTL>Città &lt;&amp;&gt;</COUNTRY_INTL>"),
              std::string::npos)
        << adx;
    const std::string adi = scritto(exchange::formato_export::adi, "\xAE" "a&b", "x\"y\xAF");
    EXPECT_NE(adi.find("<NAME:4><a&b <QTH:4>x\"y> "), std::string::npos) << adi;
    EXPECT_NE(adi.find("<MODE:3>PKT <APP_QUIVO_MODE:3>DIG <CALL:3>AB1 <APP_QUIVO_CALL:4>AB 1 "), std::string::npos) << adi;
    const std::string csv = scritto(exchange::formato_export::csv, "\xAE" "a,b", "x\"y");
    EXPECT_NE(csv.find("\r\n7,Città <&>,1998-03-05,14:07,27155,DIG,AB1,\"«a,b\",\"x\"\"y\",Ok\r\n"), std::string::npos)
        << csv;
}

// ADIF's CALL is the station in capitals without blanks (the archive's
// '_' or a blank), folded to ASCII; the call sign as stored goes with it,
// in our own field, when it is not that, and in ADX the exact text of one
// that is not ASCII.
TEST(ScritturaLog, NominativoInMaiuscoleSenzaBlank) {
    struct caso {
        std::string_view stored, call, nostro; // nostro: empty when not written
    };
    const caso casi[] = {
        {"1at_123", "1AT123", "1at 123"},
        {"AB_12", "AB12", "AB 12"},
        {"lupo_1_bis", "LUPO1BIS", "lupo 1 bis"},
        {"1at 123", "1AT123", "1at 123"}, // a blank where a hand edit put one
        {"ik1abc", "IK1ABC", "ik1abc"},
        {"IZ0ABCDEFGHIJ", "IZ0ABCDEFGHIJ", ""},
        {"26US100", "26US100", ""},
        {"K1/P", "K1/P", ""},
        {"J\x81rgen_1", "JURGEN1", "Jurgen 1"},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(std::string(c.stored));
        exchange::nominativo_adif b;
        bool come_registrato = false;
        EXPECT_EQ(exchange::nominativo_per_adif(c.stored, b, come_registrato), c.call);
        EXPECT_EQ(come_registrato, c.nostro.empty());
        // The station the duplicate check sees, when the call sign is ASCII.
        if (exchange::solo_ascii(c.stored)) {
            EXPECT_EQ(archive::chiave_nominativo(c.stored), c.call);
        }
        const std::string r = archive::costruisci_record("05/03/1998", "14:07", "27155", "USB",
                                                         archive::campo_di_testo(c.stored, 13),
                                                         archive::campo_di_testo("", 12), archive::campo_di_testo("", 13), "--");
        archive::qso_letto q;
        ASSERT_TRUE(archive::leggi_record(r, q));
        for (const auto forma : {exchange::formato_export::adi, exchange::formato_export::adx, exchange::formato_export::csv}) {
            exchange::forma_log f(forma, "PKT");
            exchange::testo_log t;
            f.qso(t, q, 1, "Italia");
            const std::string testo(t.vista());
            std::string atteso, nostro;
            switch (forma) {
            case exchange::formato_export::adi:
                atteso = "<CALL:" + std::to_string(c.call.size()) + ">" + std::string(c.call) + " ";
                if (!c.nostro.empty())
                    nostro = "<APP_QUIVO_CALL:" + std::to_string(c.nostro.size()) + ">" + std::string(c.nostro) + " ";
                break;
            case exchange::formato_export::adx:
                atteso = "<CALL>" + std::string(c.call) + "</CALL>";
                if (!c.nostro.empty())
                    nostro = "<APP PROGRAMID=\"QUIVO\" FIELDNAME=\"CALL\" TYPE=\"S\">" + std::string(c.nostro) + "</APP>";
                break;
            case exchange::formato_export::csv: atteso = ",USB," + std::string(c.call) + ","; break;
            }
            EXPECT_NE(testo.find(atteso + nostro), std::string::npos) << testo;
            EXPECT_EQ(testo.find("QUIVO_CALL") != std::string::npos || testo.find("\"CALL\"") != std::string::npos,
                      !nostro.empty())
                << testo;
            EXPECT_EQ(testo.find("CALL_INTL") != std::string::npos, forma == exchange::formato_export::adx &&
                                                                         c.stored.find('\x81') != std::string::npos)
                << testo;
        }
    }
}

// Countries of many blocks of the log and of none, records that are not
// QSOs and dates ADIF lacks, a file of another case, one that ends at
// #FINE: the export's one pass writes the header, each QSO's text in the
// order of the files and the end, as the form makes them one by one, and
// says what it left out, record by record, in the same order.
TEST(ScritturaLog, UnaPassataComeQsoPerQso) {
    prova::cartella_temporanea dir;
    struct record_scritto {
        int paese;
        std::string file, testo;
        long riga;
        int tipo; // 0 a QSO, 1 no QSO, 2 a date before ADIF's
    };
    std::vector<record_scritto> tutti;
    const auto file_di = [&](int paese, const std::string& file, int n, int primo) {
        std::string s;
        for (int i = primo; i < primo + n; ++i) {
            std::string r;
            int tipo = 0;
            if (i % 97 == 0) {
                r = "rotto_" + std::to_string(i);
                tipo = 1;
            } else {
                char data[16];
                std::snprintf(data, sizeof data, "%02d/%02d/%04d", 1 + i % 28, 1 + i % 12, i % 89 == 0 ? 1925 : 1990 + i % 30);
                tipo = i % 89 == 0 ? 2 : 0;
                r = archive::costruisci_record(data, "12:00", std::to_string(26965 + i % 400), archive::codice_modo(i % 6),
                                               archive::campo_di_testo("IZ" + std::to_string(i), 13),
                                               archive::campo_di_testo(i % 3 ? "Nome_\x85" : "", 12),
                                               archive::campo_di_testo(i % 5 ? "Qth,\"<&>" : "", 13),
                                               archive::codice_qsl(i % 3));
            }
            s += r + "\r\n";
            tutti.push_back({paese, file, r, i - primo + 1, tipo});
        }
        return s;
    };
    prova::scrivi_file("1.cnt", file_di(1, "1.cnt", 2600, 0));
    prova::scrivi_file("3.CNT", file_di(3, "3.cnt", 5, 3000));
    prova::scrivi_file("4.cnt", file_di(4, "4.cnt", 40, 4000) + "#FINE\r\n" + "rotto_oltre_la_fine\r\n");
    prova::scrivi_file("5.cnt", "");
    prova::scrivi_file("6.cnt", file_di(6, "6.cnt", 1500, 6000));
    const std::vector<std::string> nomi = {"Italia", "Assente", "Citt\x85", "Fine", "Vuoto", "Stati_\"Uniti\""};

    for (const auto forma : {exchange::formato_export::adi, exchange::formato_export::adx, exchange::formato_export::csv}) {
        SCOPED_TRACE(static_cast<int>(forma));
        const int fd = ::open("log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        exchange::scrittore_log w(fd, forma, "PKT");
        w.inizio("20240101 000000");
        std::vector<std::string> avvisi;
        const exchange::conti_export conti =
            exchange::esporta_paesi(w, nomi, 1, 6, [&](const std::string& a) { avvisi.push_back(a); });
        w.fine();
        ::close(fd);
        ASSERT_EQ(w.errore(), 0);

        const bool adif = forma != exchange::formato_export::csv;
        exchange::forma_log f(forma, "PKT");
        exchange::testo_log atteso;
        f.inizio(atteso, "20240101 000000");
        std::vector<std::string> avvisi_attesi;
        long esportati = 0;
        for (const record_scritto& r : tutti) {
            archive::qso_letto q;
            if (r.tipo == 0 || (r.tipo == 2 && !adif)) {
                ASSERT_TRUE(archive::leggi_record(r.testo, q)) << r.testo;
                f.qso(atteso, q, r.paese, nomi[static_cast<std::size_t>(r.paese - 1)]);
                ++esportati;
                continue;
            }
            avvisi_attesi.push_back(r.file + ", record " + std::to_string(r.riga) +
                                    (r.tipo == 1 ? ": non è un QSO valido, non esportato"
                                                 : ": la data non esiste in ADIF (prima del 1930 o 29 febbraio di un "
                                                   "anno non bisestile), non esportato"));
        }
        f.fine(atteso);
        const std::string log = prova::leggi_file("log");
        EXPECT_TRUE(log == atteso.vista()) << log.size() << " bytes, " << atteso.size() << " expected";
        EXPECT_EQ(avvisi, avvisi_attesi);
        EXPECT_EQ(conti.esportati, esportati);
        EXPECT_EQ(conti.scartati, static_cast<long>(avvisi_attesi.size()));
        EXPECT_EQ(conti.paesi, 4);
        EXPECT_EQ(conti.errore_lettura, 0);
    }
}

} // namespace

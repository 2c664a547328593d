#include "exchange/log_writer.hpp"

#include "archive/qso_record.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One QSO written in `forma` to a file, and the file's text.
std::string scritto(scambio::formato_export forma, std::string_view nome, std::string_view qth) {
    prova::cartella_temporanea dir;
    const std::string r = qso::costruisci_record("05/03/1998", "14:07", "27155", "DIG", qso::campo_di_testo("AB_1", 13),
                                                 qso::campo_di_testo(nome, 12), qso::campo_di_testo(qth, 13), "Ok");
    scambio::qso_letto q;
    EXPECT_TRUE(scambio::leggi_record(r, q));
    const int fd = ::open("log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    scambio::scrittore_log w(fd, forma, "PKT");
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
    const std::string adx = scritto(scambio::formato_export::adx, "\xAE" "a&b", "x\"y\xAF");
    EXPECT_NE(adx.find("<NAME>&lt;a&amp;b</NAME><NAME_INTL>«a&amp;b</NAME_INTL>"), std::string::npos) << adx;
    EXPECT_NE(adx.find("<QTH>x&quot;y&gt;</QTH><QTH_INTL>x&quot;y»</QTH_INTL>"), std::string::npos) << adx;
    EXPECT_NE(adx.find("<COUNTRY>Citta &lt;&amp;&gt;</COUNTRY><COUNTRY_INTL>Città &lt;&amp;&gt;</COUNTRY_INTL>"),
              std::string::npos)
        << adx;
    const std::string adi = scritto(scambio::formato_export::adi, "\xAE" "a&b", "x\"y\xAF");
    EXPECT_NE(adi.find("<NAME:4><a&b <QTH:4>x\"y> "), std::string::npos) << adi;
    EXPECT_NE(adi.find("<MODE:3>PKT <APP_QUIVO_MODE:3>DIG <CALL:4>AB 1 "), std::string::npos) << adi;
    const std::string csv = scritto(scambio::formato_export::csv, "\xAE" "a,b", "x\"y");
    EXPECT_NE(csv.find("\r\n7,Città <&>,1998-03-05,14:07,27155,DIG,AB 1,\"«a,b\",\"x\"\"y\",Ok\r\n"), std::string::npos)
        << csv;
}

} // namespace

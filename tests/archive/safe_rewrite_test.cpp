#include "archive/safe_rewrite.hpp"

#include "archive/write_error.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

using prova::esiste;
using prova::leggi_file;
using prova::scrivi_file;

TEST(RiscritturaSicura, ScriveUnTokenARigaEFineSenzaACapo) {
    prova::cartella_temporanea dir;
    scrivi_file("1.cnt", "vecchio\r\n#FINE");
    const int e = archivio::riscrivi_file("1.cnt", "qso.tmp", [](archivio::scrittore_archivio& s) {
        s.token("uno");
        s.token("due");
    });
    EXPECT_EQ(e, 0);
    EXPECT_EQ(leggi_file("1.cnt"), "uno\r\ndue\r\n#FINE");
    EXPECT_FALSE(esiste("qso.tmp"));
}

TEST(RiscritturaSicura, CreaUnFileCheNonEsiste) {
    prova::cartella_temporanea dir;
    EXPECT_EQ(archivio::riscrivi_file("7.cnt", "$$$$$$$$.tmp",
                                      [](archivio::scrittore_archivio& s) { s.token("q"); }),
              0);
    EXPECT_EQ(leggi_file("7.cnt"), "q\r\n#FINE");
}

TEST(RiscritturaSicura, UnFileGrandeArrivaIntero) {
    prova::cartella_temporanea dir;
    const std::string rec(73, 'r');
    ASSERT_EQ(archivio::riscrivi_file("2.cnt", "qso.tmp", [&](archivio::scrittore_archivio& s) {
                  for (int i = 0; i < 20000; ++i) s.token(rec);
              }),
              0);
    EXPECT_EQ(std::filesystem::file_size("2.cnt"), 20000u * 75u + 5u);
}

TEST(RiscritturaSicura, TemporaneoNonCreabileLasciaIlVecchioIntatto) {
    prova::cartella_temporanea dir;
    const std::string vecchio = "abc\r\n#FINE";
    scrivi_file("country.lst", vecchio);
    // A directory under the temporary name: the copy can't be created.
    std::filesystem::create_directory("country.tmp");
    bool chiamato = false;
    const int e = archivio::riscrivi_file("country.lst", "country.tmp",
                                          [&](archivio::scrittore_archivio&) { chiamato = true; });
    EXPECT_EQ(e, EISDIR);
    EXPECT_FALSE(chiamato);
    EXPECT_EQ(leggi_file("country.lst"), vecchio);
}

TEST(RiscritturaSicura, RinominaFallitaToglieIlTemporaneoELasciaIlVecchio) {
    prova::cartella_temporanea dir;
    // The target is a non-empty directory: rename over it fails.
    std::filesystem::create_directory("3.cnt");
    scrivi_file("3.cnt/dentro", "x");
    const int e = archivio::riscrivi_file("3.cnt", "########.tmp",
                                          [](archivio::scrittore_archivio& s) { s.token("q"); });
    EXPECT_NE(e, 0);
    EXPECT_FALSE(esiste("########.tmp"));
    EXPECT_EQ(leggi_file("3.cnt/dentro"), "x");
}

TEST(RiscritturaSicura, UnaCopiaAnnullataLasciaIlVecchioENessunTemporaneo) {
    prova::cartella_temporanea dir;
    const std::string vecchio = "a\r\nb\r\n#FINE";
    scrivi_file("5.cnt", vecchio);
    const int e = archivio::riscrivi_file("5.cnt", "########.tmp", [](archivio::scrittore_archivio& s) {
        s.token("a");
        s.annulla(EIO);  // the old file could not be read to its end
        s.token("nuovo");
    });
    EXPECT_EQ(e, EIO);
    EXPECT_EQ(leggi_file("5.cnt"), vecchio);
    EXPECT_FALSE(esiste("########.tmp"));
}

TEST(MessaggioErrore, OgniCausaInPocheParoleItaliane) {
    for (int e : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM, EIO, EMFILE, ENOENT, EISDIR, ENOTDIR,
                  EBUSY, EFBIG, ENOMEM, EXDEV}) {
        const std::string m = archivio::messaggio_errore(e, "country.lst");
        // The message has the width of the screen's message rows.
        EXPECT_LE(m.size(), 76u) << m;
        EXPECT_TRUE(m.starts_with("Errore: ")) << m;
    }
    EXPECT_EQ(archivio::causa_errore(EISDIR), "\x8A una cartella");
    EXPECT_EQ(archivio::causa_errore(EXDEV), "errore di sistema " + std::to_string(EXDEV));
}

TEST(RiscritturaSicura, DiscoPienoSegnalato) {
    prova::cartella_temporanea dir;
    if (!esiste("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // /dev/full refuses every write with ENOSPC; a symlink makes it the copy.
    std::filesystem::create_symlink("/dev/full", "$$$$$$$$.tmp");
    scrivi_file("4.cnt", "a\r\n#FINE");
    const int e = archivio::riscrivi_file("4.cnt", "$$$$$$$$.tmp",
                                          [](archivio::scrittore_archivio& s) { s.token("b"); });
    EXPECT_EQ(e, ENOSPC);
    EXPECT_EQ(leggi_file("4.cnt"), "a\r\n#FINE");
    EXPECT_EQ(archivio::messaggio_errore(e, "4.cnt"),
              "Errore: disco pieno, il file 4.cnt non \x8A stato modificato");
}

} // namespace

/*
 * Checks that riscrivi_file replaces an archive file completely or leaves it as it was. The
 * callback writes tokens to a temporary file that then takes the target's name; the tests make
 * this fail at creating the copy, in the callback and at the rename, and look each time at the
 * return code, the old content and the temporary. Another test covers the Italian wording of error
 * codes, and the last one plants links, a FIFO and a stale copy under the temporary names.
 */
#include "archive/safe_rewrite.hpp"

#include "archive/write_error.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using prova::esiste;
using prova::leggi_file;
using prova::scrivi_file;

TEST(RiscritturaSicura, ScriveUnTokenARigaEFineSenzaACapo) {
    prova::cartella_temporanea dir;
    scrivi_file("1.cnt", "vecchio\r\n#FINE");
    const int e = archive::riscrivi_file("1.cnt", "qso.tmp", [](archive::scrittore_archivio& s) {
        s.token("uno");
        s.token("due");
    });
    EXPECT_EQ(e, 0);
    // Compared byte for byte: CR LF after each token and nothing after #FINE.
    EXPECT_EQ(leggi_file("1.cnt"), "uno\r\ndue\r\n#FINE");
    EXPECT_FALSE(esiste("qso.tmp"));
}

TEST(RiscritturaSicura, CreaUnFileCheNonEsiste) {
    prova::cartella_temporanea dir;
    EXPECT_EQ(archive::riscrivi_file("7.cnt", "$$$$$$$$.tmp",
                                      [](archive::scrittore_archivio& s) { s.token("q"); }),
              0);
    EXPECT_EQ(leggi_file("7.cnt"), "q\r\n#FINE");
}

TEST(RiscritturaSicura, UnFileGrandeArrivaIntero) {
    prova::cartella_temporanea dir;
    const std::string rec(73, 'r');
    ASSERT_EQ(archive::riscrivi_file("2.cnt", "qso.tmp", [&](archive::scrittore_archivio& s) {
                  for (int i = 0; i < 20000; ++i) s.token(rec);
              }),
              0);
    // Each 73-character record takes 75 bytes with CR LF, and #FINE adds 5: 1,500,005 in all. A
    // lost or doubled block would change the size.
    EXPECT_EQ(std::filesystem::file_size("2.cnt"), 20000u * 75u + 5u);
}

TEST(RiscritturaSicura, TemporaneoNonCreabileLasciaIlVecchioIntatto) {
    prova::cartella_temporanea dir;
    const std::string vecchio = "abc\r\n#FINE";
    scrivi_file("country.lst", vecchio);
    // A directory under the temporary name: the copy can't be created.
    std::filesystem::create_directory("country.tmp");
    // Shows that the callback is not run when there is no file to write to.
    bool chiamato = false;
    const int e = archive::riscrivi_file("country.lst", "country.tmp",
                                          [&](archive::scrittore_archivio&) { chiamato = true; });
    EXPECT_EQ(e, EISDIR);
    EXPECT_FALSE(chiamato);
    EXPECT_EQ(leggi_file("country.lst"), vecchio);
}

TEST(RiscritturaSicura, RinominaFallitaToglieIlTemporaneoELasciaIlVecchio) {
    prova::cartella_temporanea dir;
    // The target is a non-empty directory: rename over it fails.
    std::filesystem::create_directory("3.cnt");
    // The file inside keeps the directory from being empty, and reading it at the end proves that
    // the target was left alone.
    scrivi_file("3.cnt/dentro", "x");
    const int e = archive::riscrivi_file("3.cnt", "########.tmp",
                                          [](archive::scrittore_archivio& s) { s.token("q"); });
    // Only the failure is asserted, not which errno the rename gives.
    EXPECT_NE(e, 0);
    EXPECT_FALSE(esiste("########.tmp"));
    EXPECT_EQ(leggi_file("3.cnt/dentro"), "x");
}

TEST(RiscritturaSicura, UnaCopiaAnnullataLasciaIlVecchioENessunTemporaneo) {
    prova::cartella_temporanea dir;
    const std::string vecchio = "a\r\nb\r\n#FINE";
    scrivi_file("5.cnt", vecchio);
    const int e = archive::riscrivi_file("5.cnt", "########.tmp", [](archive::scrittore_archivio& s) {
        s.token("a");
        // After annulla the callback still runs on, so the later token must not revive the copy.
        // The code passed here is what riscrivi_file returns.
        s.annulla(EIO);  // the old file could not be read to its end
        s.token("nuovo");
    });
    EXPECT_EQ(e, EIO);
    EXPECT_EQ(leggi_file("5.cnt"), vecchio);
    EXPECT_FALSE(esiste("########.tmp"));
}

TEST(MessaggioErrore, OgniCausaInPocheParoleItaliane) {
    // Every errno that an open, read, write, fsync, close, rename, unlink,
    // stat or lock of an archive file can give.
    for (int e : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM, EIO, EMFILE, ENFILE, ENOENT, ENAMETOOLONG,
                  EISDIR, ENOTDIR, ENODEV, EBUSY, ETXTBSY, EFBIG, EOVERFLOW, ENOMEM, ENOBUFS, ELOOP,
                  EEXIST, ENOTEMPTY, EMLINK, EXDEV, EAGAIN, EINTR, EINVAL, EBADF, EFAULT, EPIPE,
                  ENOTCONN, ENXIO, ENOMEDIUM, ESTALE, ETIMEDOUT, ENOLCK, EDEADLK, EOPNOTSUPP, ENOSYS,
                  EUCLEAN, ESPIPE, ECANCELED}) {
        const std::string causa = archive::causa_errore(e);
        // That text is the fallback for unknown codes, so each errno in the list must have wording
        // of its own.
        EXPECT_FALSE(causa.starts_with("errore di sistema")) << e;
        // Both messages have the width of the screen's message rows.
        for (const std::string& m : {archive::messaggio_errore(e, "1234.cnt"),
                                     archive::messaggio_lettura(e, "1234.cnt")}) {
            // 1234.cnt stands for a long file name, so the limit is tested with the longest cause
            // and the name together.
            EXPECT_LE(m.size(), 76u) << m;
            EXPECT_TRUE(m.starts_with("Errore: " + causa + ", ")) << m;
        }
    }
    // The space after \x8A also ends the escape, which would otherwise take in any hex digit that
    // followed.
    EXPECT_EQ(archive::causa_errore(EISDIR), "\x8A una cartella");
    EXPECT_EQ(archive::causa_errore(ELOOP), "collegamento simbolico");
    EXPECT_EQ(archive::messaggio_errore(ENOSPC, "4.cnt"),
              "Errore: disco pieno, il file 4.cnt non \x8A stato modificato");
    EXPECT_EQ(archive::messaggio_lettura(EIO, "4.cnt"),
              "Errore: errore di I/O sul disco, impossibile leggere il file 4.cnt");
    // 4000 is no errno, so the fallback must show the number itself.
    EXPECT_EQ(archive::causa_errore(4000), "errore di sistema 4000");
}

// Whatever was planted under a temporary name (a FIFO that would block the
// open, links to a file outside the archive, to /dev/full, to nowhere, a
// stale copy) goes, and the copy is a new file of its own.
TEST(RiscritturaSicura, QuelloCheStaSottoIlNomeTemporaneoVaViaENonVieneSeguito) {
    prova::cartella_temporanea dir;
    alarm(20); // a blocked open ends the test instead of hanging it
    const auto fuori = dir.percorso() / "fuori";
    std::filesystem::create_directory(fuori);
    // Each entry puts one kind of obstacle under the name it is given. An ASSERT inside a lambda
    // leaves only that lambda, not the whole test.
    const std::vector<std::function<void(const char*)>> piantati = {
        [](const char* n) { ASSERT_EQ(mkfifo(n, 0600), 0); },
        [&](const char* n) { std::filesystem::create_symlink(fuori / "altrui", n); },
        [](const char* n) { std::filesystem::create_symlink("/dev/full", n); },
        [](const char* n) { std::filesystem::create_symlink("non_c_e", n); },
        [](const char* n) { scrivi_file(n, "vecchia copia"); },
    };
    // Four temporary names with five obstacles each make 20 rounds, and the trace below names the
    // round that fails.
    for (const char* temporaneo : {"qso.tmp", "$$$$$$$$.tmp", "########.tmp", "country.tmp"}) {
        for (std::size_t i = 0; i < piantati.size(); ++i) {
            SCOPED_TRACE(std::string(temporaneo) + " case " + std::to_string(i));
            // Both files are written anew each round, so damage seen below comes from that round
            // alone.
            scrivi_file(fuori / "altrui", "di un altro");
            scrivi_file("4.cnt", "a\r\n#FINE");
            piantati[i](temporaneo);
            const int e = archive::riscrivi_file("4.cnt", temporaneo,
                                                  [](archive::scrittore_archivio& s) { s.token("b"); });
            EXPECT_EQ(e, 0);
            EXPECT_EQ(leggi_file("4.cnt"), "b\r\n#FINE");
            // symlink_status does not follow links, so a planted link renamed over 4.cnt would be
            // seen as a link even if it led to a regular file.
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("4.cnt")));
            EXPECT_EQ(leggi_file(fuori / "altrui"), "di un altro");
            // A plain exists follows links and would report a dangling one as absent; this form
            // finds the link itself.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporaneo)));
        }
    }
    // Cancels the timer, which would otherwise end the process during a later test.
    alarm(0);
}

} // namespace

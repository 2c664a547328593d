/*
 * Checks how archive file names are matched to names on disk that differ only in case. Two table
 * tests cover the single best name from nome_sul_disco and the full list from ogni_caso; the other
 * two follow a file as it appears, is renamed and goes, and check that rewriting and removing act
 * on the name found. Names are passed relative, so the tests depend on cartella_temporanea making
 * its directory the current one.
 */
#include "archive/archive_names.hpp"
#include "archive/country_list.hpp"
#include "archive/safe_rewrite.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(NomiDelleCartelle, IlFileSiTrovaInQualunqueCaso) {
    struct caso {
        std::vector<std::string> su_disco;
        std::string cercato, trovato;
    };
    // Each row gives the files on disk, the name asked for and the name expected. Without a match
    // the asked name comes back unchanged, as with 3.cnt in an empty directory. The directory part
    // must match exactly, so SUB is not taken for sub.
    const std::vector<caso> casi = {
        {{"country.lst"}, "country.lst", "country.lst"},
        {{"COUNTRY.LST"}, "country.lst", "COUNTRY.LST"},
        {{"Country.Lst"}, "country.lst", "Country.Lst"},
        {{"12.CNT", "1.CNT", "120.CNT"}, "12.cnt", "12.CNT"},
        // The program's own name first; of two others, the first in byte order.
        {{"12.CNT", "12.cnt"}, "12.cnt", "12.cnt"},
        {{"12.cnt_", "12.Cnt", "12.CNT"}, "12.cnt", "12.CNT"},
        // Nothing else is taken for it.
        {{"COUNTRY.LS", "COUNTRY.LSTX", "COUNTRY_LST"}, "country.lst", "country.lst"},
        {{}, "3.cnt", "3.cnt"},
        // Only the file's own name, in the directory named.
        {{"sub/COUNTRY.LST"}, "sub/country.lst", "sub/COUNTRY.LST"},
        {{"SUB/country.lst"}, "sub/country.lst", "sub/country.lst"},
    };
    for (const auto& c : casi) {
        // A new directory for each row keeps one row's files from matching in the next.
        prova::cartella_temporanea dir;
        for (const auto& nome : c.su_disco) {
            // Names such as sub/COUNTRY.LST need their directory made first; for plain names it is
            // already there.
            std::filesystem::create_directories((dir.percorso() / nome).parent_path());
            prova::scrivi_file(dir.percorso() / nome, "#FINE");
        }
        EXPECT_EQ(archive::nome_sul_disco(c.cercato), c.trovato) << c.cercato << " among " << c.su_disco.size();
    }
}

// Every name that is the file's but for case, the program's own first.
TEST(NomiDelleCartelle, OgniCasoDelNome) {
    struct caso {
        std::vector<std::string> su_disco;
        std::string cercato;
        std::vector<std::string> trovati;
    };
    // The asked name leads if it exists and the others follow in byte order, where capitals sort
    // before small letters: 1.CNT, 1.Cnt, 1.cNt. Unlike nome_sul_disco, no match gives an empty
    // list, not the asked name.
    const std::vector<caso> casi = {
        {{}, "1.cnt", {}},
        {{"1.cnt"}, "1.cnt", {"1.cnt"}},
        {{"1.CNT"}, "1.cnt", {"1.CNT"}},
        {{"1.Cnt", "1.CNT", "1.cnt", "1.cNt"}, "1.cnt", {"1.cnt", "1.CNT", "1.Cnt", "1.cNt"}},
        // Nothing else is taken for it.
        {{"1.cnt_", "11.CNT", "1.CN", "10.cnt"}, "1.cnt", {}},
        // Asked in upper case, the lower-case one is found too.
        {{"1.cnt", "1.CNT"}, "1.CNT", {"1.CNT", "1.cnt"}},
        {{"sub/1.CNT", "sub/1.cnt", "1.Cnt"}, "sub/1.cnt", {"sub/1.cnt", "sub/1.CNT"}},
    };
    for (const auto& c : casi) {
        prova::cartella_temporanea dir;
        for (const auto& nome : c.su_disco) {
            std::filesystem::create_directories((dir.percorso() / nome).parent_path());
            prova::scrivi_file(dir.percorso() / nome, "#FINE");
        }
        EXPECT_EQ(archive::ogni_caso(c.cercato), c.trovati) << c.cercato << " among " << c.su_disco.size();
    }
}

// The same name is asked for after each change on disk, so an answer remembered from an earlier
// call would fail here.
TEST(NomiDelleCartelle, UnFileArrivatoDopoSiTrovaAncora) {
    prova::cartella_temporanea dir;
    prova::scrivi_file("COUNTRY.LST", prova::lista_di(3));
    EXPECT_EQ(archive::nome_sul_disco("1.cnt"), "1.cnt");
    prova::scrivi_file("1.CNT", "#FINE");
    EXPECT_EQ(archive::nome_sul_disco("1.cnt"), "1.CNT");
    std::filesystem::rename("1.CNT", "1.Cnt");
    EXPECT_EQ(archive::nome_sul_disco("1.cnt"), "1.Cnt");
    std::filesystem::remove("1.Cnt");
    EXPECT_EQ(archive::nome_sul_disco("1.cnt"), "1.cnt");
}

TEST(NomiDelleCartelle, LaRiscritturaELaRimozioneTengonoIlNomeSulDisco) {
    prova::cartella_temporanea dir;
    prova::scrivi_file("4.CNT", prova::file_archivio({"vecchio"}));
    ASSERT_EQ(archive::riscrivi_file("4.cnt", "$$$$$$$$.tmp", [](archive::scrittore_archivio& w) { w.token("nuovo"); }), 0);
    // The new content must be under 4.CNT with no 4.cnt beside it; otherwise the old and new
    // records would live on in two files.
    EXPECT_EQ(prova::leggi_file("4.CNT"), prova::file_archivio({"nuovo"}));
    EXPECT_FALSE(prova::esiste("4.cnt"));
    // The lower-case name still reaches the file: its one record does not end in Ok, so the state
    // is 1, where a file not found would give 0.
    EXPECT_EQ(archive::stato_del_file("4.cnt"), 1);
    ASSERT_EQ(archive::rimuovi_file("4.cnt"), 0);
    EXPECT_FALSE(prova::esiste("4.CNT"));
    // The wipe's removal too.
    prova::scrivi_file("6.Cnt", prova::file_archivio({"x"}));
    ASSERT_EQ(archive::rimuovi_se_leggibile("6.cnt"), 0);
    EXPECT_FALSE(prova::esiste("6.Cnt"));
    // A file that is new takes the program's own name.
    ASSERT_EQ(archive::riscrivi_file("5.cnt", "$$$$$$$$.tmp", [](archive::scrittore_archivio& w) { w.token("x"); }), 0);
    // With no variant on disk to keep, the name is created as asked.
    EXPECT_TRUE(prova::esiste("5.cnt"));
}

} // namespace

// What a crash may leave at a temporary name: the next change simply
// overwrites it, or, when it can't, leaves the old file alone.
#include "archive/safe_rewrite.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class CopiaRimasta : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;

    int aggiungi() {
        return archive::riscrivi_file("2.cnt", "$$$$$$$$.tmp",
                                       [](archive::scrittore_archivio& s) { s.token("uno"); s.token("due"); });
    }
};

TEST_F(CopiaRimasta, UnaCopiaInterrottaESovrascritta) {
    prova::scrivi_file("2.cnt", prova::file_archivio({"uno"}));
    prova::scrivi_file("$$$$$$$$.tmp", std::string(100000, 'x') + "#FINE");
    ASSERT_EQ(aggiungi(), 0);
    EXPECT_EQ(prova::leggi_file("2.cnt"), prova::file_archivio({"uno", "due"}));
    EXPECT_FALSE(prova::esiste("$$$$$$$$.tmp"));
}

TEST_F(CopiaRimasta, UnaCartellaAlPostoDellaCopiaFermaIlCambiamento) {
    prova::scrivi_file("2.cnt", prova::file_archivio({"uno"}));
    fs::create_directory("$$$$$$$$.tmp");
    EXPECT_NE(aggiungi(), 0);
    EXPECT_EQ(prova::leggi_file("2.cnt"), prova::file_archivio({"uno"}));
}

} // namespace

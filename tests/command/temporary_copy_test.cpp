// The temporary copy on real files: it takes its name in one step, in
// place of the old file or only where nothing has the name, and a copy
// that gets no name leaves nothing behind.
#include "command/temporary_copy.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using prova::leggi_file;
using prova::scrivi_file;
using voci = std::map<std::string, std::string>;

voci di(const fs::path& d) {
    voci v;
    for (const auto& e : fs::directory_iterator(d)) v[e.path().filename().string()] = leggi_file(e.path());
    return v;
}

void scrivi(const command::copia_temporanea& c, const std::string& testo) {
    ASSERT_EQ(::write(c.fd(), testo.data(), testo.size()), static_cast<ssize_t>(testo.size()));
}

TEST(CopiaTemporanea, SostituisceIlVecchioSoloAlNome) {
    prova::cartella_temporanea dir;
    scrivi_file("x", "vecchio");
    ::chmod("x", 0640);
    struct stat vecchio;
    ASSERT_EQ(::stat("x", &vecchio), 0);
    {
        command::copia_temporanea c;
        ASSERT_EQ(c.apri(".", "x", 0666), 0);
        c.come(vecchio);
        scrivi(c, "nuovo");
        ASSERT_EQ(c.scarica(), 0);
        EXPECT_EQ(leggi_file("x"), "vecchio");
        ASSERT_EQ(c.sostituisci("x"), 0);
        EXPECT_EQ(c.fd(), -1);
    }
    EXPECT_EQ(di("."), (voci{{"x", "nuovo"}}));
    struct stat nuovo;
    ASSERT_EQ(::stat("x", &nuovo), 0);
    EXPECT_EQ(nuovo.st_mode & 07777, 0640u);
    EXPECT_NE(nuovo.st_ino, vecchio.st_ino);
}

// Given up, or a name it can't take: the old file as it was, nothing else.
TEST(CopiaTemporanea, SenzaNomeNonLasciaNulla) {
    prova::cartella_temporanea dir;
    scrivi_file("x", "vecchio");
    {
        command::copia_temporanea c;
        ASSERT_EQ(c.apri(".", "x", 0666), 0);
        scrivi(c, "nuovo");
    }
    EXPECT_EQ(di("."), (voci{{"x", "vecchio"}}));
    {
        command::copia_temporanea c;
        ASSERT_EQ(c.apri(".", "x", 0666), 0);
        scrivi(c, "nuovo");
        EXPECT_EQ(c.sostituisci("manca/x"), ENOENT);
        EXPECT_EQ(c.fd(), -1);
    }
    EXPECT_EQ(di("."), (voci{{"x", "vecchio"}}));
    // A folder that can't be written holds no copy.
    fs::create_directory("chiusa");
    ::chmod("chiusa", 0500);
    command::copia_temporanea c;
    if (::access("chiusa", W_OK) != 0) {
        EXPECT_EQ(c.apri("chiusa", "x", 0666), EACCES);
    }
    ::chmod("chiusa", 0700);
    EXPECT_TRUE(di("chiusa").empty());
}

// A name already taken is never replaced: the copy waits for another.
TEST(CopiaTemporanea, PrendeSoloUnNomeLibero) {
    prova::cartella_temporanea dir;
    scrivi_file("a.pdf", "di un altro");
    {
        command::copia_temporanea c;
        ASSERT_EQ(c.apri(".", "a.pdf", 0600), 0);
        scrivi(c, "mio");
        ASSERT_EQ(c.scarica(), 0);
        EXPECT_EQ(c.prendi_se_libero("a.pdf"), EEXIST);
        EXPECT_EQ(c.prendi_se_libero("a-2.pdf"), 0);
    }
    EXPECT_EQ(di("."), (voci{{"a.pdf", "di un altro"}, {"a-2.pdf", "mio"}}));
    struct stat st;
    ASSERT_EQ(::stat("a-2.pdf", &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

} // namespace

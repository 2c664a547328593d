// ASCII case folding and numbers in digits: the one implementation every
// room uses, so a fault here shows in call signs, file names and options.
#include "platform/ascii.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only the 52 ASCII letters change; the accented letters of code page 437
// (0x80 and up) and every other byte stay as they are.
TEST(Ascii, SoloLeLettereAsciiCambianoCaso) {
    int cambiate = 0;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const char su = platform::maiuscola(c), giu = platform::minuscola(c);
        if (b >= 'a' && b <= 'z') {
            EXPECT_EQ(su, static_cast<char>(b - 32)) << b;
            EXPECT_EQ(giu, c) << b;
        } else if (b >= 'A' && b <= 'Z') {
            EXPECT_EQ(giu, static_cast<char>(b + 32)) << b;
            EXPECT_EQ(su, c) << b;
        } else {
            EXPECT_EQ(su, c) << b;
            EXPECT_EQ(giu, c) << b;
        }
        cambiate += (su != c) + (giu != c);
    }
    EXPECT_EQ(cambiate, 52);
    EXPECT_EQ(platform::in_maiuscolo("ik1abc/p \x85\x8A_1"), "IK1ABC/P \x85\x8A_1");
    EXPECT_EQ(platform::in_minuscolo("COUNTRY.LST \x8E\x90"), "country.lst \x8E\x90");
}

TEST(Ascii, UgualeSenzaCaso) {
    struct caso {
        std::string a, b;
        bool uguali;
    } casi[] = {
        {"country.lst", "COUNTRY.LST", true}, {"007.Cnt", "007.cNT", true}, {"", "", true},
        {"abc", "abcd", false},               {"a_b", "A B", false},        {"\x85", "\xB7", false}, // à, À
        {"@", "`", false},                    {"[", "{", false},
    };
    for (const caso& c : casi) EXPECT_EQ(platform::uguale_senza_caso(c.a, c.b), c.uguali) << c.a << " " << c.b;
}

TEST(Ascii, NumeroDiCifre) {
    struct caso {
        std::string testo;
        std::size_t al_massimo;
        long valore;
    } casi[] = {
        {"0", 6, 0},          {"007", 6, 7},        {"123456", 6, 123456}, {"1234567", 6, -1},
        {"", 6, -1},          {"+1", 6, -1},        {"-1", 6, -1},         {" 1", 6, -1},
        {"1 ", 6, -1},        {"12a", 6, -1},       {"1.5", 6, -1},        {"\xB3", 6, -1},
        {"999999999999999999", 18, 999999999999999999L},
    };
    for (const caso& c : casi) {
        EXPECT_EQ(platform::numero_di_cifre(c.testo, c.al_massimo), c.valore) << c.testo;
        EXPECT_EQ(platform::solo_cifre(c.testo), c.valore >= 0 || c.testo == "1234567") << c.testo;
    }
}

} // namespace

#include "console/line_editor.hpp"
#include "platform/conio.hpp"

#include "support/scripted_console.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LeggeRiga, Tabella) {
    struct caso {
        const char* tasti;
        int lunghezza, elim;
        std::string valore, schermo;
    };
    const caso casi[] = {
        {"ENTER", 12, 0, std::string(12, '_'), "            "},
        {"ENTER", 12, 1, "", "            "},
        {"SPACE _ # - A SPACE B ENTER", 12, 0, "A_B_________", "A B         "},
        {"A SPACE B ENTER", 12, 1, "A_B", "A B         "},
        {"abcdefghijklmnop ENTER", 13, 0, "abcdefghijklm", "abcdefghijklm"},
        {"AB BS BS BS C ENTER", 5, 1, "C", "C           "},
        {"F1 UP 1 DOWN ENTER", 5, 1, "1", "1           "},  // extended keys ignored, 'P' of DOWN too
        {"X è à ù é ì ò £ ° & TAB ENTER", 20, 1, "X\x8A\x85\x97\x82\x8D\x95\x9C\xF8",
         "X\x8A\x85\x97\x82\x8D\x95\x9C\xF8   "},
        {"9 ! \" $ % ' ( ) * + , - . / : ; < = > ? ENTER", 40, 1,
         "9!\"$%'()*+,-./:;<=>?", "9!\"$%'()*+,"},
    };
    for (const caso& k : casi) {
        prova::console_scriptata c;
        platform::gotoxy(10, 16);
        c.premi(k.tasti);
        EXPECT_EQ(console::legge_riga(k.lunghezza, k.elim), k.valore) << k.tasti;
        EXPECT_EQ(prova::testo(10, 16, static_cast<int>(k.schermo.size())), k.schermo) << k.tasti;
        EXPECT_FALSE(c.tasti_rimasti()) << k.tasti;
    }
}

} // namespace

#include "platform/conio.hpp"
#include "platform/cp437.hpp"

#include "support/scripted_console.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using platform::cp437;
using prova::cella;
using prova::testo;

TEST(Conio, ScritturaAvanzaEAColonna80VaACapo) {
    prova::console_scriptata c;
    platform::textcolor(platform::colore::giallo);
    platform::textbackground(platform::colore::blu);
    platform::gotoxy(79, 3);
    platform::cputs("abc");
    EXPECT_EQ(testo(79, 3, 2), "ab");
    EXPECT_EQ(testo(1, 4, 1), "c");
    EXPECT_EQ(platform::wherex(), 2);
    EXPECT_EQ(platform::wherey(), 4);
    EXPECT_EQ(cella(80, 3), (platform::cella{'b', 14, 1}));
}

TEST(Conio, ClrscrUsaIlColoreCorrenteEPortaIlCursoreInAlto) {
    prova::console_scriptata c;
    platform::textbackground(platform::colore::verde);
    platform::gotoxy(5, 5);
    platform::clrscr();
    EXPECT_EQ(cella(80, 25).sfondo, 2);
    EXPECT_EQ(platform::wherex(), 1);
    EXPECT_EQ(platform::wherey(), 1);
}

TEST(Conio, PosizioneFuoriSchermoIgnorata) {
    prova::console_scriptata c;
    platform::gotoxy(4, 4);
    platform::gotoxy(81, 1);
    platform::gotoxy(0, 3);
    platform::gotoxy(1, 26);
    EXPECT_EQ(platform::wherex(), 4);
    EXPECT_EQ(platform::wherey(), 4);
}

TEST(Conio, ACapoScendeSenzaTornareAllaPrimaColonnaEAllaFineScorre) {
    prova::console_scriptata c;
    platform::gotoxy(20, 17);
    platform::cprintf("x%d\n", 7);
    EXPECT_EQ(platform::wherex(), 22);
    EXPECT_EQ(platform::wherey(), 18);
    platform::gotoxy(1, 1);
    platform::cputs("primo");
    platform::gotoxy(80, 25);
    platform::cputs("z");  // the last cell: the screen scrolls up by one
    EXPECT_EQ(testo(80, 24, 1), "z");
    EXPECT_EQ(testo(1, 1, 5), "     ");
}

TEST(Conio, PutchScriveOgniByteComeGlifo) {
    prova::console_scriptata c;
    platform::putch('\a');
    platform::putch('\n');
    EXPECT_EQ(c.beep(), 0);
    EXPECT_EQ(testo(1, 1, 2), "\a\n");
    platform::cputs("\a");
    EXPECT_EQ(c.beep(), 1);
}

TEST(Conio, PauseEBeepSulleOreDellaConsole) {
    prova::console_scriptata c;
    platform::delay(1500);
    platform::sleep(4);
    platform::beep();
    EXPECT_EQ(c.tempo_ms(), 5500u);
    EXPECT_EQ(c.eventi(), (std::vector<prova::evento>{{prova::evento::pausa, 1500},
                                                        {prova::evento::pausa, 4000},
                                                        {prova::evento::suono, 0}}));
}

TEST(Conio, TastiEstesiArrivanoComeZeroEScanCode) {
    prova::console_scriptata c;
    c.premi("F1 P è ENTER 0x1b");
    std::vector<int> v;
    while (c.tasti_rimasti()) v.push_back(platform::getch());
    EXPECT_EQ(v, (std::vector<int>{0, 59, 'P', 138, 13, 27}));
}

// A screen's work beside the key wait: it runs as each wait starts and
// again each time no key came for the time it asked, and the keys still
// arrive as typed, an extended one whole.
std::vector<unsigned long long> turni;
std::vector<std::string> chi;
const prova::console_scriptata* console_dei_turni = nullptr;

unsigned turno_da_100() {
    turni.push_back(console_dei_turni->tempo_ms());
    chi.push_back("100");
    return 100;
}
unsigned turno_da_70() {
    chi.push_back("70");
    return 70;
}

// The console of the turns' tests, the turns' notes emptied.
struct console_dei_turni_vuota : prova::console_scriptata {
    console_dei_turni_vuota() {
        turni.clear();
        chi.clear();
        console_dei_turni = this;
    }
};

TEST(Conio, IlTurnoDellAttesaCorreAccantoAiTasti) {
    console_dei_turni_vuota c;
    ASSERT_TRUE(platform::aggiungi_turno(turno_da_100));
    c.premi("a WAIT250 F1 b");
    std::vector<int> v;
    while (c.tasti_rimasti()) v.push_back(platform::getch());
    EXPECT_EQ(v, (std::vector<int>{'a', 0, 59, 'b'}));
    EXPECT_EQ(turni, (std::vector<unsigned long long>{0, 0, 100, 200, 250, 250, 250}));
    // Taken back, the wait is the plain one again: a wait of the script
    // passes, and no turn runs.
    platform::togli_turno(turno_da_100);
    EXPECT_EQ(platform::turni_in_attesa(), 0u);
    c.premi("WAIT500 c");
    EXPECT_EQ(platform::getch(), 'c');
    EXPECT_EQ(turni.size(), 7u);
    EXPECT_EQ(c.tempo_ms(), 750u);
    EXPECT_TRUE(c.eventi().empty());
}

// Two turns (the radio's row and the cluster's connection): both run in
// the order they were added, the wait is the shorter of the two, a turn
// added twice runs once, and taking one off leaves the other running.
TEST(Conio, DueTurniCorronoInOrdineEAspettaIlPiuBreve) {
    console_dei_turni_vuota c;
    ASSERT_TRUE(platform::aggiungi_turno(turno_da_100));
    ASSERT_TRUE(platform::aggiungi_turno(turno_da_70));
    ASSERT_TRUE(platform::aggiungi_turno(turno_da_100));
    EXPECT_EQ(platform::turni_in_attesa(), 2u);
    c.premi("WAIT150 a");
    EXPECT_EQ(platform::getch(), 'a');
    EXPECT_EQ(turni, (std::vector<unsigned long long>{0, 70, 140, 150}));
    EXPECT_EQ(chi, (std::vector<std::string>{"100", "70", "100", "70", "100", "70", "100", "70"}));
    platform::togli_turno(turno_da_100);
    EXPECT_TRUE(platform::turno_presente(turno_da_70));
    EXPECT_FALSE(platform::turno_presente(turno_da_100));
    chi.clear();
    c.premi("WAIT100 b");
    EXPECT_EQ(platform::getch(), 'b');
    EXPECT_EQ(chi, (std::vector<std::string>{"70", "70", "70"}));
    platform::togli_turno(turno_da_70);
    EXPECT_EQ(platform::turni_in_attesa(), 0u);
}

TEST(Cp437, LetteraliConvertitiAlCompilare) {
    constexpr auto t = cp437("è à ù £ ° é ì ò");
    EXPECT_EQ(t.vista(), "\x8A \x85 \x97 \x9C \xF8 \x82 \x8D \x95");
    static_assert(cp437("abc").lunghezza == 3);
}

TEST(Cp437, OgniByteHaUnGlifoVisibileEUnico) {
    for (int b = 0; b < 256; ++b) {
        const char32_t g = platform::glifi[static_cast<std::size_t>(b)];
        EXPECT_TRUE(g >= 32 && g != 127) << "byte " << b << " is a control code";
    }
    EXPECT_EQ(platform::glifi[16], U'►');
    EXPECT_EQ(platform::glifi[17], U'◄');
    EXPECT_EQ(platform::glifi[24], U'↑');
    EXPECT_EQ(platform::glifi[25], U'↓');
    EXPECT_EQ(platform::glifi[127], U'⌂');
    for (int b = 128; b < 256; ++b)
        EXPECT_EQ(platform::byte_di(platform::glifi[static_cast<std::size_t>(b)]), b);
}

// The table against the system's own converter.
TEST(Cp437, ConcordaConIconv) {
    std::string tutti;
    for (int b = 32; b < 256; ++b)
        if (b != 127) tutti += static_cast<char>(b);
    prova::cartella_temporanea dir;
    prova::scrivi_file("cp437.txt", tutti);
    FILE* p = popen("iconv -f CP437 -t UTF-32LE cp437.txt", "r");
    ASSERT_NE(p, nullptr);
    std::u32string uscita;
    char32_t u;
    while (std::fread(&u, sizeof u, 1, p) == 1) uscita += u;
    const int stato = pclose(p);
    if (stato != 0) GTEST_SKIP() << "iconv not available";
    ASSERT_EQ(uscita.size(), tutti.size());
    for (std::size_t i = 0; i < tutti.size(); ++i) {
        const auto b = static_cast<unsigned char>(tutti[i]);
        EXPECT_EQ(static_cast<std::uint32_t>(platform::glifi[b]), static_cast<std::uint32_t>(uscita[i]))
            << "byte " << int(b);
    }
}

} // namespace

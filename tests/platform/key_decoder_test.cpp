#include "platform/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds the pieces one character at a time, as the terminal's read gives
// them, with a pause (the escape delay running out) after each piece.
std::vector<int> codici(const std::vector<std::u32string>& pezzi) {
    std::u32string attesa;
    std::vector<int> out;
    auto prendi = [&](bool scaduto) {
        while (!attesa.empty()) {
            const platform::tasto t = platform::decodifica(attesa, scaduto);
            if (t.consumati == 0) {
                EXPECT_FALSE(scaduto) << "a pause always settles the input";
                return;
            }
            EXPECT_LE(t.consumati, attesa.size());
            out.insert(out.end(), t.codici, t.codici + t.quanti);
            attesa.erase(0, t.consumati);
        }
    };
    for (const auto& p : pezzi) {
        for (char32_t c : p) {
            attesa += c;
            prendi(false);
        }
        prendi(true);
    }
    return out;
}

struct caso {
    std::vector<std::u32string> ingresso;
    std::vector<int> atteso;
};

void verifica(const std::vector<caso>& casi) {
    for (const caso& k : casi) {
        std::string nome;
        for (const auto& p : k.ingresso) {
            for (char32_t c : p) nome += c == 0x1B ? std::string("ESC") : c < 32 ? "^" + std::to_string(c) : c < 128 ? std::string(1, static_cast<char>(c)) : "U+" + std::to_string(c);
            nome += " | ";
        }
        EXPECT_EQ(codici(k.ingresso), k.atteso) << nome;
    }
}

TEST(Tastiera, TastiEstesiInOgniFormaDelTerminale) {
    verifica({
        {{U"\x1b[A"}, {0, 72}}, {{U"\x1bOA"}, {0, 72}},
        {{U"\x1b[B"}, {0, 80}}, {{U"\x1bOB"}, {0, 80}},
        {{U"\x1b[C"}, {0, 77}}, {{U"\x1b[D"}, {0, 75}},
        {{U"\x1b[H"}, {0, 71}}, {{U"\x1bOH"}, {0, 71}}, {{U"\x1b[1~"}, {0, 71}}, {{U"\x1b[7~"}, {0, 71}},
        {{U"\x1b[F"}, {0, 79}}, {{U"\x1bOF"}, {0, 79}}, {{U"\x1b[4~"}, {0, 79}}, {{U"\x1b[8~"}, {0, 79}},
        {{U"\x1b[2~"}, {0, 82}}, {{U"\x1b[3~"}, {0, 83}}, {{U"\x1b[5~"}, {0, 73}}, {{U"\x1b[6~"}, {0, 81}},
        {{U"\x1bOP"}, {0, 59}}, {{U"\x1b[11~"}, {0, 59}}, {{U"\x1b[[A"}, {0, 59}},
        {{U"\x1bOS"}, {0, 62}}, {{U"\x1b[14~"}, {0, 62}}, {{U"\x1b[[D"}, {0, 62}},
        {{U"\x1b[15~"}, {0, 63}}, {{U"\x1b[[E"}, {0, 63}}, {{U"\x1b[17~"}, {0, 64}},
        // A modifier written as 1 is no modifier.
        {{U"\x1b[1;1A"}, {0, 72}},
        // Several keys in one read.
        {{U"\x1b[A\x1b[6~\x1bOP"}, {0, 72, 0, 81, 0, 59}},
    });
}

TEST(Tastiera, IlTastierinoNumericoDaGliStessiCodiciDeiTastiPrincipali) {
    std::vector<caso> casi;
    for (char32_t c = U'p'; c <= U'y'; ++c)
        casi.push_back({{std::u32string(U"\x1bO") + c}, {'0' + static_cast<int>(c - U'p')}});
    casi.push_back({{U"\x1bOM"}, {13}});
    casi.push_back({{U"\x1bOk"}, {'+'}});
    casi.push_back({{U"\x1bOm"}, {'-'}});
    casi.push_back({{U"\x1bOj"}, {'*'}});
    casi.push_back({{U"\x1bOo"}, {'/'}});
    casi.push_back({{U"\x1bOn"}, {'.'}});
    // In numeric mode the keypad sends the characters themselves.
    casi.push_back({{U"15\r"}, {'1', '5', 13}});
    casi.push_back({{U"\x1bOq\x1bOu\x1bOM"}, {'1', '5', 13}});
    verifica(casi);
}

TEST(Tastiera, EscDaSoloResta27) {
    verifica({
        {{U"\x1b"}, {27}},
        {{U"\x1b", U"\x1b"}, {27, 27}},
        {{U"\x1b", U"s"}, {27, 's'}},
        {{U"\x1b", U"\x1b[A"}, {27, 0, 72}},
        // Each ESC is a key, also when the next one comes in the same read;
        // what follows the last one is read afresh.
        {{U"\x1b\x1b"}, {27, 27}}, {{U"\x1b\x1b\x1b"}, {27, 27, 27}}, {{U"\x1b\x1bx"}, {27, 0, 45}},
        // But ESC with a key's whole sequence after it is Alt with that
        // key (rxvt, the Linux console): one key, none of ours.
        {{U"\x1b\x1b[A"}, {}}, {{U"\x1b\x1bOP"}, {}}, {{U"\x1b\x1b[15~x"}, {'x'}},
        {{U"\x1b\x1b[1;3A\x1b"}, {27}}, {{U"\x1b\x1b[", U"B"}, {'B'}},
        {{U"\x1b\x1b\x1b[A"}, {27}},
    });
}

// The delay that makes a lone ESC a key: ESCDELAY in milliseconds, as
// curses programs take it, and a short one otherwise.
TEST(Tastiera, RitardoDiEscDaESCDELAY) {
    const struct {
        const char* valore;
        int ms;
    } casi[] = {
        {nullptr, 100}, {"", 100}, {"0", 0}, {"25", 25}, {"1000", 1000},
        {"-5", 100}, {"abc", 100}, {"50ms", 100}, {" 50", 100}, {"99999999999", 100},
    };
    for (const auto& c : casi) EXPECT_EQ(platform::ritardo_esc(c.valore), c.ms) << (c.valore ? c.valore : "unset");
}

TEST(Tastiera, AltConUnaLetteraEIlCodiceEstesoDelPc) {
    verifica({
        {{U"\x1bs"}, {0, 31}}, {{U"\x1bS"}, {0, 31}}, {{U"\x1bq"}, {0, 16}}, {{U"\x1b" U"a"}, {0, 30}},
        {{U"\x1bz"}, {0, 44}}, {{U"\x1bp"}, {0, 25}}, {{U"\x1bh"}, {0, 35}},
        // Not those whose scan code is SPACE or a digit.
        {{U"\x1b" U"d"}, {}}, {{U"\x1b" U"b"}, {}}, {{U"\x1bn"}, {}}, {{U"\x1bm"}, {}}, {{U"\x1bM"}, {}},
        // ESC O with nothing after it is Alt+O.
        {{U"\x1bO"}, {0, 24}},
        {{U"\x1bsa"}, {0, 31, 'a'}},
        // Alt with anything else gives nothing at all.
        {{U"\x1b\r"}, {}}, {{U"\x1b\x7f"}, {}}, {{U"\x1b" "1"}, {}}, {{U"\x1b" "è"}, {}}, {{U"\x1b "}, {}},
        {{U"\x1b["}, {}},
    });
}

TEST(Tastiera, SequenzeSconosciuteScartateIntere) {
    verifica({
        {{U"\x1b[1;5A"}, {}},   // Ctrl+Up
        {{U"\x1b[1;2P"}, {}},   // Shift+F1
        {{U"\x1bO2P"}, {}},     // Shift+F1, older form
        {{U"\x1b[20~"}, {}},    // F9
        {{U"\x1b[99~"}, {}},
        {{U"\x1b[Z"}, {}},      // Shift+Tab
        {{U"\x1b[?1;2c"}, {}},  // a terminal's answer
        {{U"\x1b[2 q"}, {}},
        {{U"\x1b[200~"}, {}},
        {{U"\x1b[[Z"}, {}},
        {{U"\x1b[1;5Cab"}, {'a', 'b'}},
        {{U"\x1bOx\x1b[1;3D\x1bOs"}, {'8', '3'}},
        // Broken off by the pause, or by another sequence: dropped, and
        // what follows is read afresh.
        {{U"\x1b[1;", U"ab"}, {'a', 'b'}},
        {{U"\x1b[1\x1b[B"}, {0, 80}},
        {{U"\x1b[12\r"}, {13}},
        // Never a key, however long.
        {{U"\x1b[" + std::u32string(100, U'1') + U"~x"}, {'x'}},
    });
}

TEST(Tastiera, CaratteriSemplici) {
    verifica({
        {{U"a"}, {'a'}}, {{U"R"}, {'R'}}, {{U";"}, {';'}},
        {{U"\x7f"}, {8}}, {{U"\b"}, {8}}, {{U"\r"}, {13}}, {{U"\n"}, {13}}, {{U"\t"}, {9}},
        // Ctrl-S and Ctrl-Q are ordinary keys.
        {{U"\x13\x11"}, {19, 17}},
        // UTF-8 letters as their code page 437 bytes; one without a byte
        // is dropped, and so is a NUL, which would make the next key a
        // scan code.
        {{U"è"}, {138}}, {{U"£"}, {156}}, {{U"€x"}, {'x'}}, {{std::u32string(1, U'\0') + U"H"}, {'H'}},
    });
}

} // namespace

namespace {

// Whatever a terminal sends: the decoder always moves on once the delay
// has run out, never takes more than it was given, and gives only codes a
// screen can read: single codes 1 to 255, or a 0 with its scan code.
TEST(Tastiera, QualsiasiIngressoDaSoloCodiciValidi) {
    const std::u32string alfabeto = U"\x1b\x1b\x1b[[OO0123456789;;~~ABCDHFPQRSpqxyMjkm?<=> \x7f\r\x01\x13" U"a" U"zè€";
    unsigned long long stato = 12345;
    auto casuale = [&](std::size_t n) {
        stato = stato * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>((stato >> 33) % n);
    };
    for (int prova = 0; prova < 20000; ++prova) {
        std::u32string in;
        const std::size_t lunghezza = 1 + casuale(12);
        for (std::size_t i = 0; i < lunghezza; ++i) in += alfabeto[casuale(alfabeto.size())];
        std::u32string resto = in;
        while (!resto.empty()) {
            const platform::tasto t = platform::decodifica(resto, true);
            ASSERT_GE(t.consumati, 1u);
            ASSERT_LE(t.consumati, resto.size());
            if (t.quanti == 1) {
                EXPECT_GE(t.codici[0], 1);
                EXPECT_LE(t.codici[0], 255);
            } else if (t.quanti == 2) {
                EXPECT_EQ(t.codici[0], 0);
                EXPECT_GE(t.codici[1], 1);
                EXPECT_LE(t.codici[1], 255);
            } else {
                EXPECT_EQ(t.quanti, 0);
            }
            // Without the pause it waits, or gives the same key.
            const platform::tasto prima = platform::decodifica(resto.substr(0, t.consumati), false);
            if (prima.consumati) {
                EXPECT_EQ(prima.consumati, t.consumati);
            }
            resto.erase(0, t.consumati);
        }
    }
}

} // namespace

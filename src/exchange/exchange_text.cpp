#include "exchange/exchange_text.hpp"

#include "platform/cp437.hpp"

#include <algorithm>
#include <array>

namespace exchange {
namespace {

// The ASCII look-alike of a Unicode character, or 0.
constexpr char piega(char32_t u) {
    // U+00C0 to U+00FF, the accented Latin letters.
    constexpr std::string_view latino = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
    // One letter per code point, in order: U+00E8 (è) is at 0xE8 - 0xC0 = 40, an 'e'.
    if (u >= 0xC0 && u <= 0xFF) return latino[u - 0xC0];
    switch (u) {
    case 0xA0: return ' ';
    case 0xA1: return '!';
    case 0xA2: return 'c';
    case 0xA3: return 'L';
    case 0xA5: return 'Y';
    case 0xAA: return 'a';
    case 0xAB: return '<';
    case 0xB0: return 'o';
    case 0xB1: return '+';
    case 0xB2: return '2';
    case 0xB5: return 'u';
    case 0xB7: return '.';
    case 0xBA: return 'o';
    case 0xBB: return '>';
    case 0xBF: return '?';
    case 0x192: return 'f';
    case 0x393: return 'G';
    case 0x398: return 'T';
    case 0x3A3: return 'S';
    case 0x3A6: return 'F';
    case 0x3A9: return 'O';
    case 0x3B1: return 'a';
    case 0x3B4: return 'd';
    case 0x3B5: return 'e';
    case 0x3C0: return 'p';
    case 0x3C3: return 's';
    case 0x3C4: return 't';
    case 0x3C6: return 'f';
    case 0x2019: case 0x2018: return '\'';
    case 0x201C: case 0x201D: return '"';
    case 0x2013: case 0x2014: return '-';
    default: break;
    }
    // Other accented Latin letters (Latin Extended-A): the base letter of
    // each pair of capital and small.
    constexpr std::string_view esteso_a =
        "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
    // The string's length sets the end of the range, so its letters must stay in code point order
    // without gaps: U+0160 has index 96, 'S'.
    if (u >= 0x100 && u < 0x100 + esteso_a.size()) return esteso_a[u - 0x100];
    // Callers choose what no look-alike means: '?' in text, nothing in a comparison key.
    return 0;
}

// The code page 437 byte of each Unicode character below U+0100, -1 for
// none; the rest are looked up in the glyph table.
constexpr std::array<short, 256> tabella_latino() {
    std::array<short, 256> t{};
    for (char32_t u = 0; u < 256; ++u) t[u] = static_cast<short>(platform::byte_di(u));
    return t;
}
constexpr auto byte_latino = tabella_latino();

int byte_cp437(char32_t u) {
    if (u < 256) return byte_latino[u];
    return platform::byte_di(u);
}

constexpr std::array<char, 256> tabella_ascii() {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const char p = b >= 128 ? piega(platform::glifi[static_cast<std::size_t>(b)]) : 0;
        // '_' is tested first, being printable itself. Byte 0x82 (é) becomes 'e'; control bytes
        // and 127 skip piega and become '?'.
        t[static_cast<std::size_t>(b)] = b == '_' ? ' ' : b >= 32 && b < 127 ? static_cast<char>(b) : p ? p : '?';
    }
    return t;
}

constexpr auto ascii = tabella_ascii();

// Printable ASCII, and the same but for the blank and '_'.
constexpr std::array<bool, 256> tabella_di(bool con_blank) {
    std::array<bool, 256> t{};
    for (int b = 32; b < 127; ++b) t[static_cast<std::size_t>(b)] = con_blank || (b != ' ' && b != '_');
    return t;
}
constexpr auto stampabili = tabella_di(true), semplici = tabella_di(false);

bool utf8_valido(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const std::size_t prima = i;
        const char32_t u = platform::decodifica_utf8(s, i);
        const std::size_t n = i - prima;
        // The decoder marks a broken sequence with U+FFFD, which is also a character in its own
        // right: its three real bytes tell the two apart.
        if (u == 0xFFFD && !(n == 3 && s.substr(prima, 3) == "\xEF\xBF\xBD")) return false;
        // Overlong forms and surrogates are not valid UTF-8 either.
        if ((n == 2 && u < 0x80) || (n == 3 && u < 0x800) || (n == 4 && (u < 0x10000 || u > 0x10FFFF)) ||
            (u >= 0xD800 && u <= 0xDFFF))
            return false;
    }
    return true;
}

} // namespace

const std::array<char, 256>& ascii_dei_byte() { return ascii; }

void in_ascii(std::string_view cp437, std::string& fuori) {
    for (const char c : cp437) fuori += ascii[static_cast<unsigned char>(c)];
}

bool solo_ascii(std::string_view cp437) {
    for (const char c : cp437) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b >= 127) return false;
    }
    return true;
}

int da_esterno(std::string_view testo, std::string& fuori) {
    fuori.clear();
    // Most text is printable ASCII: each blank or '_' becomes '_', none at
    // either end, and the rest is taken as it is; text without a blank is
    // taken whole.
    const auto da_tabella = [](const std::array<bool, 256>& t) {
        return [&t](char c) { return !t[static_cast<unsigned char>(c)]; };
    };
    const auto altro = std::find_if(testo.begin(), testo.end(), da_tabella(semplici));
    if (altro == testo.end()) {
        fuori.assign(testo);
        return 0;
    }
    if (std::find_if(altro, testo.end(), da_tabella(stampabili)) == testo.end()) {
        std::size_t da = 0, a = testo.size();
        while (da < a && (testo[da] == ' ' || testo[da] == '_')) ++da;
        while (a > da && (testo[a - 1] == ' ' || testo[a - 1] == '_')) --a;
        fuori.assign(testo.substr(da, a - da));
        for (char& c : fuori) c = c == ' ' ? '_' : c;
        return 0;
    }
    const bool in_utf8_valido = utf8_valido(testo);
    int adattati = 0;
    for (std::size_t i = 0; i < testo.size();) {
        char32_t u;
        if (in_utf8_valido) {
            u = platform::decodifica_utf8(testo, i);
        } else {
            u = static_cast<unsigned char>(testo[i++]);
        }
        int b;
        if (u < 32 || u == 127 || u == ' ' || u == '_' || u == 0xA0) {
            b = '_';
        } else if (u < 127) {
            b = static_cast<int>(u);
        } else if ((b = byte_cp437(u)) < 0 || b < 128) {
            // No byte of its own (or only a control glyph's): a look-alike.
            const char p = piega(u);
            b = p == ' ' ? '_' : p ? p : '?';
            ++adattati;
        }
        if (b == '_' && fuori.empty()) continue; // no blank at the start
        fuori += static_cast<char>(b);
    }
    while (!fuori.empty() && fuori.back() == '_') fuori.pop_back();
    return adattati;
}

std::string chiave_paese_cp437(std::string_view cp437) {
    std::string chiave;
    for (const char c : cp437) {
        const auto b = static_cast<unsigned char>(c);
        const char a = maiuscola(b >= 128 ? piega(platform::glifi[b]) : static_cast<char>(b));
        if ((a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9')) chiave += a;
    }
    return chiave;
}

bool testo_utf8(std::string_view s) { return utf8_valido(s); }

} // namespace exchange

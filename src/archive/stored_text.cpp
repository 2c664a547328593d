#include "archive/stored_text.hpp"

#include "platform/cp437.hpp"

namespace archive {
namespace {

constexpr std::array<sequenza_utf8, 256> tabella_utf8() {
    std::array<sequenza_utf8, 256> t{};
    for (int b = 0; b < 256; ++b) {
        auto& s = t[static_cast<std::size_t>(b)];
        const char32_t u = b == '_' ? U' ' : b >= 32 && b < 127 ? static_cast<char32_t>(b) : platform::glifi[static_cast<std::size_t>(b)];
        // Every glyph is in the Basic Multilingual Plane: three bytes at most.
        char c[4]{};
        s.lunghezza = static_cast<std::uint8_t>(platform::codifica_utf8(u, c));
        for (std::size_t k = 0; k < 3; ++k) s.byte[k] = c[k];
    }
    return t;
}

constexpr auto utf8 = tabella_utf8();

} // namespace

const std::array<sequenza_utf8, 256>& utf8_dei_byte() { return utf8; }

void in_utf8(std::string_view cp437, std::string& fuori) {
    for (const char c : cp437) {
        const sequenza_utf8& s = utf8[static_cast<unsigned char>(c)];
        fuori.append(s.byte, s.lunghezza);
    }
}

std::string nome_leggibile(std::string_view cp437) {
    std::string s;
    in_utf8(cp437, s);
    return s;
}

} // namespace archive

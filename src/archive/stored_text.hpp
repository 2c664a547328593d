// A stored text (code page 437, '_' for a blank, filled with '_') as it
// was typed, and as UTF-8 for a terminal, a page or another logbook.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace archive {

// A stored field as it was typed: '_' back to blanks, the fillers at the
// end dropped. Every byte is looked at, with no branch on what it is: a
// field's text is of any length, and a loop that stops at its end would
// guess wrong about as often as not.
inline std::string_view senza_riempitivi(std::string_view campo) {
    std::size_t fine = 0;
    for (std::size_t i = 0; i < campo.size(); ++i) fine = campo[i] != '_' ? i + 1 : fine;
    return campo.substr(0, fine);
}

// Each code page 437 byte ('_' a blank) as UTF-8: the table behind
// in_utf8, for writers that fill their own buffers.
struct sequenza_utf8 {
    char byte[3];
    std::uint8_t lunghezza;
};
const std::array<sequenza_utf8, 256>& utf8_dei_byte();

// Code page 437 text (blanks or '_') to UTF-8, each '_' a blank.
void in_utf8(std::string_view cp437, std::string& fuori);
// A country's name (or other stored text) for the terminal: UTF-8,
// blanks for '_'.
std::string nome_leggibile(std::string_view cp437);

} // namespace archive

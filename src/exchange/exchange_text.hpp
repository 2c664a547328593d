// Text between the archive (code page 437, '_' for a blank) and the other
// logbooks (ASCII in ADI, UTF-8 in ADX and CSV).
#pragma once

#include "platform/ascii.hpp"

#include <array>
#include <string>
#include <string_view>

namespace exchange {

// Each code page 437 byte ('_' a blank) as folded ASCII: the table
// behind in_ascii, for writers that fill their own buffers (the UTF-8 one
// is archive::utf8_dei_byte).
const std::array<char, 256>& ascii_dei_byte();

// ASCII letters to upper case, the rest as it is.
using platform::maiuscola;
// `s` in any case is `maiuscolo` (upper case).
constexpr bool uguale_a(std::string_view s, std::string_view maiuscolo) {
    if (s.size() != maiuscolo.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (maiuscola(s[i]) != maiuscolo[i]) return false;
    return true;
}
// Without the blanks, tabs and line ends around it.
constexpr std::string_view senza_blank(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Code page 437 text (blanks or '_') folded to printable ASCII: accented
// letters lose the accent (è -> e), what has no ASCII look-alike becomes
// '?'.
void in_ascii(std::string_view cp437, std::string& fuori);
bool solo_ascii(std::string_view cp437);

// Text from another logbook to code page 437 in stored form: blanks as
// '_', no blank at either end, control characters as blanks. Text that is
// not valid UTF-8 is taken as Latin-1. Returns how many characters had no
// code page 437 byte and were folded or replaced.
int da_esterno(std::string_view testo, std::string& fuori);

// A country name for comparing: its letters and digits alone, in upper
// case and without accents ("Città del Vaticano" and "CITTA_DEL_VATICANO"
// are one, so are "St. Kitts & Nevis" and "ST KITTS NEVIS").
std::string chiave_paese_cp437(std::string_view cp437);

// The text is valid UTF-8.
bool testo_utf8(std::string_view s);

} // namespace exchange

// ASCII letters and decimal digits, the same in every room: case folding
// (for keywords, file names, call signs; a byte of code page 437 beyond
// ASCII is no letter here and stays as it is) and numbers written in
// digits alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// An ASCII letter in the other case; every other byte as it is.
constexpr char maiuscola(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char minuscola(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string in_maiuscolo(std::string_view s) {
    std::string m(s);
    for (char& c : m) c = maiuscola(c);
    return m;
}
inline std::string in_minuscolo(std::string_view s) {
    std::string m(s);
    for (char& c : m) c = minuscola(c);
    return m;
}

// The same text but for the case of its ASCII letters.
constexpr bool uguale_senza_caso(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (minuscola(a[i]) != minuscola(b[i])) return false;
    return true;
}

constexpr bool cifra(char c) { return c >= '0' && c <= '9'; }

// A text of decimal digits alone, at least one: no sign, no blank.
constexpr bool solo_cifre(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (!cifra(c)) return false;
    return true;
}

// The value of a text of decimal digits alone, of at most `al_massimo`
// digits (18 at most: a long holds any such number); -1 for any other
// text, empty, longer or not only digits.
constexpr long numero_di_cifre(std::string_view s, std::size_t al_massimo) {
    if (s.size() > al_massimo || !solo_cifre(s)) return -1;
    long n = 0;
    for (const char c : s) n = n * 10 + (c - '0');
    return n;
}

} // namespace platform

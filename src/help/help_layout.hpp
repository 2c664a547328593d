// What every help page shares: the window, the title, body lines in
// white from column 4 (a word may take another colour) and the footer.
#pragma once

#include "platform/cp437.hpp"

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace help {

struct pezzo {
    constexpr pezzo(std::string_view t, int c = 15) : testo(t), colore(c) {}
    template <std::size_t N>
    constexpr pezzo(const platform::testo<N>& t, int c = 15) : testo(t.vista()), colore(c) {}

    std::string_view testo;
    int colore;
};

// The window and the page title in yellow on row 7.
void apri_pagina(std::string_view titolo);
// Body row r: white text from column 4.
void corpo(int r, std::string_view testo);
// Body row r made of pieces in their own colours.
void corpo(int r, std::initializer_list<pezzo> pezzi);
template <std::size_t N>
void corpo(int r, const platform::testo<N>& t) { corpo(r, t.vista()); }
// The footer on row 22: the last page does not offer SPACE.
void piede(bool ultima);

} // namespace help

// The label sheets QUIVO prints on, by their makers' numbers, with the
// dimensions the makers publish.
#pragma once

#include "paper/pdf_document.hpp"

#include <span>
#include <string_view>

namespace paper {

struct foglio_etichette {
    std::string_view nome;   // the maker's number: L7163, 5160...
    std::string_view carta;  // "A4" or "Letter", for the usage
    formato_pagina pagina;
    int colonne, righe;
    // In points: one label, the first label's top left corner, and the
    // distance from one label to the next across and down.
    double larghezza, altezza;
    double sinistra, alto;
    double passo_x, passo_y;

    int per_foglio() const { return colonne * righe; }
};

// Every layout, the default first.
std::span<const foglio_etichette> fogli_etichette();
// The layout of that name (any case), or nullptr.
const foglio_etichette* foglio_di_nome(std::string_view nome);

} // namespace paper

#include "paper/label_layouts.hpp"

#include "platform/ascii.hpp"

namespace paper {
namespace {

constexpr double mm = punti_per_mm;
constexpr double pollice = 72;

constexpr bool stesso_nome(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (platform::maiuscola(a[i]) != b[i]) return false;
    }
    return true;
}

// Avery's published sheet dimensions: label size, top and side margins,
// pitch across and down. The 3422 sheet (Avery Zweckform) runs edge to
// edge across; its 8 rows of 35 mm leave 8.5 mm above and below.
constexpr foglio_etichette tabella[] = {
    {"L7163", "A4", pagina_a4, 2, 7, 99.1 * mm, 38.1 * mm, 4.65 * mm, 15.15 * mm, 101.6 * mm, 38.1 * mm},
    {"L7160", "A4", pagina_a4, 3, 7, 63.5 * mm, 38.1 * mm, 7.25 * mm, 15.15 * mm, 66.04 * mm, 38.1 * mm},
    {"L7161", "A4", pagina_a4, 3, 6, 63.5 * mm, 46.6 * mm, 7.25 * mm, 8.7 * mm, 66.04 * mm, 46.6 * mm},
    {"L7165", "A4", pagina_a4, 2, 4, 99.1 * mm, 67.7 * mm, 4.65 * mm, 13.1 * mm, 101.6 * mm, 67.7 * mm},
    {"3422", "A4", pagina_a4, 3, 8, 70 * mm, 35 * mm, 0, 8.5 * mm, 70 * mm, 35 * mm},
    {"5160", "Letter", pagina_letter, 3, 10, 2.625 * pollice, 1 * pollice, 0.1875 * pollice, 0.5 * pollice,
     2.75 * pollice, 1 * pollice},
    {"5163", "Letter", pagina_letter, 2, 5, 4 * pollice, 2 * pollice, 0.15625 * pollice, 0.5 * pollice,
     4.1875 * pollice, 2 * pollice},
};

// Every sheet's labels lie on its page.
constexpr bool sul_foglio(const foglio_etichette& f) {
    const double destra = f.sinistra + (f.colonne - 1) * f.passo_x + f.larghezza;
    const double basso = f.alto + (f.righe - 1) * f.passo_y + f.altezza;
    return destra <= f.pagina.larghezza + 0.01 && basso <= f.pagina.altezza + 0.01 && f.passo_x >= f.larghezza &&
           f.passo_y >= f.altezza;
}
static_assert([] {
    for (const auto& f : tabella)
        if (!sul_foglio(f)) return false;
    return true;
}());

} // namespace

std::span<const foglio_etichette> fogli_etichette() { return tabella; }

const foglio_etichette* foglio_di_nome(std::string_view nome) {
    for (const auto& f : tabella)
        if (stesso_nome(nome, f.nome)) return &f;
    return nullptr;
}

} // namespace paper

#include "paper/paper_size.hpp"

#include "paper/paper_output.hpp"
#include "settings/settings_file.hpp"

#include <cstdint>
#include <langinfo.h>
#include <locale.h>

namespace paper {
namespace {

// The locale's paper, in millimetres; false where the C library can't say.
bool carta_del_locale(int& larga, int& alta) {
#if defined(_NL_PAPER_WIDTH) || defined(__GLIBC__)
    const locale_t l = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
    if (l == static_cast<locale_t>(0)) return false;
    // glibc hands these numbers back in the pointer itself.
    larga = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_WIDTH, l)));
    alta = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_HEIGHT, l)));
    ::freelocale(l);
    return larga > 0 && alta > 0;
#else
    (void)larga;
    (void)alta;
    return false;
#endif
}

} // namespace

formato_pagina carta_predefinita() {
    switch (settings::correnti().carta) {
    case settings::formato_carta::a4: return pagina_a4;
    case settings::formato_carta::letter: return pagina_letter;
    case settings::formato_carta::dal_sistema: break;
    }
    int larga = 0, alta = 0;
    // Letter is 215.9 x 279.4 mm; locales round it to 216 x 279.
    if (carta_del_locale(larga, alta) && larga == 216 && alta == 279) return pagina_letter;
    return pagina_a4;
}

std::string titolo_di_oggi(std::string_view genere) { return std::string(genere) + ", " + oggi("%Y-%m-%d"); }

} // namespace paper

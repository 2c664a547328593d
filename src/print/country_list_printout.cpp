#include "print/country_list_printout.hpp"

#include "print/printer_dialogue.hpp"

#include <cstdio>

namespace print {

void stampa_lista_dei_prefissi(const record_lista* pa) {
    stampa_titolo();
    invia("\n\rPrefisso   Nome del country\n\n\r");
    int n = 1;
    for (const record_lista* p = pa; p; p = p->next, ++n) {
        char numero[24];
        const int k = std::snprintf(numero, sizeof numero, "  %3d]     ", n);
        invia({numero, static_cast<std::size_t>(k)});
        scrivi_stampa(p->country, 0);
    }
    invia("-------------------------------------------------------------------------\n\r");
}

} // namespace print

#include "qso/country_printout.hpp"

#include "archive/token_reader.hpp"
#include "print/printer_dialogue.hpp"

#include <cstdio>
#include <string>
#include <string_view>

namespace qso {
namespace {

constexpr std::string_view regola =
    "-------------------------------------------------------------------------\n\r";

void invia_formato(const char* formato, int n) {
    char riga[64];
    const int k = std::snprintf(riga, sizeof riga, formato, n);
    if (k > 0) stampa::invia({riga, static_cast<std::size_t>(k)});
}

} // namespace

void stampa_qso_del_paese(int numero_country, const record_lista* pl, int q1, int q2, int q3) {
    if (stampa::messaggio_stampante() != 0) return;
    const record_lista* p = archivio::paese_numero(pl, numero_country);

    stampa::stampa_titolo();
    invia_formato("Divisione: %d\n\r", numero_country);
    stampa::scrivi_stampa(p ? std::string_view(p->country) : std::string_view(), 0);
    stampa::invia("\n\r");
    {
        // Up to "#FINE", or the end of a file that has lost it.
        archivio::lettore_token file(archivio::nome_del_file(numero_country));
        std::string_view record;
        while (file.prossimo(record)) stampa::scrivi_stampa(record, 0);
    }
    stampa::invia(regola);
    invia_formato("QSO       : %d\n\r", q1);
    invia_formato("Confermati: %d\n\r", q2);
    invia_formato("In attesa : %d\n\r", q3);
    stampa::invia(regola);
    stampa::stampa_eseguita();
}

} // namespace qso

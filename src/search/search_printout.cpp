#include "search/search_match.hpp"
#include "search/search_screen.hpp"

#include "archive/qso_record.hpp"
#include "platform/conio.hpp"
#include "print/printer_dialogue.hpp"

namespace ricerca {

void stampa_dati_ricerca(punt pl1, const std::string& s1, int a1, int a2, int a3) {
    conio::_setcursortype(0);
    if (stampa::messaggio_stampante() != 0) return;
    stampa::stampa_titolo();
    stampa::invia(titolo_stampa(a3));
    stampa::invia("\n\rNominativo      Nome           Nome del country                    Qsl\n\n\r");
    // The archive is read again: nothing changes it between the listing
    // and the printout, so both show the same QSOs in the same order.
    scandisci(pl1, s1, a1, a2, a3, [](std::string_view r, const record_lista& paese) {
        stampa::stampa_parti_di_stringa2(r, qso::nominativo.inizio, qso::nominativo.larghezza);
        stampa::invia("   ");
        stampa::stampa_parti_di_stringa2(r, qso::nome.inizio, qso::nome.larghezza);
        stampa::invia("   ");
        stampa::scrivi_stampa(paese.country, 1);
        if (paese.country.size() < 36) stampa::invia(std::string(36 - paese.country.size(), ' '));
        stampa::stampa_parti_di_stringa2(r, qso::qsl.inizio, qso::qsl.larghezza);
        stampa::invia("\n\r");
        return true;
    });
    stampa::invia(std::string(73, '-') + "\n\r");
    stampa::stampa_eseguita();
}

} // namespace ricerca

// New QSOs for the current country: the entry screen, the eight fields,
// the choice (E confirm, N confirm and next, R re-enter, A annul), the
// append to <n>.cnt and the country's status in memory.
#pragma once

#include "archive/country_list.hpp"

#include <string>
#include <string_view>

namespace qso {

// The black row between the country and the fields, which the entry
// screen leaves free: what the radio says, while the form is open.
inline constexpr int riga_radio = 9;

// The entry screen of country `paese` of the list: name, labels, blank
// masks and legend. Also the frame of the edit cycle of a chosen QSO.
void prepara_schermata(archive::punt lista, int paese);

// What a spot chosen on the cluster's screen offers the form's first
// QSO (and the same one typed again after R): ENTER on the empty
// frequency takes `khz`, ENTER on the empty call sign `nominativo`
// (stored form, at most 13 characters).
struct proposta_dallo_spot {
    unsigned long khz = 0;
    std::string nominativo;
};

// Reads QSOs for country `paese` on the entry screen already drawn until
// E or A.
void input_dati(archive::punt lista, int paese);
void input_dati(archive::punt lista, int paese, const proposta_dallo_spot& spot);

// Appends `record` to <paese>.cnt (the file is created when there is
// none); 0, or the errno of what failed, the old file then unchanged.
int registra_il_qso(int paese, std::string_view record);

// Country `paese`'s status after storing `record`: 2 stays 2, else 1, or
// 2 when the record's card is received.
void aggiorna_il_countries_prefix(archive::punt lista, int paese, std::string_view record);

// The F4 command of the country list on country n.
void nuovo_qso(archive::punt plist_inizio, int n);
// The same with a spot's values for ENTER.
void nuovo_qso(archive::punt plist_inizio, int n, const proposta_dallo_spot& spot);

// Told of every QSO stored by the form, once it is in its file (the
// cluster's verdicts count it at once); nullptr: nobody.
using dopo_il_qso = void (*)(int paese, std::string_view record);
void al_qso_registrato(dopo_il_qso avviso);

} // namespace qso

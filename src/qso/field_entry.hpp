// The eight fields of a QSO typed on the entry screen, each at its fixed
// place (column 10, rows 11 to 18). A wrong value gets a bell and a
// message on row 22 and is typed again; each routine returns only a valid
// value, already in its stored form. There is no escape from a field.
// With `orario` in the settings, ENTER on an empty day or hour field fills
// the date or the time from that clock, as if typed.
#pragma once

#include <string>

namespace qso {

std::string inserimento_data();      // dd/mm/yyyy
std::string inserimento_ora();       // hh:mm
std::string inserimento_frequenza(); // five digits, kHz
std::string inserimento_modo();      // USB, LSB, AM_, FM_, CW_, DIG
std::string inserimento_qsl();       // Sn, Ok, --

// A text field at column 10 of row 14 + rg, exactly `lung` characters.
std::string inserimento_stringa(int rg, int lung);

// The blank masks of the eight values, at column 10 of rows 11 to 18.
void maschere_vuote();

} // namespace qso

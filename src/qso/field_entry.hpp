// The eight fields of a QSO typed on the entry screen, each at its fixed
// place (column 10, rows 11 to 18). A wrong value gets a bell and a
// message on row 22 and is typed again; each routine returns only a valid
// value, already in its stored form. There is no escape from a field.
// With `orario` in the settings, ENTER on an empty day or hour field fills
// the date or the time from that clock, as if typed; with `radio`, ENTER
// on an empty frequency field fills the frequency, and the mode, from the
// radio.
#pragma once

#include "platform/clock.hpp"
#include "radio/radio_reading.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace qso {

std::string inserimento_data();      // dd/mm/yyyy
std::string inserimento_ora();       // hh:mm

// The date and then the time of one QSO, as the two routines above read
// them. When the clock filled both, they are one reading of it, the
// hour's: a date taken at 23:59 and an hour at 00:00 give the new day,
// and the date on the screen is written again with it.
void inserimento_data_e_ora(std::string& data, std::string& ora);
// Five digits, kHz. With the radio in the settings, ENTER on the empty
// field asks it: its frequency is written in the field and checked as if
// typed. A radio that does not answer leaves the field empty for typing.
std::string inserimento_frequenza();
// The same, with the digit of the radio's mode in `cifra_dalla_radio`
// when the radio gave the frequency (-1 when its mode has none, or the
// frequency was typed).
// With `proposta` (kHz, 0 for none: a spot chosen on the cluster's
// screen), ENTER on the empty field takes it before the radio's.
std::string inserimento_frequenza_o_radio(int& cifra_dalla_radio, unsigned long proposta = 0);
std::string inserimento_modo();      // USB, LSB, AM_, FM_, CW_, DIG

// The frequency and then the mode of one QSO: when the radio gave the
// frequency and its mode has a digit, the mode field takes it, written
// there as if typed, and is not typed.
void inserimento_frequenza_e_modo(std::string& frequenza, std::string& modo, unsigned long proposta = 0);
std::string inserimento_qsl();       // Sn, Ok, --

// A text field at column 10 of row 14 + `riga` (1 the call sign, 2 the
// name, 3 the location), exactly `larghezza` characters.
std::string inserimento_stringa(int riga, int larghezza);
// The call sign (row 15, 13 characters); with `proposto` (stored form,
// a spot's call) ENTER on the empty field takes it, written there as if
// typed.
std::string inserimento_nominativo(std::string_view proposto);

// The same field holding the stored value `memorizzato`, corrected there
// (console::corregge_riga): nothing for ESC, else exactly
// `larghezza` characters. ENTER alone keeps the value; only erasing it all with
// Backspace and then ENTER empties the field.
std::optional<std::string> correzione_stringa(int riga, int larghezza, std::string_view memorizzato);

// The blank masks of the eight values, at column 10 of rows 11 to 18.
void maschere_vuote();

// Where the fields read the clock: platform::adesso, unless a test puts
// a clock of its own here (nullptr puts platform::adesso back).
using lettore_orologio = bool (*)(bool in_utc, platform::data_e_ora& risultato);
void usa_orologio(lettore_orologio orologio);

// Where the frequency field asks the radio: radio::leggi_la_radio, unless
// a test puts a radio of its own here (nullptr puts it back). Asked only
// with the radio in the settings.
using lettore_radio = bool (*)(radio::lettura& risultato);
void usa_radio(lettore_radio radio);

} // namespace qso

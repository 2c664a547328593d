// The station's radio for this run, as `radio` in quivo.conf names it:
// one connection to its rigctld at most, shared by ENTER on the QSO form,
// the form's radio row and `quivo radio`.
#pragma once

#include "radio/radio_reading.hpp"

#include <string>

namespace radio {

// True with `radio` in the settings; without it nothing here asks.
bool impostata();
// The daemon asked: "rigctld localhost:4532".
std::string descrizione();

// Asks the radio now and waits for its answer, at most the time of an
// answer (rigctld_client.hpp); a question of the row under way is
// waited for instead. True when it gave its frequency.
bool leggi_la_radio(lettura& risultato);

// The turn of a screen beside its key wait (platform::aggiungi_turno):
// moves a question on without waiting, asks again about three times a
// second, and every two seconds while the radio does not answer. Returns
// the milliseconds until it wants its next turn.
unsigned turno();

// The last reading, of either; its number changes with each new one
// (0: none yet).
const lettura& ultima();
unsigned long numero_della_lettura();

// The connection closed and the readings forgotten.
void dimentica();

} // namespace radio

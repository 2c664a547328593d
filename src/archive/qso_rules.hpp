// What a QSO's date, time and frequency must be, wherever a value comes
// from: typed on the entry screen or read from another log.
#pragma once

namespace archive {

// Every year divisible by 4 is a leap year here, 1900 included.
bool data_valida(int giorno, int mese, int anno);
bool ora_valida(int ore, int minuti);
bool frequenza_valida(unsigned long khz); // the 11-metre band, 25000 to 29000

} // namespace archive

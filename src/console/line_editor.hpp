// The line editor under every typed text: the QSO's call sign, name and
// location, a country's name, a search text.
#pragma once

#include <string>

namespace console {

// The most characters one typed line holds (its buffer has one more byte).
inline constexpr unsigned long LNC = 40;

// True for a code page 437 byte the editor accepts; at the start of a
// value only letters and digits are.
bool carattere_accettato(int c, bool primo);

// Reads up to `lunghezza` (at most 40) characters at the cursor, ended by
// ENTER, a blank stored as '_'. With elim 0 the value is filled with '_'
// to `lunghezza`; otherwise it is returned as typed (possibly empty).
std::string legge_riga(int lunghezza, int elim);

} // namespace console

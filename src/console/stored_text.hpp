#pragma once

#include <string_view>

namespace console {

// Writes a stored token at the cursor, each '_' as a blank; with lc 0 the
// text is padded with blanks to a field of 39 columns.
void farscrivi(std::string_view ss, int lc);

// The slice s1[i1 .. i1+i2-1] of a record: with i6 1 written at the cursor
// as farscrivi writes it; returns the slice's first character as stored
// ('\0' when the record is shorter). Nothing beyond the record is read.
char stampa_parti_di_stringa(std::string_view s1, int i1, int i2, int i6);

} // namespace console

#pragma once

#include <string_view>

namespace console {

// Writes a stored token at the cursor, each '_' as a blank; with lc 0 the
// text is padded with blanks to a field of 39 columns.
void farscrivi(std::string_view ss, int lc);

} // namespace console

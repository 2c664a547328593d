// The page header every printout but the accompanying sheet starts with:
// an empty line, the header line, a rule as wide. Kept here, below the
// printer dialogue, because the PDF of a printout starts a new page at it.
#pragma once

#include <string_view>

namespace paper {

// The header line is as wide as the rule under it: 29 + 8 = 37.
inline constexpr std::string_view intestazione = "QUIVO * Quinzaretto Log * By CB-Linux";
inline constexpr std::string_view riga_titolo = "-------------------------------------";
static_assert(intestazione.size() == 37 && riga_titolo.size() == 37);

} // namespace paper

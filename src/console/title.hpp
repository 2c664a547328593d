#pragma once

#include <string>
#include <string_view>

namespace console {

// The title band on rows 1 to 4.
void titolo();

// The band's second line for `versione`: author, date and version in
// exactly 63 characters, centred, whatever the length of the number.
std::string riga_dei_crediti(std::string_view versione);

} // namespace console

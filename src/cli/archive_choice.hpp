// Which directory is the archive when none is named on the command line.
#pragma once

#include <string>

namespace cli {

// $XDG_DATA_HOME/quivo, or ~/.local/share/quivo when XDG_DATA_HOME is unset,
// empty or not absolute (as the XDG base directory rules say).
std::string cartella_predefinita();

// The directory holds a country list: an archive.
bool ha_lista_dei_paesi(const std::string& cartella);

} // namespace cli

// `quivo init [DIRECTORY]`: a new archive holding the country list that
// ships with the program.
#pragma once

#include "cli/command_line.hpp"

#include <string>

namespace cli {

// The country list installed with the program: ../share/quivo/country.lst
// from the executable's own directory, so the build tree, an install
// prefix and an unpacked package all find theirs.
std::string lista_installata();

int esegui_init(argomenti args);

} // namespace cli

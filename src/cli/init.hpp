// `quivo init [DIRECTORY]`: a new archive holding the country list that
// ships with the program.
#pragma once

#include "cli/command_line.hpp"

#include <string>

namespace cli {

// The country list installed with the program: ../share/quivo-data/country.lst
// from the executable's own directory, so the build tree, an install
// prefix and an unpacked package all find theirs.
std::string lista_installata();

// A new archive in `cartella` (`nome` is how messages call it): the
// directory made as needed and the shipped list copied in. 0, or 1 with
// the reason on standard error and nothing left behind. Never in the
// program's data folder, never over a country list.
int crea_archivio(const std::string& cartella, const std::string& nome);

// The refusal of the data folder as an archive, on standard error.
void rifiuta_la_cartella_dei_dati(const std::string& nome);

// Its usage, for --help and after a word it can't take.
extern const char* const uso_init;

command::errore esegui_init(const command::parole& p);

} // namespace cli

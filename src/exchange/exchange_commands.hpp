// `quivo export` and `quivo import`: run in the archive directory, with
// their words as their rows read them; each returns its exit code and what
// went wrong.
#pragma once

#include "command/command_error.hpp"
#include "command/command_options.hpp"

#include <string>

namespace exchange {

// Their usage, for --help and after a word they can't take.
extern const char* const uso_export;
extern const char* const uso_import;

command::errore esegui_export(const command::parole& p);
// `cartella_dei_dati` the program's data folder, where the table of the
// countries' names lies beside the shipped list. `backup` takes a backup
// of the archive right before the import writes (the command line hands
// in backup/'s); it returns why it failed, or nothing, and the import
// goes on either way.
using backup_prima_di_scrivere = std::string (*)();
command::errore esegui_import(const command::parole& p, const std::string& cartella_dei_dati,
                              backup_prima_di_scrivere backup);

} // namespace exchange

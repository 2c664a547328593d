// `quivo report`: run in the archive directory with its words as its row
// reads them; returns its exit code and what went wrong.
#pragma once

#include "command/command_error.hpp"
#include "command/command_options.hpp"

namespace report {

// Its usage, for --help and after a word it can't take.
extern const char* const uso_report;

command::errore esegui_report(const command::parole& p);

} // namespace report

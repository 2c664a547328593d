// `quivo labels` and `quivo pdf`: run in the archive directory, with
// their words as their rows read them; each returns its exit code and what
// went wrong.
#pragma once

#include "command/command_error.hpp"
#include "command/command_options.hpp"

namespace paper {

// Their usage, for --help and after a word they can't take.
extern const char* const uso_labels;
extern const char* const uso_pdf;

command::errore esegui_labels(const command::parole& p);
command::errore esegui_pdf(const command::parole& p);

} // namespace paper

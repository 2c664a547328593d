// `quivo radio`: what the radio says now, through the rigctld that
// quivo.conf names; a quick check while setting the station up.
#pragma once

#include "command/command_error.hpp"
#include "command/command_options.hpp"

namespace radio {

// Its usage, for --help and after a word it can't take.
extern const char* const uso_radio;

command::errore esegui_radio(const command::parole& p);

} // namespace radio

// What reached the printer: the port is closed (the printout is done) and
// the capture file lpt1.prn of the working directory is read back.
#pragma once

#include "platform/printer_port.hpp"
#include "support/temp_dir.hpp"

#include <string>

namespace prova {

inline std::string stampato() {
    platform::chiudi_porta();
    return leggi_file(platform::nome_porta);
}

// The page header every printout but the accompanying sheet begins with.
inline const std::string intestazione =
    "\n\rQUIVO * Quinzaretto Log * By CB-Linux\n\r-------------------------------------\n\r";

} // namespace prova

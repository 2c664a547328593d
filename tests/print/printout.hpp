// What reached the printer: the port is closed (the printout is done) and
// the capture file lpt1.prn of the working directory is read back.
#pragma once

#include "platform/printer_port.hpp"
#include "support/temp_dir.hpp"

#include <string>

namespace prova {

inline std::string stampato() {
    porta_stampante::chiudi();
    return leggi_file(porta_stampante::nome);
}

// The page header every printout but the accompanying sheet begins with.
inline const std::string intestazione =
    "\n\rQUIVO * Quinzaretto Log * By CB-Linux\n\r-------------------------------------\n\r";

} // namespace prova

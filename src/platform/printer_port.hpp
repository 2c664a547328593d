// The printer port: the file lpt1.prn in the working directory stands for
// the first parallel port. A regular file (or none yet) is a capture that
// every printout is appended to byte for byte; a character device (a link
// to a printer device) gets the raw bytes and gives its status; a FIFO
// feeds a filter of the user's own. Bytes go out unchanged, with no
// translation of line ends.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr const char* nome_porta = "lpt1.prn";

// Status bytes in the BIOS bit meanings: 0x01 time-out, 0x08 I/O error,
// 0x10 selected, 0x20 out of paper, 0x40 acknowledge, 0x80 not busy.
// Where the port has no status of its own it gives one of these two.
inline constexpr std::uint8_t porta_pronta = 0x90; // not busy, selected
inline constexpr std::uint8_t porta_guasta = 0xC8; // I/O error, acknowledge, not busy

// Opens the port for a printout (closing one still open) and reads its
// status once: the device's own where it has one, else `porta_pronta` when the
// port opened for writing and `porta_guasta` when it did not.
std::uint8_t apri_porta();
// Bytes to the printer. Output errors are not reported: the status read
// by apri_porta() is the only check, as on the DOS printer. Opens the port
// first if no printout has.
void scrivi_porta(std::string_view byte);
// Hands everything to the printer and closes the port: the printout is
// done (a filter reading the FIFO sees its end).
void chiudi_porta();

// A parallel port's status register (what LPGETSTATUS gives) in the BIOS
// bit meanings: the error and acknowledge lines are active low, and the
// three low bits are not status lines.
std::uint8_t stato_bios(int registro);

} // namespace platform

// What every command shares: the files named on the command line, the
// country list.
#pragma once

#include "command/command_error.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace command {

// A path from the command line, as the operator meant it: relative to the
// directory the program was started in, not to the archive it entered.
std::string percorso_utente(const std::string& p);

// The names of country.lst, from country 1; when it fails, the message
// and the exit code. A list read only in part is not
// used: its numbering would be wrong.
errore lista_dei_paesi(std::vector<std::string>& nomi);

// The most read from what is not a regular file (a pipe, a terminal, a
// device): a lifetime log is a few hundred MB, and an endless stream
// such as /dev/zero has to end somewhere.
inline constexpr std::size_t massimo_da_flusso = std::size_t{1} << 30;
// Why a stream past `massimo` bytes is not read, for every command that
// reads one.
std::string oltre_il_massimo_da_flusso(std::size_t massimo = massimo_da_flusso);

// A number from 1 to `massimo` written in decimal, or 0.
int numero_paese(std::string_view s, int massimo);

} // namespace command

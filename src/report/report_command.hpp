// `quivo report`: run in the archive directory with its own arguments;
// returns its exit code (the exchange's: exchange_commands.hpp).
#pragma once

#include <span>
#include <string>

namespace report {

int esegui_report(std::span<const std::string> args);

} // namespace report

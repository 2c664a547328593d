// quivo backup [-o FILE] [--list] and quivo restore FILE DIR.
#pragma once

#include <span>
#include <string>

namespace cli {

int esegui_backup(std::span<const std::string> args);
int esegui_restore(std::span<const std::string> args);

} // namespace cli

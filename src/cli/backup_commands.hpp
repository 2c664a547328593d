// quivo backup [-o FILE] [--list] and quivo restore FILE DIR.
#pragma once

#include "command/command_error.hpp"
#include "command/command_options.hpp"

namespace cli {

// Their usage, for --help and after a word they can't take.
extern const char* const uso_backup;
extern const char* const uso_restore;

command::errore esegui_backup(const command::parole& p);
// Whether the backup command works on the archive: listing the backups
// reads none and writes nothing, wherever it is run.
bool backup_nell_archivio(const command::parole& p);
command::errore esegui_restore(const command::parole& p);

} // namespace cli

// A backup put back into a folder of its own, never making things worse:
// the whole backup is checked before anything is written, then written
// into a hidden folder and moved into place only when all of it is on
// the disk. On any failure the folder is as it was: not there, or empty.
#pragma once

#include "backup/backup_file.hpp"

#include <string>

namespace backup {

// Restores the backup `file` into `cartella`, which must not exist or be
// empty. With `ai_segnali` an end signal stops it (and then ends the
// program, with nothing left behind).
esito ripristina(const std::string& file, const std::string& cartella, bool ai_segnali = true);

} // namespace backup

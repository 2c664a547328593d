// A folder's entries flushed to the disk, once a file has been renamed
// into it: the one way every rename of the program is made to last.
#pragma once

#include <string>

namespace archive {

// Nothing is reported: the rename is done, and a failure to flush the
// folder can't undo it.
void sincronizza_cartella(const std::string& cartella);

} // namespace archive

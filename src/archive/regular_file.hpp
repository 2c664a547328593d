// Only a regular file is read as one: a FIFO under the name must not block
// the open waiting for a writer, and a device (a link to /dev/zero) would
// never end. The one way every file the program reads is opened.
#pragma once

#include <string>

namespace archive {

// The descriptor of `nome` opened for reading (blocking reads from here),
// or minus the errno: EISDIR for a directory, ENODEV for anything else
// that is not a regular file.
int apri_file_normale(const std::string& nome);

} // namespace archive

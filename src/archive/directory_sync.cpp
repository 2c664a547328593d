#include "archive/directory_sync.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace archive {

void sincronizza_cartella(const std::string& cartella) {
    const int d = ::open(cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return;
    ::fsync(d);
    ::close(d);
}

} // namespace archive

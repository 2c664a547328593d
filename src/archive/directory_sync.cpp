#include "archive/directory_sync.hpp"

#include "base/file_descriptor.hpp"
#include "base/interrupted_call.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace archive {

void sincronizza_cartella(const std::string& cartella) {
    const base::descrittore d(base::ritenta([&] { return ::open(cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (d.aperto()) ::fsync(d.fd());
}

} // namespace archive

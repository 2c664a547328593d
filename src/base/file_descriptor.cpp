#include "base/file_descriptor.hpp"

#include <cerrno>
#include <unistd.h>

namespace base {

descrittore& descrittore::operator=(descrittore&& altro) noexcept {
    if (this != &altro) {
        chiudi();
        fd_ = altro.rilascia();
    }
    return *this;
}

int chiudi(int fd) noexcept { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }

int descrittore::chiudi() noexcept { return fd_ < 0 ? 0 : base::chiudi(rilascia()); }

} // namespace base

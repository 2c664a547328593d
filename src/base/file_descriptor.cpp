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

int descrittore::chiudi() noexcept {
    if (fd_ < 0) return 0;
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0 || errno == EINTR ? 0 : errno;
}

} // namespace base

#include "archive/regular_file.hpp"

#include "archive/archive_names.hpp"
#include "base/interrupted_call.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

int apri_file_normale(const std::string& nome) {
    const auto apri = [](const std::string& n) {
        return base::ritenta([&] { return ::open(n.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); });
    };
    int fd = apri(nome);
    if (fd < 0 && errno == ENOENT)
        if (const auto altro = altro_caso(nome)) fd = apri(*altro);
    if (fd < 0) return -errno;
    struct stat st;
    const bool letto = ::fstat(fd, &st) == 0;
    if (!letto || !S_ISREG(st.st_mode)) {
        const int e = !letto ? errno : S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        return -e;
    }
    const int flag = ::fcntl(fd, F_GETFL);
    if (flag >= 0) ::fcntl(fd, F_SETFL, flag & ~O_NONBLOCK);
    return fd;
}

} // namespace archive

#include "base/whole_file.hpp"

#include "base/interrupted_call.hpp"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace base {

int leggi_intero(int fd, std::size_t massimo, std::string& testo) {
    testo.clear();
    char blocco[16384];
    for (;;) {
        // One byte past the bound tells a file that goes on.
        const std::size_t chiesti = std::min(sizeof blocco, massimo + 1 - testo.size());
        const ssize_t n = ritenta([&] { return ::read(fd, blocco, chiesti); });
        if (n < 0) {
            testo.clear();
            return errno;
        }
        if (n == 0) return 0;
        testo.append(blocco, static_cast<std::size_t>(n));
        if (testo.size() > massimo) {
            testo.clear();
            return EFBIG;
        }
    }
}

} // namespace base

#include "exchange/scratch_file.hpp"

#include "base/file_descriptor.hpp"
#include "base/interrupted_call.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace exchange {

bool deposito::apri() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string cartella = tmp && *tmp ? tmp : "/tmp";
    fd_ = base::descrittore(base::ritenta([&] { return ::open(cartella.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); }));
    if (fd_.aperto()) return true;
    // A file system without files of no name: one of a unique name,
    // unlinked at once.
    std::string nome = cartella + "/quivo-XXXXXX";
    fd_ = base::descrittore(::mkostemp(nome.data(), O_CLOEXEC));
    if (!fd_.aperto()) return false;
    ::unlink(nome.c_str());
    return true;
}

bool deposito::metti(std::string_view byte, std::uint64_t& dove) {
    if (guasto_ || (!fd_.aperto() && !apri())) {
        guasto_ = true;
        return false;
    }
    for (std::size_t fatto = 0; fatto < byte.size();) {
        const ssize_t k = base::ritenta(
            [&] { return ::pwrite(fd_.fd(), byte.data() + fatto, byte.size() - fatto, static_cast<off_t>(fine_ + fatto)); });
        if (k <= 0) {
            // A full disk: what is not kept here stays in memory.
            guasto_ = true;
            return false;
        }
        fatto += static_cast<std::size_t>(k);
    }
    dove = fine_;
    fine_ += byte.size();
    return true;
}

int deposito::leggi(std::uint64_t da, char* dove, std::size_t quanti) const {
    for (std::size_t fatto = 0; fatto < quanti;) {
        const ssize_t k = base::ritenta([&] { return ::pread(fd_.fd(), dove + fatto, quanti - fatto, static_cast<off_t>(da + fatto)); });
        if (k < 0) return errno;
        if (k == 0) return EIO;
        fatto += static_cast<std::size_t>(k);
    }
    return 0;
}

} // namespace exchange

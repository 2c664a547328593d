#include "platform/printer_port.hpp"

#include "base/interrupted_call.hpp"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Printouts go out a byte at a time; the kernel sees them in blocks.
constexpr std::size_t blocco = 8192;

struct porta {
    int fd = -1;
    bool tentata = false; // apri_porta() has run for this printout
    bool rotta = false;   // a write failed: the rest of the printout is dropped
    std::string attesa;   // bytes not yet written

    ~porta() { chiudi_porta(); }
};

porta p;

// One write of everything, with SIGPIPE held back: a filter that stops
// reading the FIFO must not kill the logbook.
void svuota() {
    if (p.fd < 0 || p.rotta) {
        p.attesa.clear();
        return;
    }
    sigset_t pipe, prima;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe, &prima);
    std::size_t fatto = 0;
    while (fatto < p.attesa.size()) {
        const ssize_t n = base::ritenta([&] { return ::write(p.fd, p.attesa.data() + fatto, p.attesa.size() - fatto); });
        if (n > 0) {
            fatto += static_cast<std::size_t>(n);
        } else {
            if (n < 0 && errno == EPIPE) {
                const timespec subito{};
                sigtimedwait(&pipe, nullptr, &subito);
            }
            p.rotta = true;
            break;
        }
    }
    sigprocmask(SIG_SETMASK, &prima, nullptr);
    p.attesa.clear();
}

constexpr int modo = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY;

// The port's descriptor, or -1. Only a missing lpt1.prn is created: a
// link whose printer device is gone is a printer that is off, not a
// capture to start where the device should be.
bool tipo_ammesso(const struct stat& st) {
    return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
}

int apri_descrittore() {
    struct stat st;
    if (::lstat(nome_porta, &st) != 0) {
        if (errno != ENOENT) return -1;
        const int fd = ::open(nome_porta, modo | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    // A block device is a disk, never a printer: not even opened.
    if (::stat(nome_porta, &st) == 0 && !tipo_ammesso(st)) return -1;
    // Without a reader a FIFO refuses at once instead of blocking.
    return ::open(nome_porta, modo | O_NONBLOCK);
}

} // namespace

std::uint8_t stato_bios(int registro) {
    return static_cast<std::uint8_t>((registro & 0xF8) ^ 0x48);
}

std::uint8_t apri_porta() {
    chiudi_porta();
    p.tentata = true;
    const int fd = apri_descrittore();
    if (fd < 0) return porta_guasta;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !tipo_ammesso(st)) {
        ::close(fd);
        return porta_guasta;
    }
    std::uint8_t stato = porta_pronta;
    int registro = 0;
    if (S_ISCHR(st.st_mode) && ::ioctl(fd, LPGETSTATUS, &registro) == 0) stato = stato_bios(registro);
    // From here a busy printer or a slow filter makes the printout wait,
    // as a DOS printer did, rather than lose bytes.
    const int flag = ::fcntl(fd, F_GETFL);
    if (flag >= 0) ::fcntl(fd, F_SETFL, flag & ~O_NONBLOCK);
    p.fd = fd;
    return stato;
}

void scrivi_porta(std::string_view byte) {
    if (!p.tentata) apri_porta();
    if (p.fd < 0 || p.rotta) return;
    p.attesa.append(byte);
    if (p.attesa.size() >= blocco) svuota();
}

void chiudi_porta() {
    svuota();
    if (p.fd >= 0) ::close(p.fd);
    p.fd = -1;
    p.tentata = false;
    p.rotta = false;
}

} // namespace platform

// A file descriptor with one owner: closed when the owner goes, handed on
// by moving. The one way the program holds a descriptor it opened.
#pragma once

namespace base {

// Closes `fd`: 0, or the errno of a close that failed (data that a
// network file system could not write). Never retried on EINTR: on Linux
// the descriptor is gone then, and the close counts as done.
int chiudi(int fd) noexcept;

class descrittore {
public:
    descrittore() = default;
    explicit descrittore(int fd) noexcept : fd_(fd) {}
    ~descrittore() { chiudi(); }
    descrittore(descrittore&& altro) noexcept : fd_(altro.rilascia()) {}
    descrittore& operator=(descrittore&& altro) noexcept;
    descrittore(const descrittore&) = delete;
    descrittore& operator=(const descrittore&) = delete;

    int fd() const { return fd_; }
    bool aperto() const { return fd_ >= 0; }
    // The descriptor given up: the caller owns it now.
    int rilascia() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closed now, as base::chiudi closes it.
    int chiudi() noexcept;

private:
    int fd_ = -1;
};

} // namespace base

// A system call that a signal interrupted (EINTR) is made again: the one
// loop for every open, read, write and lock of the program.
#pragma once

#include <cerrno>

namespace base {

// `chiamata()` until it succeeds or fails for another reason than a
// signal; its result (minus one, with errno set, on failure).
template <class F>
auto ritenta(F&& chiamata) {
    for (;;) {
        const auto r = chiamata();
        if (!(r < 0 && errno == EINTR)) return r;
    }
}

} // namespace base

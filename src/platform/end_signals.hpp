// The signals that end the program quietly, in one list: the logbook ends
// through its normal way out on each, a command removes its temporary copy
// first or holds them back while a file gains its name, and the children
// the program starts get them back at their default.
#pragma once

#include <csignal>
#include <initializer_list>

namespace platform {

// Calls `f` with each signal whose default ends the process without a
// core dump (SIGKILL and SIGSTOP aside, which nothing can catch), the
// real-time ones included.
template <class F>
void per_ogni_segnale_di_fine(F&& f) {
    for (const int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                        SIGVTALRM, SIGPROF, SIGPOLL,
#ifdef SIGSTKFLT
                        SIGSTKFLT,
#endif
#ifdef SIGPWR
                        SIGPWR,
#endif
         })
        f(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
}

// Those signals as a set, for sigprocmask and posix_spawn.
inline sigset_t segnali_di_fine() {
    sigset_t s;
    sigemptyset(&s);
    per_ogni_segnale_di_fine([&](int x) { sigaddset(&s, x); });
    return s;
}

// Those signals held back while the object lives (nested: the outermost
// one holds them and lets them through again), for the instant a file
// changes its name, or for a whole piece of work that looks between two
// steps whether one came. A signal that came meanwhile is delivered once
// they are let through.
class segnali_trattenuti {
public:
    segnali_trattenuti();
    ~segnali_trattenuti();
    segnali_trattenuti(const segnali_trattenuti&) = delete;
    segnali_trattenuti& operator=(const segnali_trattenuti&) = delete;
};

// True when an end signal is waiting that would end the program once let
// through (not one ignored, not one held back before): only while they are
// held back.
bool segnale_in_attesa();

} // namespace platform

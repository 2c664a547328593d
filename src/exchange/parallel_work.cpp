/*
 * Shares independent jobs among a few threads. in_parallelo() starts a squadra whose threads, and
 * the calling one beside them, draw job numbers from one shared counter until none is left, so it
 * finishes even if no thread could be started.
 */
#include "exchange/parallel_work.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <sched.h>
#include <thread>

namespace exchange {
namespace {

// The most threads worth starting, whatever is asked.
constexpr unsigned massimo_fili = 256;

} // namespace

unsigned fili_di_lavoro() {
    if (const char* v = std::getenv("QUIVO_THREADS"); v && *v >= '0' && *v <= '9') {
        char* fine = nullptr;
        const unsigned long n = std::strtoul(v, &fine, 10);
        if (*fine == '\0' && n >= 1) return static_cast<unsigned>(std::min<unsigned long>(n, massimo_fili));
    }
    cpu_set_t cpu;
    if (sched_getaffinity(0, sizeof cpu, &cpu) == 0 && CPU_COUNT(&cpu) > 0)
        return std::min(static_cast<unsigned>(CPU_COUNT(&cpu)), massimo_fili);
    return std::clamp(std::thread::hardware_concurrency(), 1u, massimo_fili);
}

squadra::squadra(std::size_t quanti, std::function<void()> lavoro) : lavoro_(std::move(lavoro)) {
    fili_.reserve(quanti);
    sigset_t tutti, prima;
    sigfillset(&tutti);
    // A new thread inherits the mask of the one that makes it, so the signals are held back here
    // and restored after the loop.
    pthread_sigmask(SIG_SETMASK, &tutti, &prima);
    for (std::size_t i = 0; i < quanti; ++i) {
        pthread_t t;
        if (pthread_create(&t, nullptr, &squadra::avvia, this) != 0) break;
        fili_.push_back(t);
    }
    pthread_sigmask(SIG_SETMASK, &prima, nullptr);
}

squadra::~squadra() {
    for (const pthread_t t : fili_) pthread_join(t, nullptr);
}

void* squadra::avvia(void* s) {
    static_cast<squadra*>(s)->lavoro_();
    return nullptr;
}

void in_parallelo(std::size_t quanti, unsigned fili, const std::function<void(std::size_t)>& lavoro) {
    std::atomic<std::size_t> prossimo{0};
    const auto svolgi = [&] {
        for (std::size_t i; (i = prossimo.fetch_add(1, std::memory_order_relaxed)) < quanti;) lavoro(i);
    };
    // This thread works too, and no more are started than jobs: 3 jobs on 8 threads give min(7, 2)
    // = 2. `s` is declared after the counter, so it joins before that goes.
    const std::size_t altri = std::min<std::size_t>(fili ? fili - 1 : 0, quanti ? quanti - 1 : 0);
    squadra s(altri, svolgi);
    svolgi();
}

} // namespace exchange

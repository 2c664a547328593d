#include "exchange/parallel_work.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace scambio {
namespace {

// The most threads worth starting, whatever is asked.
constexpr unsigned massimo_fili = 256;

struct lavori {
    const std::function<void(std::size_t)>& lavoro;
    std::size_t quanti;
    std::atomic<std::size_t> prossimo{0};

    void svolgi() {
        for (std::size_t i; (i = prossimo.fetch_add(1, std::memory_order_relaxed)) < quanti;) lavoro(i);
    }
    static void* filo(void* l) {
        static_cast<lavori*>(l)->svolgi();
        return nullptr;
    }
};

} // namespace

unsigned fili_di_lavoro() {
    if (const char* v = std::getenv("QUIVO_THREADS"); v && *v) {
        char* fine = nullptr;
        const unsigned long n = std::strtoul(v, &fine, 10);
        if (*fine == '\0' && n >= 1 && v[0] >= '0' && v[0] <= '9') return static_cast<unsigned>(std::min<unsigned long>(n, massimo_fili));
    }
    cpu_set_t cpu;
    if (sched_getaffinity(0, sizeof cpu, &cpu) == 0 && CPU_COUNT(&cpu) > 0)
        return std::min(static_cast<unsigned>(CPU_COUNT(&cpu)), massimo_fili);
    return std::clamp(std::thread::hardware_concurrency(), 1u, massimo_fili);
}

void in_parallelo(std::size_t quanti, unsigned fili, const std::function<void(std::size_t)>& lavoro) {
    lavori l{lavoro, quanti};
    // pthread rather than std::thread: a thread that can't be started is
    // an answer to go on without it, not an exception.
    std::vector<pthread_t> avviati;
    const std::size_t altri = std::min<std::size_t>(fili ? fili - 1 : 0, quanti ? quanti - 1 : 0);
    for (std::size_t i = 0; i < altri; ++i) {
        pthread_t t;
        if (pthread_create(&t, nullptr, &lavori::filo, &l) != 0) break;
        avviati.push_back(t);
    }
    l.svolgi();
    for (const pthread_t t : avviati) pthread_join(t, nullptr);
}

} // namespace scambio

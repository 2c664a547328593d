// Independent jobs on the machine's cores.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <pthread.h>

namespace exchange {

// The threads the import and the export work with: QUIVO_THREADS when
// it is a number from 1 on (1: all on one thread, as a test compares),
// else one per core the program may run on.
unsigned fili_di_lavoro();

// Threads that run `lavoro` beside this one, joined when the team ends.
// pthread rather than std::thread: a thread that can't be started is an
// answer to go on without it, not an exception; so the work must get done
// without them, only later. The threads start with every signal held
// back, so that a signal reaches this thread, whose handlers know what
// the command has written so far.
class squadra {
public:
    squadra(std::size_t quanti, std::function<void()> lavoro);
    ~squadra();
    squadra(const squadra&) = delete;
    squadra& operator=(const squadra&) = delete;
    // The threads that could be started.
    std::size_t avviati() const { return fili_.size(); }

private:
    static void* avvia(void* s);
    std::function<void()> lavoro_;
    std::vector<pthread_t> fili_;
};

// Runs lavoro(0) ... lavoro(quanti - 1), each once, on up to `fili`
// threads, this one among them, and returns when all are done.
void in_parallelo(std::size_t quanti, unsigned fili, const std::function<void(std::size_t)>& lavoro);

} // namespace exchange

// Independent jobs on the machine's cores.
#pragma once

#include <cstddef>
#include <functional>

namespace scambio {

// The threads the import works with: QUIVO_THREADS when it is a number
// from 1 on (1: all on one thread, as a test compares), else one per core
// the program may run on.
unsigned fili_di_lavoro();

// Runs lavoro(0) ... lavoro(quanti - 1), each once, on up to `fili`
// threads, this one among them, and returns when all are done. A thread
// that can't be started leaves its share to the others: the jobs are
// the same, only done later.
void in_parallelo(std::size_t quanti, unsigned fili, const std::function<void(std::size_t)>& lavoro);

} // namespace scambio

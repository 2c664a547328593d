#include "platform/end_signals.hpp"

namespace platform {
namespace {

sigset_t maschera_precedente;
int trattenuti = 0;

} // namespace

segnali_trattenuti::segnali_trattenuti() {
    if (trattenuti++ > 0) return;
    const sigset_t s = segnali_di_fine();
    ::sigprocmask(SIG_BLOCK, &s, &maschera_precedente);
}

segnali_trattenuti::~segnali_trattenuti() {
    if (--trattenuti > 0) return;
    ::sigprocmask(SIG_SETMASK, &maschera_precedente, nullptr);
}

bool segnale_in_attesa() {
    if (trattenuti == 0) return false;
    sigset_t s;
    if (::sigpending(&s) != 0) return false;
    bool in_attesa = false;
    per_ogni_segnale_di_fine([&](int x) {
        if (sigismember(&s, x) == 1 && sigismember(&maschera_precedente, x) != 1) {
            // A signal ignored from the start (nohup) stays ignored.
            struct sigaction sa {};
            if (::sigaction(x, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN) return;
            in_attesa = true;
        }
    });
    return in_attesa;
}

} // namespace platform

#include "platform/name_lookup.hpp"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <netdb.h>
#include <vector>

namespace platform {

// The C library's request and what it reads while it works, on the heap:
// one given up outlives its owner until the C library is done with it.
struct richiesta_del_nome {
    std::string host, porta;
    addrinfo suggerimenti{};
    gaicb blocco{};
};

namespace {

using orologio = std::chrono::steady_clock;

// The C library sets a request's code before its list of addresses (the
// code, then ar_result): a request is done with, and ours again, only once
// its list has moved off this mark.
addrinfo ancora_niente{};

bool finita(richiesta_del_nome& r) {
    return gai_error(&r.blocco) != EAI_INPROGRESS &&
           std::atomic_ref<addrinfo*>(r.blocco.ar_result).load(std::memory_order_acquire) != &ancora_niente;
}

void libera(richiesta_del_nome* r) {
    if (r->blocco.ar_result && r->blocco.ar_result != &ancora_niente) ::freeaddrinfo(r->blocco.ar_result);
    delete r;
}

// The lookups given up while the C library was still at them, freed once
// it is done. Never destroyed: one may still run when the program ends.
std::vector<richiesta_del_nome*>& lasciate() {
    static auto* const l = new std::vector<richiesta_del_nome*>;
    return *l;
}

// So many given up and still running mean the name servers answer no
// one: no more are piled on them (each holds a thread of the C library).
constexpr std::size_t lasciate_al_massimo = 8;

void raccogli() {
    std::erase_if(lasciate(), [](richiesta_del_nome* r) {
        if (!finita(*r)) return false;
        libera(r);
        return true;
    });
}

// Taken out of the C library's queue when it has not started on it yet,
// else left to it.
void lascia_andare(richiesta_del_nome* r) {
    if (gai_cancel(&r->blocco) == EAI_CANCELED) {
        delete r;
        return;
    }
    lasciate().push_back(r);
}

} // namespace

ricerca_del_nome::~ricerca_del_nome() { lascia(); }

void ricerca_del_nome::lascia() {
    if (richiesta_) lascia_andare(richiesta_);
    richiesta_ = nullptr;
    if (trovati_) ::freeaddrinfo(trovati_);
    trovati_ = nullptr;
}

bool ricerca_del_nome::avvia(const std::string& host, int porta, std::chrono::milliseconds entro) {
    lascia();
    raccogli();
    scadenza_ = orologio::now() + entro;
    stato_ = stato::non_trovato;
    addrinfo suggerimenti{};
    suggerimenti.ai_family = AF_UNSPEC;
    suggerimenti.ai_socktype = SOCK_STREAM;
    suggerimenti.ai_flags = AI_NUMERICSERV;
    const std::string servizio = std::to_string(porta);
    addrinfo numerico = suggerimenti;
    numerico.ai_flags |= AI_NUMERICHOST;
    if (::getaddrinfo(host.c_str(), servizio.c_str(), &numerico, &trovati_) == 0 && trovati_) {
        stato_ = stato::trovato;
        return true;
    }
    trovati_ = nullptr;
    if (lasciate().size() >= lasciate_al_massimo) return false;
    auto r = std::make_unique<richiesta_del_nome>();
    r->host = host;
    r->porta = servizio;
    r->suggerimenti = suggerimenti;
    r->blocco.ar_name = r->host.c_str();
    r->blocco.ar_service = r->porta.c_str();
    r->blocco.ar_request = &r->suggerimenti;
    r->blocco.ar_result = &ancora_niente;
    gaicb* lista[] = {&r->blocco};
    // On a failure the request was never queued: it is ours to free.
    if (getaddrinfo_a(GAI_NOWAIT, lista, 1, nullptr) != 0) return false;
    richiesta_ = r.release();
    stato_ = stato::in_corso;
    return true;
}

ricerca_del_nome::stato ricerca_del_nome::guarda() {
    if (stato_ != stato::in_corso) return stato_;
    if (finita(*richiesta_)) {
        const int e = gai_error(&richiesta_->blocco);
        addrinfo* a = richiesta_->blocco.ar_result;
        delete richiesta_;
        richiesta_ = nullptr;
        if (e == 0 && a) {
            trovati_ = a;
            stato_ = stato::trovato;
        } else {
            if (a) ::freeaddrinfo(a);
            stato_ = stato::non_trovato;
        }
        return stato_;
    }
    if (orologio::now() >= scadenza_) {
        lascia_andare(richiesta_);
        richiesta_ = nullptr;
        stato_ = stato::scaduto;
    }
    return stato_;
}

ricerca_del_nome::stato ricerca_del_nome::aspetta(std::chrono::milliseconds ms) {
    const auto fino = std::min(orologio::now() + ms, scadenza_);
    while (guarda() == stato::in_corso) {
        const auto resto = std::chrono::duration_cast<std::chrono::nanoseconds>(fino - orologio::now()).count();
        if (resto <= 0) break;
        const timespec t{static_cast<std::time_t>(resto / 1'000'000'000), static_cast<long>(resto % 1'000'000'000)};
        const gaicb* lista[] = {&richiesta_->blocco};
        // Back at the end, at the time or at a signal: looked at again.
        gai_suspend(lista, 1, &t);
    }
    return guarda();
}

} // namespace platform

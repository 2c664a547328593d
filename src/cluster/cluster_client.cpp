/*
 * Keeps one telnet connection to the node alive through a state machine that turno() steps: pause,
 * name lookup, connect, wait for the login prompt, logged in. Failures end in chiudi(), which
 * drops the socket, sets the next pause and returns to the first phase, so turno() starts again by
 * itself. scadenza_ belongs to the current phase and is set anew on entering a phase that has a
 * time limit. Bytes read go through flusso_ to become lines and then spots, while replies and the
 * call sign gather in uscita_ until scrivi() can send them.
 */
#include "cluster/cluster_client.hpp"

#include "base/interrupted_call.hpp"
#include "platform/ascii.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cluster {
namespace {

// Capped at a minute, so a longer deadline is reached over several turns: 15 minutes of allowed
// silence come back as 60000 each time until less is left. A moment already past gives 0.
unsigned ms_fino_a(std::chrono::steady_clock::time_point t) {
    const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(t - std::chrono::steady_clock::now()).count();
    return resto <= 0 ? 0U : static_cast<unsigned>(std::min<long long>(resto, 60'000));
}

// Whole seconds, rounded up: a pause of 400 ms is no "0 s".
std::string secondi(unsigned ms) { return std::to_string((ms + 999) / 1000); }

std::string perche_errno(int e) {
    switch (e) {
    case ECONNREFUSED: return "connessione rifiutata";
    case ETIMEDOUT: return "nessuna risposta";
    case EHOSTUNREACH:
    case ENETUNREACH: return "rete irraggiungibile";
    case ECONNRESET: return "connessione interrotta dal nodo";
    default: return std::strerror(e);
    }
}

// The end of a prompt that asks for the call sign: DXSpider's "login: ",
// other nodes' "Please enter your call: ".
bool chiede_il_nominativo(std::string_view riga) {
    while (!riga.empty() && riga.back() == ' ') riga.remove_suffix(1);
    // The line's letters are lowered before comparing but those of `fine` are not, so the endings
    // passed in must be lower case.
    auto finisce = [&riga](std::string_view fine) {
        if (riga.size() < fine.size()) return false;
        for (std::size_t i = 0; i < fine.size(); ++i) {
            if (platform::minuscola(riga[riga.size() - fine.size() + i]) != fine[i]) return false;
        }
        return true;
    };
    return finisce("login:") || finisce("call:") || finisce("callsign:");
}

} // namespace

// Opens nothing: the phase starts as a pause whose deadline is now, so the first turno() makes the
// first try.
client_cluster::client_cluster(settings::nodo_cluster nodo, std::string nominativo, tempi_cluster tempi)
    : nodo_(std::move(nodo)), nominativo_(std::move(nominativo)), tempi_(tempi) {
    // The parameter hides the method of the same name, hence this->; the parameter has also been
    // moved from by now.
    stato_ = "mi collego a " + this->nodo();
    scadenza_ = orologio::now();
}

client_cluster::~client_cluster() {
    if (fd_ >= 0) ::close(fd_);
}

// An IPv6 address has colons of its own, so it goes in brackets to keep the port apart: ::1 with
// port 7300 gives [::1]:7300.
std::string client_cluster::nodo() const {
    const bool v6 = nodo_.host.find(':') != std::string::npos;
    return (v6 ? "[" + nodo_.host + "]" : nodo_.host) + ":" + std::to_string(nodo_.porta);
}

short client_cluster::eventi() const {
    if (fd_ < 0) return 0;
    if (fase_ == fase::si_collega) return POLLOUT;
    // POLLOUT is asked for only with something to send: an idle socket is nearly always writable,
    // and the caller's poll would return at once every time.
    return static_cast<short>(POLLIN | (uscita_.empty() ? 0 : POLLOUT));
}

// The one way back to the pause, whatever went wrong. With the default times, failures in a row
// wait 5, 10, 20, 40, 80 and 160 s, then 300 s from there on, since 320 passes the maximum.
void client_cluster::chiudi(const std::string& perche) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    const auto ora = orologio::now();
    // A connection that served a while was no failure of the node's.
    if (fase_ == fase::dentro && ora - collegato_ >= std::chrono::milliseconds(tempi_.durata_buona_ms))
        pausa_ms_ = 0;
    pausa_ms_ = pausa_ms_ == 0 ? tempi_.prima_pausa_ms : std::min(pausa_ms_ * 2, tempi_.pausa_massima_ms);
    // Changed after the test above, which needs the phase the connection ended in.
    fase_ = fase::in_pausa;
    scadenza_ = ora + std::chrono::milliseconds(pausa_ms_);
    // A half line or unsent bytes of the old connection must not run into the next one.
    flusso_ = flusso_telnet{};
    uscita_.clear();
    perche_ = perche;
    stato_ = nodo() + ": " + perche + "; riprovo fra " + secondi(pausa_ms_) + " s";
}

unsigned client_cluster::ms_al_tentativo() const { return fase_ == fase::in_pausa ? ms_fino_a(scadenza_) : 0; }

void client_cluster::avvia() {
    ++tentativi_;
    stato_ = "mi collego a " + nodo();
    // It pointed into the addresses of the previous lookup, which a new one replaces.
    prossimo_ = nullptr;
    if (!nome_.avvia(nodo_.host, nodo_.porta, std::chrono::milliseconds(tempi_.risoluzione_ms))) {
        chiudi("non riesco a cercare il nome");
        return;
    }
    fase_ = fase::risolve;
    // The lookup keeps its own time limit; copying it here lets turno() compute its wait as in the
    // other phases.
    scadenza_ = nome_.scadenza();
    // An address is read at once.
    if (nome_.guarda() == platform::ricerca_del_nome::stato::trovato) {
        prossimo_ = nome_.indirizzi();
        prova_indirizzo();
    }
}

// The next address of the lookup: a non-blocking connect, finished when
// the socket becomes writable.
void client_cluster::prova_indirizzo() {
    // The reason given when the list of addresses is empty and the loop never runs.
    int ultimo_errore = ECONNREFUSED;
    for (; prossimo_; prossimo_ = prossimo_->ai_next) {
        const addrinfo* a = prossimo_;
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            ultimo_errore = errno;
            continue;
        }
        const int si = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &si, sizeof si);
        // A connect that succeeds at once takes the same road as one in progress: the next turn
        // finds the socket writable and goes on from there.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
            fd_ = fd;
            // Moved on before returning, so that if this address fails later turno() resumes from
            // the one after it. Each address gets a full connessione_ms.
            prossimo_ = a->ai_next;
            fase_ = fase::si_collega;
            scadenza_ = orologio::now() + std::chrono::milliseconds(tempi_.connessione_ms);
            return;
        }
        ultimo_errore = errno;
        ::close(fd);
    }
    chiudi(perche_errno(ultimo_errore));
}

// Sends what the socket takes now; the rest stays in uscita_, and eventi() then asks for POLLOUT.
void client_cluster::scrivi() {
    while (fd_ >= 0 && !uscita_.empty()) {
        // MSG_NOSIGNAL turns a write to a connection closed by the node into an error, where
        // SIGPIPE would by default end the program.
        const ssize_t n = base::ritenta([&] { return ::send(fd_, uscita_.data(), uscita_.size(), MSG_NOSIGNAL | MSG_DONTWAIT); });
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n < 0) {
            chiudi(perche_errno(errno));
            return;
        }
        uscita_.erase(0, static_cast<std::size_t>(n));
    }
}

void client_cluster::leggi(std::vector<spot>& arrivati) {
    // A bounded share each turn, so a fast node never starves the keys.
    char blocco[16 * 1024];
    std::vector<std::string> righe;
    // At most 4 blocks of 16 KiB, 64 KiB in a turn; what is left stays in the socket and wakes the
    // next poll.
    for (int volte = 0; volte < 4 && fd_ >= 0; ++volte) {
        const ssize_t n = base::ritenta([&] { return ::recv(fd_, blocco, sizeof blocco, MSG_DONTWAIT); });
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // Zero bytes means the node closed in good order; a negative count here is a real error,
        // the would-block case having left the loop above.
        if (n <= 0) {
            chiudi(n == 0 ? "il nodo ha chiuso la connessione" : perche_errno(errno));
            return;
        }
        ultimo_byte_ = orologio::now();
        righe.clear();
        flusso_.accogli(std::string_view(blocco, static_cast<std::size_t>(n)), righe);
        // Negotiation replies are queued before the call sign, if the prompt came in the same
        // block.
        uscita_ += flusso_.risposte();
        flusso_.risposte().clear();
        for (const std::string& r : righe) {
            if (fase_ == fase::attende_login) {
                if (chiede_il_nominativo(r)) {
                    uscita_ += nominativo_ + "\r\n";
                    fase_ = fase::dentro;
                    stato_ = "collegato a " + nodo() + " come " + nominativo_;
                }
                // Until the login, lines are searched for the prompt alone: a spot in the greeting
                // is not taken. Those after the prompt in the same block already are.
                continue;
            }
            if (auto s = leggi_spot(r)) {
                recenti_.push_back(*s);
                if (recenti_.size() > spot_tenuti) recenti_.pop_front();
                // Moved last, because the copy for recenti_ is made from it first.
                arrivati.push_back(std::move(*s));
            }
        }
        // DXSpider's "login: " has no line end.
        if (fase_ == fase::attende_login && chiede_il_nominativo(flusso_.in_corso())) {
            uscita_ += nominativo_ + "\r\n";
            fase_ = fase::dentro;
            stato_ = "collegato a " + nodo() + " come " + nominativo_;
        }
        // Tested after the complete lines were handled, so the spots that came before the endless
        // one are still handed over.
        if (flusso_.inondato()) {
            chiudi("una riga senza fine (oltre 64 KiB)");
            return;
        }
    }
    // Reached also when nothing was read, so bytes left from an earlier turn are tried again here.
    scrivi();
}

// One step of the current phase. The steps may call chiudi() or prova_indirizzo(), which change
// phase and deadline, so the wait is worked out from scadenza_ after them.
unsigned client_cluster::turno(std::vector<spot>& arrivati) {
    const auto ora = orologio::now();
    switch (fase_) {
    case fase::in_pausa:
        if (ora < scadenza_) return ms_fino_a(scadenza_);
        avvia();
        // The lookup has no descriptor to poll, so it is looked at again in 10 ms; if avvia() got
        // past it or failed, the new deadline counts.
        return fase_ == fase::risolve ? 10 : ms_fino_a(scadenza_);
    case fase::risolve:
        switch (nome_.guarda()) {
        case platform::ricerca_del_nome::stato::in_corso: return std::min(ms_fino_a(scadenza_), 20U);
        case platform::ricerca_del_nome::stato::trovato:
            prossimo_ = nome_.indirizzi();
            prova_indirizzo();
            break;
        case platform::ricerca_del_nome::stato::scaduto:
            chiudi("il nome " + nodo_.host + " non si trova in tempo");
            break;
        case platform::ricerca_del_nome::stato::nessuna:
        case platform::ricerca_del_nome::stato::non_trovato:
            chiudi("il nome " + nodo_.host + " non si trova");
            break;
        }
        return ms_fino_a(scadenza_);
    case fase::si_collega: {
        // A poll of 0 ms just asks. A refused connection also makes it return 1, through POLLERR
        // or POLLHUP, so SO_ERROR has to tell success from failure.
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 0) == 1) {
            int errore = 0;
            socklen_t l = sizeof errore;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &errore, &l);
            if (errore != 0) {
                ::close(fd_);
                // Cleared before going on: chiudi() would otherwise close the same number a second
                // time.
                fd_ = -1;
                if (prossimo_) {
                    prova_indirizzo();
                    return ms_fino_a(scadenza_);
                }
                chiudi(perche_errno(errore));
                return ms_fino_a(scadenza_);
            }
            fase_ = fase::attende_login;
            collegato_ = ultimo_byte_ = ora;
            // Fixed from the moment of connection: a node that keeps sending text without asking
            // for the call does not extend it.
            scadenza_ = ora + std::chrono::milliseconds(tempi_.saluto_ms);
            stato_ = "collegato a " + nodo() + ", attendo la richiesta del nominativo";
            return ms_fino_a(scadenza_);
        }
        if (ora >= scadenza_) chiudi("nessuna risposta in " + secondi(tempi_.connessione_ms) + " s");
        return ms_fino_a(scadenza_);
    }
    case fase::attende_login:
    case fase::dentro:
        break;
    }
    leggi(arrivati);
    // leggi() may have closed the connection; scadenza_ is then the end of the pause.
    if (fd_ < 0) return ms_fino_a(scadenza_);
    if (fase_ == fase::attende_login) {
        if (orologio::now() >= scadenza_) {
            chiudi("nessuna richiesta del nominativo in " + secondi(tempi_.saluto_ms) + " s");
            return ms_fino_a(scadenza_);
        }
        return ms_fino_a(scadenza_);
    }
    // Unlike the login limit, this one moves forward with every block received.
    const auto muto = ultimo_byte_ + std::chrono::milliseconds(tempi_.silenzio_ms);
    if (orologio::now() >= muto) {
        chiudi("nessun dato da " + secondi(tempi_.silenzio_ms) + " s");
        return ms_fino_a(scadenza_);
    }
    return ms_fino_a(muto);
}

} // namespace cluster

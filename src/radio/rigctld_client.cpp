#include "radio/rigctld_client.hpp"

#include "base/interrupted_call.hpp"
#include "radio/rigctld_reply.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

namespace radio {
namespace {

// The frequency, then the mode once the frequency's answer is in; with
// --vfo each names the current VFO (without it the word would be read as
// commands of their own). Never both at once: rigctld writes each answer
// apart, and the second, held back by Nagle's rule until the first is
// acknowledged, would wait for this side's delayed acknowledgement,
// 40 ms on Linux, ten times the two questions one after the other.
constexpr const char* frequenza = "+f\n";
constexpr const char* frequenza_vfo = "+f currVFO\n";
constexpr const char* modo = "+m\n";
constexpr const char* modo_vfo = "+m currVFO\n";
constexpr const char* verifica_vfo = "+\\chk_vfo\n";

} // namespace

collegamento_rigctld::collegamento_rigctld(std::string host, int porta) : host_(std::move(host)), porta_(porta) {}

collegamento_rigctld::~collegamento_rigctld() { chiudi(); }

void collegamento_rigctld::chiudi() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void collegamento_rigctld::fallisci(guasto g, int errore) {
    // What came late must never be taken for the answer to the next
    // question: a question that fails takes its connection with it.
    chiudi();
    fase_ = fase::riposo;
    ultima_ = {};
    ultima_.esito = g;
    ultima_.errore = errore;
}

void collegamento_rigctld::chiedi() {
    if (fase_ != fase::riposo) return;
    scadenza_ = orologio::now() + std::chrono::milliseconds(tempo_di_risposta_ms);
    ricevuto_.clear();
    riusata_ = false;
    if (fd_ >= 0) {
        // Anything the daemon sent unasked, or its end, means the
        // connection no longer holds: a new one.
        char c;
        const ssize_t n = ::recv(fd_, &c, 1, MSG_DONTWAIT | MSG_PEEK);
        if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) chiudi();
    }
    if (fd_ >= 0) {
        riusata_ = true;
        chiesto_il_modo_ = false;
        invia(vfo_ ? frequenza_vfo : frequenza, fase::risposta);
        return;
    }
    if (indirizzi_.empty()) {
        // Found once a run; a lookup that a question before left under
        // way is the one taken up.
        if (nome_.guarda() != platform::ricerca_del_nome::stato::in_corso &&
            !nome_.avvia(host_, porta_, std::chrono::milliseconds(tempo_del_nome_ms))) {
            fallisci(guasto::indirizzo);
            return;
        }
        fase_ = fase::nome;
        guarda_il_nome();
        return;
    }
    apri(0, ECONNREFUSED);
}

// The lookup looked at: its addresses kept and the connection begun once
// it has them.
void collegamento_rigctld::guarda_il_nome() {
    switch (nome_.guarda()) {
    case platform::ricerca_del_nome::stato::in_corso: return;
    case platform::ricerca_del_nome::stato::trovato: break;
    case platform::ricerca_del_nome::stato::scaduto: fallisci(guasto::indirizzo, ETIMEDOUT); return;
    case platform::ricerca_del_nome::stato::nessuna:
    case platform::ricerca_del_nome::stato::non_trovato: fallisci(guasto::indirizzo); return;
    }
    for (const addrinfo* a = nome_.indirizzi(); a; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        sockaddr_storage s{};
        std::memcpy(&s, a->ai_addr, a->ai_addrlen);
        indirizzi_.push_back(s);
        lunghezze_.push_back(a->ai_addrlen);
    }
    if (indirizzi_.empty()) {
        fallisci(guasto::indirizzo);
        return;
    }
    apri(0, ECONNREFUSED);
}

// The connection, without waiting, to the addresses in turn from the one
// that answered last (a localhost that is ::1 first, and a rigctld that
// listens on IPv4 alone, as it does by default).
void collegamento_rigctld::apri(std::size_t da, int ultimo_errore) {
    for (std::size_t i = da; i < indirizzi_.size(); ++i) {
        indirizzo_ = (preferito_ + i) % indirizzi_.size();
        const auto& s = indirizzi_[indirizzo_];
        fd_ = ::socket(s.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) {
            ultimo_errore = errno;
            continue;
        }
        // Questions of a few bytes: none waits for another to join it.
        const int uno = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&s), lunghezze_[indirizzo_]) == 0) {
            collegato_ora();
            return;
        }
        if (errno == EINPROGRESS) {
            fase_ = fase::connessione;
            return;
        }
        ultimo_errore = errno;
        chiudi();
    }
    fallisci(guasto::rifiutata, ultimo_errore);
}

void collegamento_rigctld::collegato_ora() {
    preferito_ = indirizzo_;
    vfo_ = false;
    invia(verifica_vfo, fase::vfo);
}

void collegamento_rigctld::invia(std::string testo, fase dopo) {
    uscita_ = std::move(testo);
    inviati_ = 0;
    dopo_invio_ = dopo;
    fase_ = fase::invio;
    scrivi();
}

void collegamento_rigctld::scrivi() {
    while (inviati_ < uscita_.size()) {
        // MSG_NOSIGNAL: a daemon gone away is an error here, never a
        // SIGPIPE that would end the program.
        const ssize_t n = base::ritenta(
            [&] { return ::send(fd_, uscita_.data() + inviati_, uscita_.size() - inviati_, MSG_NOSIGNAL | MSG_DONTWAIT); });
        if (n > 0) {
            inviati_ += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            perso(n < 0 ? errno : 0);
            return;
        }
    }
    fase_ = dopo_invio_;
}

// The connection ended under the question. One kept from an earlier
// question may simply be old (the daemon restarted meanwhile): the
// question goes once more on a new one, within the same deadline.
void collegamento_rigctld::perso(int errore) {
    if (riusata_ && ricevuto_.empty()) {
        riusata_ = false;
        chiudi();
        apri(0, ECONNREFUSED);
        return;
    }
    fallisci(guasto::chiusa, errore);
}

void collegamento_rigctld::leggi() {
    char blocco[1024];
    for (;;) {
        const std::size_t posto = risposta_massima - ricevuto_.size();
        const ssize_t n = base::ritenta([&] { return ::recv(fd_, blocco, std::min(sizeof blocco, posto), MSG_DONTWAIT); });
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
            perso(n < 0 ? errno : 0);
            return;
        }
        ricevuto_.append(blocco, static_cast<std::size_t>(n));
        if (fase_ == fase::vfo) {
            std::size_t consumati = 0;
            const int v = leggi_chk_vfo(ricevuto_, consumati);
            if (v == -1 && ricevuto_.size() < risposta_massima) continue;
            if (v < 0) {
                fallisci(guasto::incomprensibile);
                return;
            }
            vfo_ = v == 1;
            ricevuto_.erase(0, consumati);
            chiesto_il_modo_ = false;
            invia(vfo_ ? frequenza_vfo : frequenza, fase::risposta);
            if (fase_ != fase::risposta) return;
        }
        if (fase_ == fase::risposta) {
            concludi();
            if (fase_ != fase::risposta) return;
        }
    }
}

void collegamento_rigctld::concludi() {
    const risposta r = leggi_risposta(ricevuto_);
    if (r.esito == risposta::stato::incompleta) {
        if (r.blocchi == 1 && !chiesto_il_modo_) {
            chiesto_il_modo_ = true;
            invia(vfo_ ? modo_vfo : modo, fase::risposta);
        }
        return;
    }
    if (r.esito == risposta::stato::sbagliata) {
        fallisci(guasto::incomprensibile);
        return;
    }
    // The daemon answered as it should: the connection stays for the
    // next question.
    fase_ = fase::riposo;
    ultima_ = {};
    ultima_.rprt = r.rprt_frequenza;
    if (r.rprt_frequenza != 0) {
        ultima_.esito = guasto::errore_hamlib;
    } else if (!r.con_frequenza) {
        ultima_.esito = guasto::senza_frequenza;
    } else {
        ultima_.esito = guasto::nessuno;
        ultima_.hz = r.hz;
        ultima_.modo = r.modo;
    }
}

bool collegamento_rigctld::avanza(int ms) {
    const auto fino = orologio::now() + std::chrono::milliseconds(std::max(ms, 0));
    while (fase_ != fase::riposo) {
        const auto adesso = orologio::now();
        if (adesso >= scadenza_) {
            // A name not found yet: its lookup goes on for the next question.
            fallisci(fase_ == fase::nome ? guasto::indirizzo : guasto::muta, fase_ == fase::nome ? ETIMEDOUT : 0);
            break;
        }
        const auto limite = std::min(fino, scadenza_);
        // Rounded up, so that the wait never ends just before its time.
        const auto resto = std::chrono::ceil<std::chrono::milliseconds>(limite - adesso).count();
        if (fase_ == fase::nome) {
            nome_.aspetta(std::chrono::milliseconds(resto));
            guarda_il_nome();
            if (fase_ == fase::nome && orologio::now() >= fino && orologio::now() < scadenza_) break;
            continue;
        }
        pollfd p{fd_, static_cast<short>(fase_ == fase::connessione || fase_ == fase::invio ? POLLOUT : POLLIN), 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(resto, 0)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            fallisci(guasto::chiusa, errno);
            break;
        }
        if (r == 0) {
            if (orologio::now() >= fino) break;
            continue;
        }
        if (fase_ == fase::connessione) {
            int errore = 0;
            socklen_t l = sizeof errore;
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &errore, &l) != 0) errore = errno;
            if (errore == 0) {
                collegato_ora();
            } else {
                chiudi();
                const std::size_t provati = (indirizzo_ + indirizzi_.size() - preferito_) % indirizzi_.size() + 1;
                apri(provati, errore);
            }
        } else if (fase_ == fase::invio) {
            scrivi();
        } else {
            leggi();
        }
    }
    return fase_ == fase::riposo;
}

const lettura& collegamento_rigctld::chiedi_e_aspetta() {
    chiedi();
    while (!avanza(tempo_di_risposta_ms)) {
    }
    return ultima_;
}

} // namespace radio

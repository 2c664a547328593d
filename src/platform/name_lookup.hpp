// A host's addresses for a TCP connection, looked up without waiting: an
// address is read at once, a name is looked up by the C library
// (getaddrinfo_a) while the caller goes on with its work and looks in
// beside it. A lookup past its deadline is given up, and nothing waits
// for it then, not even its owner's end: the C library finishes it on its
// own, and what it leaves is freed at a later lookup. The one lookup of
// every client of the network.
#pragma once

#include <chrono>
#include <string>

struct addrinfo;

namespace platform {

struct richiesta_del_nome;

class ricerca_del_nome {
public:
    enum class stato {
        nessuna,     // nothing asked yet
        in_corso,    // the C library is at it, and its deadline is ahead
        trovato,     // indirizzi() holds the addresses
        non_trovato, // no such host, or the name servers said no
        scaduto,     // no answer by the deadline: given up
    };

    ricerca_del_nome() = default;
    // Never waits, not even for a lookup under way.
    ~ricerca_del_nome();
    ricerca_del_nome(const ricerca_del_nome&) = delete;
    ricerca_del_nome& operator=(const ricerca_del_nome&) = delete;

    // Looks up `host` (a name, or an IPv4 or IPv6 address) with `porta`,
    // to be done `entro` from now, in place of any lookup before (one
    // under way is given up). An address is read here and then: found or
    // not when this returns. False when the C library could not start a
    // lookup (then non_trovato).
    bool avvia(const std::string& host, int porta, std::chrono::milliseconds entro);
    // How it stands now, never waiting; a lookup under way past its
    // deadline is given up here and then.
    stato guarda();
    // The same after waiting at most `ms` for the lookup to end, and
    // never past its deadline.
    stato aspetta(std::chrono::milliseconds ms);
    // When trovato: the addresses, in the C library's order; they last
    // until the next avvia().
    const addrinfo* indirizzi() const { return trovati_; }
    std::chrono::steady_clock::time_point scadenza() const { return scadenza_; }

private:
    void lascia();

    richiesta_del_nome* richiesta_ = nullptr; // the lookup under way
    addrinfo* trovati_ = nullptr;
    stato stato_ = stato::nessuna;
    std::chrono::steady_clock::time_point scadenza_{};
};

} // namespace platform

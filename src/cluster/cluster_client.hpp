// The connection to a DX cluster node: telnet on one non-blocking socket,
// looked after in turns that never wait (the caller polls the socket
// beside its other work). It logs in with the station's call sign when
// the node asks, answers the telnet negotiation by refusing it, and sends
// nothing else. A node that can't be reached, never asks for the login,
// falls silent, closes or floods is left and tried again after a pause
// that doubles each time, up to a few minutes.
#pragma once

#include "cluster/spot.hpp"
#include "cluster/telnet_stream.hpp"
#include "platform/name_lookup.hpp"
#include "settings/settings_file.hpp"

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace cluster {

struct tempi_cluster {
    unsigned risoluzione_ms = 10'000;    // the host name looked up
    unsigned connessione_ms = 10'000;    // the TCP connection made
    unsigned saluto_ms = 30'000;         // from the connection to the login prompt
    unsigned silenzio_ms = 15 * 60'000;  // logged in and not a byte since
    unsigned prima_pausa_ms = 5'000;     // before trying again, doubled each time
    unsigned pausa_massima_ms = 5 * 60'000;
    unsigned durata_buona_ms = 60'000;   // a connection that lived this long resets the pause
};

// The spots kept for the screen: the newest last.
inline constexpr std::size_t spot_tenuti = 300;

class client_cluster {
public:
    client_cluster(settings::nodo_cluster nodo, std::string nominativo, tempi_cluster tempi = {});
    ~client_cluster();
    client_cluster(const client_cluster&) = delete;
    client_cluster& operator=(const client_cluster&) = delete;

    // Does what is due now and returns at once: the spots that came (in
    // order) are appended to `arrivati` and kept among the recent ones.
    // Returns the milliseconds until it wants its next turn when nothing
    // comes on its socket.
    unsigned turno(std::vector<spot>& arrivati);
    // The socket to watch, and for what (0: nothing to watch now).
    int descrittore() const { return fd_; }
    short eventi() const;

    // What is happening, in words for the operator.
    const std::string& stato() const { return stato_; }
    bool dentro() const { return fase_ == fase::dentro; }
    int tentativi() const { return tentativi_; }
    unsigned pausa_ms() const { return pausa_ms_; } // the last pause before trying again
    // Between two tries: why the last one ended, and the milliseconds
    // left before the next.
    bool in_pausa() const { return fase_ == fase::in_pausa && tentativi_ > 0; }
    const std::string& perche() const { return perche_; }
    unsigned ms_al_tentativo() const;
    std::string nodo() const; // "host:port", "[v6]:port"
    const std::deque<spot>& recenti() const { return recenti_; }

private:
    using orologio = std::chrono::steady_clock;
    enum class fase { in_pausa, risolve, si_collega, attende_login, dentro };

    void avvia();
    void chiudi(const std::string& perche);
    void prova_indirizzo();
    void leggi(std::vector<spot>& arrivati);
    void scrivi();

    settings::nodo_cluster nodo_;
    std::string nominativo_;
    tempi_cluster tempi_;
    fase fase_ = fase::in_pausa;
    int fd_ = -1;
    std::string stato_;
    std::string perche_;
    int tentativi_ = 0;
    unsigned pausa_ms_ = 0;
    orologio::time_point scadenza_{};  // of the phase
    orologio::time_point collegato_{}; // when the connection was made
    orologio::time_point ultimo_byte_{};
    platform::ricerca_del_nome nome_;
    const addrinfo* prossimo_ = nullptr; // of the addresses found, the next to try
    flusso_telnet flusso_;
    std::string uscita_;
    std::deque<spot> recenti_;
};

} // namespace cluster

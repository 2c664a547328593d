// A client of Hamlib's rigctld over its text protocol (rigctld_reply.hpp):
// one connection at most, opened at the first question and kept while it
// serves. Nothing here waits longer than a question's deadline, and
// nothing waits at all unless told to: the screens move a question on
// beside their key wait, and only ENTER waits for its answer.
#pragma once

#include "platform/name_lookup.hpp"
#include "radio/radio_reading.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <sys/socket.h>

namespace radio {

// The longest a question may take, from the connection to the last byte.
// rigctld answers from the radio it holds open: a CAT read of frequency
// and mode is a few dozen bytes each way, tens of milliseconds on a serial
// line of 4800 baud and up; a quarter of a second leaves room for a slow
// radio and still feels immediate after an ENTER, while beyond it the
// radio is not answering at all (rigctld's own time-outs for a radio that
// does not answer are of a second or more, its retries on top).
inline constexpr int tempo_di_risposta_ms = 250;
// The longest the host's name may take to look up. A question does not
// wait for it past its own deadline, but the lookup goes on beside the
// next questions: a name server slower than an answer still gets its name
// found, one that says nothing in a resolver's whole time-out is given up.
inline constexpr int tempo_del_nome_ms = 5'000;

class collegamento_rigctld {
public:
    collegamento_rigctld(std::string host, int porta);
    ~collegamento_rigctld();
    collegamento_rigctld(const collegamento_rigctld&) = delete;
    collegamento_rigctld& operator=(const collegamento_rigctld&) = delete;

    // Starts a question of the frequency and the mode, connecting first
    // (the host's name looked up first) when there is no connection;
    // nothing when one is under way. Never waits.
    void chiedi();
    bool in_corso() const { return fase_ != fase::riposo; }
    // Moves the question on, waiting for the daemon at most `ms` (0: not
    // at all) and never past the question's deadline. True once it has
    // ended: ultima() is then its reading.
    bool avanza(int ms);
    // A question (or the one under way) and its answer, waited for.
    const lettura& chiedi_e_aspetta();
    const lettura& ultima() const { return ultima_; }

    const std::string& host() const { return host_; }
    int porta() const { return porta_; }
    bool collegato() const { return fd_ >= 0; }

private:
    enum class fase { riposo, nome, connessione, invio, vfo, risposta };
    using orologio = std::chrono::steady_clock;

    void guarda_il_nome();
    void apri(std::size_t da, int ultimo_errore);
    void collegato_ora();
    void invia(std::string domanda, fase dopo);
    void scrivi();
    void leggi();
    void perso(int errore);
    void chiudi();
    void fallisci(guasto g, int errore = 0);
    void concludi();

    std::string host_;
    int porta_;
    int fd_ = -1;
    fase fase_ = fase::riposo;
    fase dopo_invio_ = fase::riposo;
    orologio::time_point scadenza_{};
    // The host's addresses, found once; the one that answered last.
    platform::ricerca_del_nome nome_;
    std::vector<sockaddr_storage> indirizzi_;
    std::vector<socklen_t> lunghezze_;
    std::size_t indirizzo_ = 0, preferito_ = 0;
    bool vfo_ = false;     // rigctld runs with --vfo: every command names its VFO
    bool riusata_ = false; // the question went on a connection already open
    bool chiesto_il_modo_ = false;
    std::string uscita_;
    std::size_t inviati_ = 0;
    std::string ricevuto_; // never more than risposta_massima bytes
    lettura ultima_;
};

} // namespace radio

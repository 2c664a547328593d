// What the radio said at one moment through rigctld, or why it said
// nothing: what the QSO form, its radio row and `quivo radio` all show.
#pragma once

#include <string>

namespace radio {

// Why a question got no frequency.
enum class guasto {
    nessuno,
    indirizzo,       // the host's name not found (errore ETIMEDOUT: not in time)
    rifiutata,       // no rigctld there: the connection was refused or could not be made
    chiusa,          // the daemon closed the connection before its whole answer
    muta,            // no whole answer within the time of an answer
    errore_hamlib,   // rigctld answered with Hamlib's error for the frequency (RPRT n)
    senza_frequenza, // rigctld answered without a frequency (a radio switched off)
    incomprensibile, // not an answer of rigctld: not a number, a line too long, garbage
};

struct lettura {
    guasto esito = guasto::muta;
    unsigned long long hz = 0; // the frequency, when esito is nessuno
    std::string modo;          // Hamlib's mode ("USB", "PKTUSB"); empty when the radio gave none
    int rprt = 0;              // Hamlib's error, for errore_hamlib
    int errore = 0;            // the errno behind indirizzo, rifiutata and chiusa (0: none known)
    bool riuscita() const { return esito == guasto::nessuno; }
};

// Why not, in a few words of plain ASCII (the same on the screen and on
// the terminal): "connessione rifiutata", "nessuna risposta entro 250 ms".
std::string perche(const lettura& l);

} // namespace radio

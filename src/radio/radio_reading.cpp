#include "radio/radio_reading.hpp"

#include "radio/rigctld_client.hpp"

#include <cerrno>

namespace radio {

std::string perche(const lettura& l) {
    switch (l.esito) {
    case guasto::nessuno: return {};
    case guasto::indirizzo:
        return l.errore == ETIMEDOUT ? "nome dell'host non trovato in tempo" : "nome dell'host sconosciuto";
    case guasto::rifiutata:
        switch (l.errore) {
        case ECONNREFUSED: return "connessione rifiutata: nessun rigctld su quella porta";
        case ENETUNREACH: return "rete irraggiungibile";
        case EHOSTUNREACH: return "host irraggiungibile";
        default: return "connessione non riuscita (errore " + std::to_string(l.errore) + ")";
        }
    case guasto::chiusa: return "connessione chiusa senza risposta";
    case guasto::muta: return "nessuna risposta entro " + std::to_string(tempo_di_risposta_ms) + " ms";
    case guasto::errore_hamlib: return "errore di Hamlib RPRT " + std::to_string(l.rprt) + " dalla radio";
    case guasto::senza_frequenza: return "nessuna frequenza dalla radio (spenta?)";
    case guasto::incomprensibile: return "risposta incomprensibile, non di rigctld";
    }
    return {};
}

} // namespace radio

// quivo radio
#include "radio/radio_command.hpp"

#include "archive/qso_rules.hpp"
#include "radio/radio_mode.hpp"
#include "radio/rigctld_client.hpp"
#include "radio/station_radio.hpp"

#include <cerrno>
#include <cstdio>

namespace radio {

const char* const uso_radio =
    "uso: quivo radio\n"
    "  Chiede alla radio la frequenza e il modo, come li prende il modulo dei QSO,\n"
    "  attraverso il rigctld di Hamlib indicato in quivo.conf (radio = rigctld\n"
    "  [HOST[:PORTA]]; senza HOST localhost:4532). Risponde entro 250 ms.\n"
    "  -h, --help  mostra questo aiuto\n"
    "Codici di uscita:\n"
    "  0   la radio ha dato la frequenza (e il modo, se lo dà)\n"
    "  2   comando errato, o quivo.conf sbagliato\n"
    "  7   memoria esaurita\n"
    "  8   nessuna radio in quivo.conf\n"
    "  9   nessun rigctld all'indirizzo di quivo.conf (connessione rifiutata o\n"
    "      chiusa, nome dell'host sconosciuto)\n"
    "  10  rigctld non dà la frequenza: nessuna risposta in tempo, un errore di\n"
    "      Hamlib, la radio spenta, una risposta incomprensibile\n";

namespace {

command::esito esito_di(guasto g) {
    switch (g) {
    case guasto::nessuno: return command::esito::fatto;
    case guasto::indirizzo:
    case guasto::rifiutata:
    case guasto::chiusa: return command::esito::nessun_demone;
    case guasto::muta:
    case guasto::errore_hamlib:
    case guasto::senza_frequenza:
    case guasto::incomprensibile: break;
    }
    return command::esito::senza_frequenza;
}

} // namespace

command::errore esegui_radio(const command::parole&) {
    if (!impostata())
        return {command::esito::non_impostato, "radio: nessuna radio in quivo.conf; aggiungi la riga\n"
                                               "  radio = rigctld\n"
                                               "per il rigctld di questo computer (localhost:4532), o radio = "
                                               "rigctld HOST:PORTA"};
    lettura l;
    const bool letta = leggi_la_radio(l);
    const std::string demone = descrizione();
    if (!letta) return {esito_di(l.esito), "radio: " + demone + ": " + perche(l)};
    const unsigned long long k = khz(l.hz);
    std::printf("Frequenza: %llu kHz (%llu Hz)%s\n", k, l.hz,
                archive::frequenza_valida(static_cast<unsigned long>(k > 1'000'000 ? 1'000'000 : k))
                    ? ""
                    : ", fuori dalla banda degli 11 metri: il modulo non la prende");
    if (l.modo.empty()) std::printf("Modo:      nessuno dalla radio: il modulo lo lascia da battere\n");
    else if (const int cifra = cifra_del_modo(l.modo); cifra >= 0)
        std::printf("Modo:      %s, %d nel modulo\n", l.modo.c_str(), cifra);
    else std::printf("Modo:      %s, senza cifra nel modulo: si batte a mano\n", l.modo.c_str());
    std::printf("Da:        %s\n", demone.c_str());
    // What it says must reach its reader.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return {command::esito::non_riuscito, "radio: errore di scrittura: " + command::causa(errno)};
    return command::esito::fatto;
}

} // namespace radio

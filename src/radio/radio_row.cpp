#include "radio/radio_row.hpp"

#include "archive/qso_rules.hpp"
#include "radio/radio_mode.hpp"
#include "radio/station_radio.hpp"

#include <cstdio>

namespace radio {
namespace {

// The row now shown, and the reading it shows.
int riga_in_uso = 0;
unsigned long numero_mostrato = 0;

void disegna() {
    const testo_riga t = testo_della_riga(ultima(), descrizione());
    char riga[larghezza_della_riga + 1];
    std::snprintf(riga, sizeof riga, "%-*.*s", larghezza_della_riga, larghezza_della_riga, t.testo.c_str());
    platform::scrivi_e_torna(colonna_della_riga, riga_in_uso, t.colore, platform::colore::nero, riga);
    numero_mostrato = numero_della_lettura();
}

unsigned turno_della_riga() {
    const unsigned ms = turno();
    // Written only when a new reading says something else: a radio that
    // keeps not answering is told once.
    if (numero_della_lettura() != numero_mostrato) disegna();
    return ms;
}

} // namespace

testo_riga testo_della_riga(const lettura& l, std::string_view demone) {
    testo_riga t;
    if (!l.riuscita()) {
        t.testo = "Radio: non risponde (" + perche(l) + ")";
        t.colore = colore_muta;
    } else {
        const unsigned long long k = khz(l.hz);
        t.testo = "Radio: " + std::to_string(k) + " kHz";
        if (!archive::frequenza_valida(static_cast<unsigned long>(std::min<unsigned long long>(k, 1'000'000)))) {
            t.testo += " fuori banda";
            t.colore = colore_fuori_banda;
        }
        const int cifra = cifra_del_modo(l.modo);
        if (cifra >= 0) t.testo += "  modo " + std::to_string(cifra) + " (" + l.modo + ")";
        else if (!l.modo.empty()) t.testo += "  modo " + l.modo + ": da battere";
        else t.testo += "  modo: da battere";
    }
    const std::string dove = "  [" + std::string(demone) + "]";
    if (t.testo.size() + dove.size() <= static_cast<std::size_t>(larghezza_della_riga)) t.testo += dove;
    t.testo.resize(std::min<std::size_t>(t.testo.size(), larghezza_della_riga));
    return t;
}

riga_della_radio::riga_della_radio(int riga) {
    if (!impostata()) return;
    attiva_ = true;
    riga_prima_ = riga_in_uso;
    riga_in_uso = riga;
    // A row inside another (the editor's inside a form) takes the row
    // over, on the one turn.
    platform::aggiungi_turno(turno_della_riga);
    // A screen drawn anew shows at once what is known.
    if (numero_della_lettura() != 0) disegna();
    else numero_mostrato = 0;
}

riga_della_radio::~riga_della_radio() {
    if (!attiva_) return;
    riga_in_uso = riga_prima_;
    if (riga_in_uso == 0) platform::togli_turno(turno_della_riga);
}

} // namespace radio

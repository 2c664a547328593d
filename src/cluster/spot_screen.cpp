#include "cluster/spot_screen.hpp"

#include "cluster/logbook_cluster.hpp"
#include "console/screen_path.hpp"
#include "console/title.hpp"
#include "console/window.hpp"
#include "platform/conio.hpp"
#include "platform/cp437.hpp"
#include "qso/new_qso.hpp"

#include <algorithm>
#include <cstdio>

namespace cluster {

using platform::colore;

namespace {

using namespace platform::tasti;

constexpr int larghezza = 75; // columns 4 to 78, inside the frame

// What the screen shows: the spot chosen and the one on the top row by
// their numbers, so that both stay put as new spots come (0 on top: the
// newest, whatever comes).
struct vista {
    unsigned long scelto = 0;
    unsigned long in_alto = 0;
    unsigned long versione = ~0UL;
    std::string stato;
};
vista* aperta = nullptr;

// Index, newest first, of the spot numbered `numero` (the oldest kept
// when it has gone; 0, none chosen yet, is the newest).
std::size_t posizione(unsigned long numero) {
    const auto& v = spot_recenti();
    if (numero == 0) return 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[v.size() - 1 - i].numero <= numero) return i;
    return v.empty() ? 0 : v.size() - 1;
}

const spot_arrivato& dal_piu_nuovo(std::size_t i) {
    const auto& v = spot_recenti();
    return v[v.size() - 1 - i];
}

void scrivi(int x, int y, colore testo, colore sfondo, std::string_view s) {
    platform::textcolor(testo);
    platform::textbackground(sfondo);
    platform::gotoxy(x, y);
    platform::cputs(s);
}

std::string a_misura(std::string_view s, int n) {
    char b[128];
    std::snprintf(b, sizeof b, "%-*.*s", n, n, std::string(s).c_str());
    return b;
}

colore colore_del_verdetto(giudizio g) {
    switch (g) {
    case giudizio::nuovo_paese: return colore::rosso_chiaro;
    case giudizio::nuovo: return colore::verde_chiaro;
    case giudizio::confermato: return colore::grigio_chiaro;
    case giudizio::lavorato: break;
    }
    return colore::bianco;
}

void disegna_stato(vista& w) {
    w.stato = stato_del_collegamento();
    const collegamento c = come_sta();
    const colore col = c == collegamento::dentro ? colore::verde_chiaro
                       : c == collegamento::giu  ? colore::rosso_chiaro
                                                 : colore::giallo;
    scrivi(4, 8, col, colore::blu, a_misura(console::percorso_sullo_schermo(w.stato, 4 * larghezza), larghezza));
}

void disegna_spot(vista& w) {
    w.versione = versione();
    const auto& v = spot_recenti();
    char conta[32];
    std::snprintf(conta, sizeof conta, "%3zu spot", v.size());
    scrivi(68, 7, colore::ciano_chiaro, colore::blu, conta);
    if (v.empty()) {
        for (int r = 0; r < spot_per_pagina; ++r)
            scrivi(4, prima_riga_spot + r, colore::bianco, colore::blu, a_misura("", larghezza));
        scrivi(4, prima_riga_spot, colore::bianco, colore::blu, "Nessuno spot degli 11 metri, per ora.");
        for (int r : {22, 23}) scrivi(3, r, colore::verde_chiaro, colore::marrone, a_misura("", 76));
        scrivi(4, 23, colore::nero, colore::marrone, "ESC = ritorni ai prefissi");
        return;
    }
    const std::size_t scelto = posizione(w.scelto);
    std::size_t alto = w.in_alto == 0 ? 0 : posizione(w.in_alto);
    if (scelto < alto) alto = scelto;
    if (scelto >= alto + spot_per_pagina) alto = scelto + 1 - spot_per_pagina;
    w.scelto = dal_piu_nuovo(scelto).numero;
    w.in_alto = alto == 0 ? 0 : dal_piu_nuovo(alto).numero;
    for (int r = 0; r < spot_per_pagina; ++r) {
        const int y = prima_riga_spot + r;
        const std::size_t i = alto + static_cast<std::size_t>(r);
        if (i >= v.size()) {
            scrivi(4, y, colore::bianco, colore::blu, a_misura("", larghezza));
            continue;
        }
        const spot& s = dal_piu_nuovo(i).s;
        const verdetto g = giudica(s);
        char riga[128];
        std::snprintf(riga, sizeof riga, "%-5.5s %7.7s %-12.12s %-9.9s %-15.15s ", s.ora.c_str(),
                      frequenza_testo(s).c_str(), s.nominativo.c_str(), s.spotter.c_str(), s.commento.c_str());
        const bool evidente = i == scelto;
        const colore sfondo = evidente ? colore::grigio_chiaro : colore::blu;
        scrivi(4, y, evidente ? colore::nero : colore::bianco, sfondo, riga);
        scrivi(57, y, evidente ? colore::rosso : colore_del_verdetto(g.esito), sfondo,
               a_misura(verdetto_breve(g), 22));
    }
    // The chosen spot whole: its verdict in full, its comment.
    const spot& s = dal_piu_nuovo(scelto).s;
    std::string dettaglio = s.nominativo + ": " + testo_del_verdetto(giudica(s));
    if (!s.commento.empty()) dettaglio += " - " + s.commento;
    scrivi(3, 22, colore::verde_chiaro, colore::marrone, a_misura(" " + dettaglio, 76));
    static constexpr char frecce[] = {' ', 24, 25, ' ', 'P', 'G', 24, 25, '\0'};
    scrivi(3, 23, colore::nero, colore::marrone,
           a_misura(std::string(frecce) + " scegli   INVIO = nuovo QSO con lo spot   ESC = ritorni ai prefissi", 76));
}

void disegna_schermo(vista& w) {
    platform::textbackground(colore::nero);
    platform::clrscr();
    console::titolo();
    console::finestra(6, 20, colore::blu, colore::ciano_chiaro);
    console::finestra(21, 24, colore::marrone, colore::nero);
    scrivi(4, 7, colore::rosso_chiaro, colore::blu, "Spot del DX cluster");
    scrivi(24, 7, colore::ciano_chiaro, colore::blu, platform::cp437("il primo in alto è il più nuovo").vista());
    static constexpr struct {
        int x;
        const char* testo;
    } intestazioni[] = {{4, "Ora"}, {14, "kHz"}, {18, "Call"}, {31, "Da"}, {41, "Commento"}, {57, "Esito"}};
    for (const auto& i : intestazioni) scrivi(i.x, 9, colore::verde, colore::blu, i.testo);
    disegna_stato(w);
    disegna_spot(w);
}

// Beside the key wait: the list and the state drawn again when they
// changed (the countdown of a retry among them).
unsigned turno_dello_schermo() {
    if (!aperta) return 1000;
    if (versione() != aperta->versione) disegna_spot(*aperta);
    if (stato_del_collegamento() != aperta->stato) disegna_stato(*aperta);
    return 250;
}

void sposta(vista& w, long quanto) {
    const auto& v = spot_recenti();
    if (v.empty()) return;
    const long da = static_cast<long>(posizione(w.scelto));
    const long a = std::clamp(da + quanto, 0L, static_cast<long>(v.size()) - 1);
    if (a == da) {
        platform::beep();
        return;
    }
    w.scelto = dal_piu_nuovo(static_cast<std::size_t>(a)).numero;
    // A page down or up turns the page; an arrow moves the page only at its edge.
    if (quanto == spot_per_pagina || quanto == -spot_per_pagina) {
        const long alto = std::clamp(static_cast<long>(w.in_alto == 0 ? 0 : posizione(w.in_alto)) + quanto, 0L,
                                     std::max(0L, static_cast<long>(v.size()) - spot_per_pagina));
        w.in_alto = alto == 0 ? 0 : dal_piu_nuovo(static_cast<std::size_t>(alto)).numero;
    }
    disegna_spot(w);
}

} // namespace

std::string verdetto_breve(const verdetto& v) {
    switch (v.esito) {
    case giudizio::nuovo_paese: return "NUOVO PAESE";
    case giudizio::nuovo: return "NUOVO";
    case giudizio::confermato: return "CONFERMATO, " + std::to_string(v.qso) + " QSO";
    case giudizio::lavorato: break;
    }
    return std::to_string(v.qso) + " QSO, " + v.ultima_data;
}

std::optional<spot> schermo_degli_spot() {
    vista w;
    if (!spot_recenti().empty()) w.scelto = spot_recenti().back().numero;
    platform::_setcursortype(0);
    disegna_schermo(w);
    aperta = &w;
    platform::aggiungi_turno(turno_dello_schermo);
    std::optional<spot> scelto;
    for (;;) {
        const int t = platform::getch();
        if (t == esc) break;
        if (t == invio) {
            if (spot_recenti().empty()) continue;
            scelto = dal_piu_nuovo(posizione(w.scelto)).s;
            break;
        }
        switch (t) {
        case giu: sposta(w, 1); break;
        case su: sposta(w, -1); break;
        case pgdn: sposta(w, spot_per_pagina); break;
        case pgup: sposta(w, -spot_per_pagina); break;
        case home:
            if (!spot_recenti().empty()) {
                w.scelto = spot_recenti().back().numero;
                w.in_alto = 0;
                disegna_spot(w);
            }
            break;
        default: break;
        }
    }
    platform::togli_turno(turno_dello_schermo);
    aperta = nullptr;
    avvisi_visti();
    return scelto;
}

std::optional<spot> comando_spot(archive::punt plist_inizio) {
    platform::beep();
    const std::optional<spot> s = schermo_degli_spot();
    if (!s) return std::nullopt;
    const verdetto v = giudica(*s);
    if (v.paese > 0 && archive::paese_numero(plist_inizio, v.paese)) {
        modulo_dallo_spot(plist_inizio, v.paese, *s);
        return std::nullopt;
    }
    return s;
}

void modulo_dallo_spot(archive::punt plist_inizio, int n, const spot& s) {
    qso::proposta_dallo_spot p;
    if (nella_banda(s)) p.khz = khz(s);
    p.nominativo = nominativo_per_il_modulo(s);
    qso::nuovo_qso(plist_inizio, n, p);
    dopo_un_comando();
}

} // namespace cluster

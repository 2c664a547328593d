#include "qso/call_history_line.hpp"

#include "archive/qso_record.hpp"
#include "platform/conio.hpp"
#include "platform/cp437.hpp"

namespace qso {
namespace {

constexpr int prima_colonna = 2;
constexpr std::size_t larghezza = 78;

// A stored slice as the screen shows it: '_' as a blank, the fillers at
// the end dropped ("AM_" is "AM").
std::string visibile(std::string_view s) {
    std::string v(s);
    for (char& c : v)
        if (c == '_') c = ' ';
    v.erase(v.find_last_not_of(' ') + 1);
    return v;
}

// " il 12/05/2025 alle 17:40 su 27205 USB in Italia"
std::string quando_e_dove(std::string_view r, const record_lista* paese) {
    // Appended piece by piece: "text" + std::string is an overlapping copy
    // to GCC 12 at -O3.
    std::string s;
    const auto aggiungi = [&s](const char* prima, std::string_view valore) {
        s += prima;
        s += visibile(valore);
    };
    aggiungi(" il ", parte(r, data.inizio, data.larghezza));
    aggiungi(" alle ", parte(r, ora.inizio, ora.larghezza));
    aggiungi(" su ", parte(r, frequenza.inizio, frequenza.larghezza));
    aggiungi(" ", parte(r, modo.inizio, modo.larghezza));
    if (paese) aggiungi(" in ", paese->country);
    return s;
}

struct posto {
    int x, y, testo, sfondo;
};

posto dove_siamo() {
    const conio::schermo& s = conio::stato();
    return {s.x, s.y, s.testo, s.sfondo};
}

void torna(const posto& p) {
    conio::textcolor(p.testo);
    conio::textbackground(p.sfondo);
    conio::gotoxy(p.x, p.y);
}

void pulisci() {
    // Column 1 is never written: its blank keeps the colours that the
    // screen was cleared with.
    const conio::cella& bordo = conio::stato().a(1, riga_della_storia);
    conio::textcolor(bordo.testo);
    conio::textbackground(bordo.sfondo);
    conio::gotoxy(prima_colonna, riga_della_storia);
    conio::cprintf("%*s", static_cast<int>(larghezza), "");
}

} // namespace

linea_storia testo_della_storia(const ricerca::storia_nominativo& s, std::string_view nominativo_) {
    linea_storia l;
    if (!s.completa || chiave_nominativo(nominativo_).empty()) return l;
    if (!s.doppio.empty()) {
        l.testo = std::string(cp437("Doppio: QSO già registrato").vista()) +
                  quando_e_dove(s.doppio, nullptr);
        l.colore = colore_doppio;
        l.doppio = true;
    } else if (s.qso == 0) {
        l.testo = "Nuovo nominativo";
        l.colore = colore_nuovo;
    } else {
        l.testo = std::string(cp437("Già collegato ").vista()) + std::to_string(s.qso) +
                  (s.qso == 1 ? " volta," : " volte, l'ultima") + quando_e_dove(s.ultimo, s.paese_ultimo);
        l.colore = colore_gia_collegato;
    }
    if (l.testo.size() > larghezza) l.testo.resize(larghezza);
    return l;
}

void mostra_storia(punt pl, int paese, std::string_view data_, std::string_view ora_,
                   std::string_view nominativo_) {
    const linea_storia l =
        testo_della_storia(ricerca::storia_del_nominativo(pl, nominativo_, paese, data_, ora_), nominativo_);
    if (l.testo.empty()) return;
    const posto prima = dove_siamo();
    pulisci();
    conio::textcolor(l.colore);
    conio::textbackground(0);
    conio::gotoxy(prima_colonna, riga_della_storia);
    for (const char c : l.testo) conio::putch(static_cast<unsigned char>(c));
    if (l.doppio) conio::beep();
    torna(prima);
}

void cancella_storia() {
    const posto prima = dove_siamo();
    pulisci();
    torna(prima);
}

} // namespace qso

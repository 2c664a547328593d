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

// " il 05/03/1998 alle 14:07 su 27155 USB", for the duplicate.
std::string quando(std::string_view r) {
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
    return s;
}

// Each piece that shows anything, after a blank.
void accoda(std::string& s, std::initializer_list<std::string_view> pezzi) {
    for (const std::string_view p : pezzi)
        if (!p.empty()) {
            s += ' ';
            s += p;
        }
}

// "Già collegato 2 volte, ultimo 03/04/2024 09:15 27405 LSB Francia". The
// count, the date and the country's name are never cut: when a long name
// needs the room, the time goes first, then the frequency and the mode.
// Only a name longer than the country list takes is cut, at its end.
std::string gia_collegato(long long qso, std::string_view r, const record_lista* paese) {
    std::string inizio(cp437("Già collegato").vista());
    accoda(inizio, {std::to_string(qso), qso == 1 ? "volta, il" : "volte, ultimo"});
    const std::string data_ = visibile(parte(r, data.inizio, data.larghezza));
    const std::string ora_ = visibile(parte(r, ora.inizio, ora.larghezza));
    const std::string frequenza_ = visibile(parte(r, frequenza.inizio, frequenza.larghezza));
    const std::string modo_ = visibile(parte(r, modo.inizio, modo.larghezza));
    const std::string paese_ = paese ? visibile(paese->country) : std::string();
    std::string s;
    for (int tolti = 0; tolti <= 2; ++tolti) {
        s = inizio;
        accoda(s, {data_, tolti < 1 ? ora_ : "", tolti < 2 ? frequenza_ : "", tolti < 2 ? modo_ : "", paese_});
        if (s.size() <= larghezza) break;
    }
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
        l.testo = std::string(cp437("Doppio: QSO già registrato").vista()) + quando(s.doppio);
        l.colore = colore_doppio;
        l.doppio = true;
    } else if (s.qso == 0) {
        l.testo = "Nuovo nominativo";
        l.colore = colore_nuovo;
    } else {
        l.testo = gia_collegato(s.qso, s.ultimo, s.paese_ultimo);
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

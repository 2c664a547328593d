#include "platform/conio.hpp"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

schermo scr;
backend* attivo = nullptr;
lavoro_di_chiusura da_fare = nullptr;
// The turns beside the key wait, in their order.
std::array<turno_di_attesa, turni_massimi> turni{};
std::size_t quanti_turni = 0;
std::string riga_di_chiusura;
int riga_piu_bassa = 0;

void scorri_su() {
    riga_piu_bassa = righe;
    for (int r = 0; r + 1 < righe; ++r) scr.celle[r] = scr.celle[r + 1];
    for (auto& c : scr.celle[righe - 1]) c = cella{' ', scr.testo, scr.sfondo};
}

void a_capo() {
    if (scr.y < righe) ++scr.y;
    else scorri_su();
}

} // namespace

void usa_backend(backend* b) { attivo = b; }

void azzera_schermo() { scr = schermo{}; }

const schermo& stato() { return scr; }

void gotoxy(int x, int y) {
    // As in conio, a position off the screen is ignored.
    if (x < 1 || x > colonne || y < 1 || y > righe) return;
    scr.x = x;
    scr.y = y;
}

void textcolor(colore c) { scr.testo = static_cast<std::uint8_t>(numero_colore(c) & 15); }
void textbackground(colore c) { scr.sfondo = static_cast<std::uint8_t>(numero_colore(c) & 7); }

void clrscr() {
    for (auto& riga : scr.celle)
        for (auto& c : riga) c = cella{' ', scr.testo, scr.sfondo};
    scr.x = scr.y = 1;
}

int wherex() { return scr.x; }
int wherey() { return scr.y; }

void _setcursortype(int forma) {
    if (forma >= 0 && forma <= 2) scr.forma_cursore = forma;
}

void putch(unsigned char c) {
    if (scr.y > riga_piu_bassa) riga_piu_bassa = scr.y;
    scr.celle[scr.y - 1][scr.x - 1] = cella{c, scr.testo, scr.sfondo};
    if (++scr.x > colonne) {
        scr.x = 1;
        a_capo();
    }
}

void cputs(std::string_view testo) {
    for (char ch : testo) {
        switch (ch) {
        case '\n': a_capo(); break;
        case '\r': scr.x = 1; break;
        case '\a': beep(); break;
        default: putch(static_cast<unsigned char>(ch)); break;
        }
    }
}

void cprintf(const char* formato, ...) {
    std::va_list args;
    va_start(args, formato);
    std::va_list copia;
    va_copy(copia, args);
    const int n = std::vsnprintf(nullptr, 0, formato, copia);
    va_end(copia);
    if (n > 0) {
        std::string testo(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(testo.data(), testo.size(), formato, args);
        testo.resize(static_cast<std::size_t>(n));
        cputs(testo);
    }
    va_end(args);
}

void scrivi_e_torna(int x, int y, colore testo, colore sfondo, std::string_view testo_da_scrivere) {
    const int x0 = scr.x, y0 = scr.y;
    const std::uint8_t t0 = scr.testo, s0 = scr.sfondo;
    textcolor(testo);
    textbackground(sfondo);
    gotoxy(x, y);
    cputs(testo_da_scrivere);
    scr.testo = t0;
    scr.sfondo = s0;
    gotoxy(x0, y0);
}

int getch() {
    if (!attivo) return tasti::esc;
    while (quanti_turni > 0) {
        // A turn may add or take off turns: the round runs on a copy.
        const auto giro = turni;
        const std::size_t n = quanti_turni;
        unsigned ms = ~0U;
        for (std::size_t i = 0; i < n; ++i) ms = std::min(ms, giro[i]());
        const int t = attivo->leggi_tasto_entro(scr, ms);
        if (t != nessun_tasto) return t;
    }
    return attivo->leggi_tasto(scr);
}

bool aggiungi_turno(turno_di_attesa turno) {
    if (!turno) return false;
    if (turno_presente(turno)) return true;
    if (quanti_turni == turni.size()) return false;
    turni[quanti_turni++] = turno;
    return true;
}

void togli_turno(turno_di_attesa turno) {
    const auto fine = turni.begin() + static_cast<std::ptrdiff_t>(quanti_turni);
    const auto resto = std::remove(turni.begin(), fine, turno);
    std::fill(resto, fine, nullptr);
    quanti_turni = static_cast<std::size_t>(resto - turni.begin());
}

bool turno_presente(turno_di_attesa turno) {
    const auto fine = turni.begin() + static_cast<std::ptrdiff_t>(quanti_turni);
    return turno && std::find(turni.begin(), fine, turno) != fine;
}

std::size_t turni_in_attesa() { return quanti_turni; }

void delay(unsigned ms) {
    if (!attivo) return;
    attivo->mostra(scr);
    attivo->attendi_ms(ms);
}

void sleep(unsigned secondi) { delay(secondi * 1000U); }

void beep() {
    if (!attivo) return;
    attivo->mostra(scr);
    attivo->suona();
}

void alla_chiusura(lavoro_di_chiusura lavoro) {
    // Taken back, the line of a run that has done it stays for the end.
    da_fare = lavoro;
    if (lavoro) riga_di_chiusura.clear();
}

void chiusura() {
    // Taken off first: it runs once, whatever happens inside it.
    const lavoro_di_chiusura l = da_fare;
    da_fare = nullptr;
    if (l) riga_di_chiusura = l();
}

void termina(int codice, bool lascia_schermo, std::string_view messaggio) {
    chiusura();
    const std::string tutto = std::string(messaggio) + riga_di_chiusura;
    if (attivo) attivo->termina(codice, scr, lascia_schermo, tutto);
    std::fwrite(tutto.data(), 1, tutto.size(), stdout);
    std::exit(codice);
}

void backend::arresta(int codice, std::string_view messaggio) {
    suona();
    termina(codice, scr, false, messaggio);
    std::exit(codice); // not reached: termina() does not return
}

void arresto_fatale(int codice, std::string_view messaggio) {
    if (attivo) attivo->arresta(codice, messaggio);
    std::fwrite(messaggio.data(), 1, messaggio.size(), stdout);
    std::exit(codice);
}

int riga_piu_bassa_scritta() { return riga_piu_bassa; }
void dimentica_righe_scritte() { riga_piu_bassa = 0; }

void presenta() {
    if (attivo) attivo->mostra(scr);
}

} // namespace platform

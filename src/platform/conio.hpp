// The text console the logbook is written against: an 80 x 25 screen of
// code page 437 cells with DOS conio semantics, DOS key codes, pauses and
// the beep. Every screen of the program talks to this API alone; a backend
// (the terminal, or the scripted one of the tests) presents the screen and
// supplies keys and time.
#pragma once

#include "platform/colours.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int colonne = 80;
inline constexpr int righe = 25;
// The rows the screens write on: none goes below row 24, so a terminal
// of 80 x 24, as most open, shows every screen whole.
inline constexpr int righe_usate = 24;

struct cella {
    std::uint8_t car = ' ';  // code page 437 byte
    std::uint8_t testo = numero_colore(colore::grigio_chiaro); // text colour 0-15
    std::uint8_t sfondo = numero_colore(colore::nero);         // background colour 0-7
    bool operator==(const cella&) const = default;
};

// The whole state of the console: what a person would see.
struct schermo {
    std::array<std::array<cella, colonne>, righe> celle{};
    int x = 1, y = 1;          // cursor, 1-based
    std::uint8_t testo = numero_colore(colore::grigio_chiaro); // current text colour
    std::uint8_t sfondo = numero_colore(colore::nero);         // current background colour
    int forma_cursore = 2;     // 0 hidden, 1 solid block, 2 normal

    const cella& a(int col, int riga) const { return celle[riga - 1][col - 1]; }
};

// Extended keys arrive as 0 followed by one of these scan codes.
namespace tasti {
inline constexpr int esc = 27, invio = 13, spazio = 32, backspace = 8;
inline constexpr int f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64;
inline constexpr int home = 71, su = 72, pgup = 73, sinistra = 75, destra = 77;
inline constexpr int end = 79, giu = 80, pgdn = 81, ins = 82, canc = 83;
} // namespace tasti

// What presents the screen and supplies keys and time.
struct backend {
    virtual ~backend() = default;
    // Shows the screen as it is now.
    virtual void mostra(const schermo& s) = 0;
    // Blocks for the next key code (the screen has just been shown).
    virtual int leggi_tasto(const schermo& s) = 0;
    // The same for at most `ms` milliseconds: nessun_tasto when none came.
    // A backend that cannot wait for a time blocks as leggi_tasto does.
    virtual int leggi_tasto_entro(const schermo& s, unsigned ms) { (void)ms; return leggi_tasto(s); }
    virtual void attendi_ms(unsigned ms) = 0;
    virtual void suona() = 0;
    // Gives the terminal back and ends the process (see platform::termina).
    [[noreturn]] virtual void termina(int codice, const schermo& s, bool lascia_schermo,
                                      std::string_view messaggio) = 0;
    // The same where memory has run out: nothing may be allocated on the
    // way out. By default, a beep and termina().
    [[noreturn]] virtual void arresta(int codice, std::string_view messaggio);
};

// Installs the backend that the console uses from now on (not owned).
void usa_backend(backend* b);
// Resets the screen to its power-on state: black, blank, cursor at 1,1.
void azzera_schermo();
const schermo& stato();

void gotoxy(int x, int y);
void textcolor(colore c);
void textbackground(colore c);
void clrscr();
int wherex();
int wherey();
void _setcursortype(int forma);

// Writes one byte as a glyph, whatever its value (stored text goes here).
void putch(unsigned char c);
// Writes text; "\n" moves one row down, "\r" to column 1, "\a" beeps.
void cputs(std::string_view testo);
[[gnu::format(printf, 1, 2)]] void cprintf(const char* formato, ...);

// Writes `testo` at (x, y) in these colours and puts the cursor and the
// colours back where they were: a turn's row beside a field being typed.
void scrivi_e_torna(int x, int y, colore testo, colore sfondo, std::string_view testo_da_scrivere);

// What leggi_tasto_entro gives when no key came in time.
inline constexpr int nessun_tasto = -1;

// One blocking key read: a plain key's code page 437 byte, or 0 and then
// the scan code of an extended key on the next call.
int getch();

// Work done while the program waits for a key, beside the keyboard (the
// radio's row on the QSO form, the DX cluster's connection): getch() runs
// every turn of the list, in the order they were added, at the start of
// every key wait and again each time no key has come for the shortest
// time they returned. So a turn may run sooner than it asked; it never
// waits itself, and the screen it writes on is shown before the wait
// goes on.
using turno_di_attesa = unsigned (*)();
inline constexpr std::size_t turni_massimi = 4;
// Adds a turn at the end of the list; false when the list is full. A
// turn already there stays where it is.
bool aggiungi_turno(turno_di_attesa turno);
// Takes a turn off the list (nothing when it is not there).
void togli_turno(turno_di_attesa turno);
bool turno_presente(turno_di_attesa turno);
std::size_t turni_in_attesa();
void delay(unsigned ms);
void sleep(unsigned secondi);
void beep();

// Ends the program with exit code `codice`, the terminal given back sane
// (cursor visible, echo and line mode on). With `lascia_schermo` the rows
// above the cursor stay on the normal screen, above the shell prompt;
// otherwise the screen is cleared. `messaggio` is then written to standard
// output.
[[noreturn]] void termina(int codice, bool lascia_schermo = false,
                          std::string_view messaggio = {});

// Work for the way out of the program (the backup of a run that changed
// the archive): chiusura() runs it once, and termina() runs it first if
// it has not run yet, on the normal end and on an end signal alike. Its
// line (empty: none) follows termina()'s message on the normal screen.
// nullptr takes it back. Not for the fatal stop: nothing may be done there.
using lavoro_di_chiusura = std::string (*)();
void alla_chiusura(lavoro_di_chiusura lavoro);
void chiusura();

// The fatal stop when memory has run out: the terminal reset, a beep and
// `messaggio`, written without allocating, then exit code `codice`.
[[noreturn]] void arresto_fatale(int codice, std::string_view messaggio);

// The lowest row text has been written on since the last
// dimentica_righe_scritte() (0: none; a scroll counts as the last row).
// A clear screen writes no text. The tests watch it stays in righe_usate.
int riga_piu_bassa_scritta();
void dimentica_righe_scritte();

// Shows the screen now, before long work starts, so that its "please
// wait" text is seen while the work runs.
void presenta();

} // namespace platform

#include "qso/field_entry.hpp"

#include "archive/qso_record.hpp"
#include "archive/qso_rules.hpp"
#include "console/line_editor.hpp"
#include "console/number_entry.hpp"
#include "platform/conio.hpp"
#include "platform/cp437.hpp"

#include <cstdio>
#include <string_view>

namespace qso {
namespace {

constexpr int colonna = 10;
constexpr int riga_data = 11, riga_ora = 12, riga_frequenza = 13, riga_modo = 14, riga_qsl = 18;

void colori_di_campo() {
    platform::textcolor(0);
    platform::textbackground(7);
    platform::_setcursortype(1);
}

// The bell, the message on row 22 for its time, then blanks over it; the
// field's colours and cursor come back afterwards.
void errore(int x, std::string_view messaggio, unsigned ms, int spazi) {
    platform::beep();
    platform::_setcursortype(0);
    platform::textcolor(10);
    platform::textbackground(6);
    platform::gotoxy(x, 22);
    platform::cputs(messaggio);
    platform::delay(ms);
    platform::gotoxy(x, 22);
    platform::cprintf("%*s", spazi, "");
    colori_di_campo();
}

void maschera(int riga, const char* testo) {
    platform::gotoxy(colonna, riga);
    platform::cputs(testo);
}

// A number of up to two digits read at x, written again with two.
int due_cifre(int x, int y) {
    platform::gotoxy(x, y);
    const int n = console::numero_a_due_cifre();
    platform::gotoxy(x, y);
    platform::cprintf("%02d", n);
    return n;
}

std::string due(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// One key, echoed at once whatever it is, until it is a digit from 0 to
// `massimo`.
int cifra(int riga, int massimo, std::string_view messaggio, int spazi) {
    platform::gotoxy(colonna, riga);
    for (;;) {
        const int t = platform::getch();
        platform::putch(static_cast<unsigned char>(t));
        if (t >= '0' && t <= '0' + massimo) return t - '0';
        errore(12, messaggio, 2000, spazi);
        platform::gotoxy(colonna, riga);
        platform::putch(' ');
        platform::gotoxy(colonna, riga);
    }
}

} // namespace

std::string inserimento_data() {
    for (;;) {
        const int g = due_cifre(colonna, riga_data);
        const int m = due_cifre(13, riga_data);
        platform::gotoxy(16, riga_data);
        const int a = console::numero_a_quattro_cifre();
        if (archive::data_valida(g, m, a)) {
            platform::gotoxy(16, riga_data);
            platform::cprintf("%d", a);
            return due(g) + '/' + due(m) + '/' + std::to_string(a);
        }
        errore(29, "Errore nel campo DATA", 1500, 22);
        maschera(riga_data, "  /  /    ");
    }
}

std::string inserimento_ora() {
    for (;;) {
        const int h = due_cifre(colonna, riga_ora);
        const int m = due_cifre(13, riga_ora);
        if (archive::ora_valida(h, m)) return due(h) + ':' + due(m);
        errore(30, "Errore nel campo ORA", 1500, 22);
        maschera(riga_ora, "  :  ");
    }
}

std::string inserimento_frequenza() {
    for (;;) {
        platform::gotoxy(colonna, riga_frequenza);
        const unsigned long f = console::numero_a_cinque_cifre();
        if (archive::frequenza_valida(f)) return std::to_string(f);
        errore(8, cp437("Errore nella frequenza; è accettata solo la banda degli 11 metri.").vista(),
               2000, 65);
        maschera(riga_frequenza, "     ");
    }
}

std::string inserimento_modo() {
    return std::string(archive::codice_modo(
        cifra(riga_modo, 5, "Errore nel campo MODO; devi inserire un numero da 0 a 5.", 56)));
}

std::string inserimento_qsl() {
    return std::string(archive::codice_qsl(
        cifra(riga_qsl, 2, "Errore nel campo QSL; devi inserire un numero da 0 a 2.", 55)));
}

std::string inserimento_stringa(int rg, int lung) {
    platform::gotoxy(colonna, 14 + rg);
    return console::legge_riga(lung, 0);
}

void maschere_vuote() {
    static constexpr const char* maschere[] = {"  /  /    ", "  :  ", "     ", " ",
                                               "             ", "            ",
                                               "             ", " "};
    for (int i = 0; i < 8; ++i) maschera(11 + i, maschere[i]);
}

} // namespace qso

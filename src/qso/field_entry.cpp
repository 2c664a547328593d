#include "qso/field_entry.hpp"

#include "archive/qso_record.hpp"
#include "archive/qso_rules.hpp"
#include "console/line_editor.hpp"
#include "console/number_entry.hpp"
#include "platform/clock.hpp"
#include "platform/conio.hpp"
#include "platform/cp437.hpp"
#include "radio/radio_mode.hpp"
#include "radio/station_radio.hpp"
#include "settings/settings_file.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

namespace qso {

using platform::colore;
using platform::cp437;

namespace {

lettore_orologio orologio_in_uso = platform::adesso;
lettore_radio radio_in_uso = radio::leggi_la_radio;

constexpr int colonna = 10;
constexpr int riga_data = 11, riga_ora = 12, riga_frequenza = 13, riga_modo = 14, riga_qsl = 18;

void colori_di_campo() {
    platform::textcolor(colore::nero);
    platform::textbackground(colore::grigio_chiaro);
    platform::_setcursortype(1);
}

// The bell, the message on row 22 for its time, then blanks over it; the
// field's colours and cursor come back afterwards.
void errore(int x, std::string_view messaggio, unsigned ms, int spazi) {
    platform::beep();
    platform::_setcursortype(0);
    platform::textcolor(colore::verde_chiaro);
    platform::textbackground(colore::marrone);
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

void scrivi_due_cifre(int x, int y, int n) {
    platform::gotoxy(x, y);
    platform::cprintf("%02d", n);
}

// A number of up to two digits read at x, written again with two.
int due_cifre(int x, int y) {
    platform::gotoxy(x, y);
    const int n = console::numero_a_due_cifre();
    scrivi_due_cifre(x, y, n);
    return n;
}

// The first number of the date or the time at x. With the station's clock
// in the settings an ENTER on the empty field takes the clock's reading
// instead (true, `adesso` filled, nothing written yet).
bool primo_numero_o_orologio(int x, int y, int& n, platform::data_e_ora& adesso) {
    const settings::orologio orologio = settings::correnti().orario;
    if (orologio == settings::orologio::nessuno) {
        n = due_cifre(x, y);
        return false;
    }
    for (;;) {
        platform::gotoxy(x, y);
        n = console::numero_a_due_cifre_o_vuoto();
        if (n >= 0) {
            scrivi_due_cifre(x, y, n);
            return false;
        }
        // A clock that can't be read leaves the ENTER as it always was.
        if (orologio_in_uso(orologio == settings::orologio::utc, adesso)) return true;
    }
}

std::string due(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

std::string data_memorizzata(int g, int m, int a) { return due(g) + '/' + due(m) + '/' + std::to_string(a); }

void scrivi_data(int g, int m, int a) {
    scrivi_due_cifre(colonna, riga_data, g);
    scrivi_due_cifre(13, riga_data, m);
    platform::gotoxy(16, riga_data);
    platform::cprintf("%d", a);
}

// The date field; `lettura`, when given, is set to the clock's reading
// when the clock filled it, else emptied.
std::string data(std::optional<platform::data_e_ora>* lettura) {
    for (;;) {
        if (lettura) lettura->reset();
        int g = 0, m = 0, a = 0;
        if (platform::data_e_ora adesso; primo_numero_o_orologio(colonna, riga_data, g, adesso)) {
            g = adesso.giorno;
            m = adesso.mese;
            a = adesso.anno;
            scrivi_due_cifre(colonna, riga_data, g);
            scrivi_due_cifre(13, riga_data, m);
            if (lettura) *lettura = adesso;
        } else {
            m = due_cifre(13, riga_data);
            platform::gotoxy(16, riga_data);
            a = console::numero_a_quattro_cifre();
        }
        if (archive::data_valida(g, m, a)) {
            platform::gotoxy(16, riga_data);
            platform::cprintf("%d", a);
            return data_memorizzata(g, m, a);
        }
        errore(29, "Errore nel campo DATA", 1500, 22);
        maschera(riga_data, "  /  /    ");
    }
}

// The time field; `lettura` as for the date. When the clock filled the
// date too, the date will follow this reading, so its day must be one the
// date field takes.
std::string ora(bool data_dall_orologio, std::optional<platform::data_e_ora>* lettura) {
    for (;;) {
        if (lettura) lettura->reset();
        int h = 0, m = 0;
        bool giorno_valido = true;
        if (platform::data_e_ora adesso; primo_numero_o_orologio(colonna, riga_ora, h, adesso)) {
            h = adesso.ora;
            m = adesso.minuto;
            scrivi_due_cifre(colonna, riga_ora, h);
            scrivi_due_cifre(13, riga_ora, m);
            if (lettura) *lettura = adesso;
            giorno_valido = !data_dall_orologio || archive::data_valida(adesso.giorno, adesso.mese, adesso.anno);
        } else {
            m = due_cifre(13, riga_ora);
        }
        if (giorno_valido && archive::ora_valida(h, m)) return due(h) + ':' + due(m);
        errore(30, "Errore nel campo ORA", 1500, 22);
        maschera(riga_ora, "  :  ");
    }
}

// One key, echoed at once whatever it is, until it is a digit from 0 to
// `massimo`. An extended key is one wrong key: its scan code is taken with
// its 0, not judged as a key of its own.
int cifra(int riga, int massimo, std::string_view messaggio, int spazi) {
    platform::gotoxy(colonna, riga);
    for (;;) {
        const int t = platform::getch();
        if (t == 0) platform::getch();
        platform::putch(static_cast<unsigned char>(t));
        if (t >= '0' && t <= '0' + massimo) return t - '0';
        errore(12, messaggio, 2000, spazi);
        platform::gotoxy(colonna, riga);
        platform::putch(' ');
        platform::gotoxy(colonna, riga);
    }
}

// The first number of the frequency; with a spot's frequency proposed
// or the radio in the settings an ENTER on the empty field takes the
// spot's, else the radio's (written in the field as typed) and its mode's
// digit, or waits for digits again when the radio gave none.
unsigned long frequenza_o_radio(int& cifra, unsigned long proposta) {
    cifra = -1;
    if (!settings::correnti().radio && proposta == 0) return console::numero_a_cinque_cifre();
    for (;;) {
        platform::gotoxy(colonna, riga_frequenza);
        const long battuta = console::numero_a_cinque_cifre_o_vuoto();
        if (battuta >= 0) return static_cast<unsigned long>(battuta);
        if (proposta > 0) {
            // As typed: five digits at most, the rest refused unwritten.
            if (proposta <= 99999) {
                platform::gotoxy(colonna, riga_frequenza);
                platform::cprintf("%lu", proposta);
            }
            return proposta;
        }
        radio::lettura l;
        if (!radio_in_uso(l)) continue;
        const unsigned long long k = radio::khz(l.hz);
        // One of more than five digits is refused as it stands, unwritten.
        const unsigned long f = k > 99999 ? 100000 : static_cast<unsigned long>(k);
        if (f <= 99999) {
            platform::gotoxy(colonna, riga_frequenza);
            platform::cprintf("%lu", f);
        }
        cifra = radio::cifra_del_modo(l.modo);
        return f;
    }
}

} // namespace

std::string inserimento_data() { return data(nullptr); }

std::string inserimento_ora() { return ora(false, nullptr); }

void inserimento_data_e_ora(std::string& data_, std::string& ora_) {
    std::optional<platform::data_e_ora> dalla_data, dall_ora;
    data_ = data(&dalla_data);
    ora_ = ora(dalla_data.has_value(), &dall_ora);
    if (!dalla_data || !dall_ora) return;
    // The date follows the hour's reading, the later one: the moment the
    // operator meant, when the day changed in between.
    const platform::data_e_ora& d = *dall_ora;
    if (d.giorno == dalla_data->giorno && d.mese == dalla_data->mese && d.anno == dalla_data->anno) return;
    const int x = platform::wherex(), y = platform::wherey();
    scrivi_data(d.giorno, d.mese, d.anno);
    platform::gotoxy(x, y);
    data_ = data_memorizzata(d.giorno, d.mese, d.anno);
}

std::string inserimento_frequenza() {
    int cifra = -1;
    return inserimento_frequenza_o_radio(cifra);
}

std::string inserimento_frequenza_o_radio(int& cifra_dalla_radio, unsigned long proposta) {
    for (;;) {
        platform::gotoxy(colonna, riga_frequenza);
        const unsigned long f = frequenza_o_radio(cifra_dalla_radio, proposta);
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

std::string inserimento_stringa(int riga, int larghezza) {
    platform::gotoxy(colonna, 14 + riga);
    return console::legge_riga(larghezza, false);
}

std::string inserimento_nominativo(std::string_view proposto) {
    constexpr int larghezza = 13;
    if (proposto.empty()) return inserimento_stringa(1, larghezza);
    platform::gotoxy(colonna, 15);
    std::string v = console::legge_riga(larghezza, true);
    if (v.empty()) {
        v = proposto.substr(0, larghezza);
        platform::gotoxy(colonna, 15);
        for (const char c : v) platform::putch(static_cast<unsigned char>(c == '_' ? ' ' : c));
    }
    v.resize(larghezza, '_');
    return v;
}

std::optional<std::string> correzione_stringa(int riga, int larghezza, std::string_view memorizzato) {
    // The fillers after the value are no part of it.
    memorizzato = memorizzato.substr(0, memorizzato.find_last_not_of('_') + 1);
    platform::gotoxy(colonna, 14 + riga);
    std::optional<std::string> v = console::corregge_riga(memorizzato, larghezza);
    if (v) v->resize(static_cast<std::size_t>(std::max(larghezza, 0)), '_');
    return v;
}

void usa_orologio(lettore_orologio orologio) { orologio_in_uso = orologio ? orologio : platform::adesso; }

void usa_radio(lettore_radio radio) { radio_in_uso = radio ? radio : radio::leggi_la_radio; }

void inserimento_frequenza_e_modo(std::string& frequenza, std::string& modo, unsigned long proposta) {
    int cifra = -1;
    frequenza = inserimento_frequenza_o_radio(cifra, proposta);
    if (cifra < 0) {
        modo = inserimento_modo();
        return;
    }
    platform::gotoxy(colonna, riga_modo);
    platform::putch(static_cast<unsigned char>('0' + cifra));
    modo = archive::codice_modo(cifra);
}

void maschere_vuote() {
    static constexpr const char* maschere[] = {"  /  /    ", "  :  ", "     ", " ",
                                               "             ", "            ",
                                               "             ", " "};
    for (int i = 0; i < 8; ++i) maschera(11 + i, maschere[i]);
}

} // namespace qso

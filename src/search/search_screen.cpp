#include "search/search_screen.hpp"

#include "archive/qso_record.hpp"
#include "archive/write_error.hpp"
#include "console/line_editor.hpp"
#include "console/stored_text.hpp"
#include "console/title.hpp"
#include "console/window.hpp"
#include "platform/conio.hpp"
#include "search/search_match.hpp"

#include <cstdint>

namespace search {
namespace {

using namespace platform::tasti;

int attendi_tasto(std::initializer_list<int> validi) {
    for (;;) {
        const int t = platform::getch();
        for (int v : validi)
            if (t == v) return t;
    }
}

void scrivi(int x, int y, int testo, int sfondo, const char* s) {
    platform::gotoxy(x, y);
    platform::textcolor(testo);
    platform::textbackground(sfondo);
    platform::cputs(s);
}

// Room for the country's name up to the Qsl column: a longer name put in
// by other means must not cover the card's state or run into the frame.
constexpr std::size_t larghezza_paese = 35;

} // namespace

std::string immetti_dato(int a1, int a2, int a3) {
    static constexpr const char* etichette[] = {"CALL:  ", "NOME:  ", "CLUB:  "};
    platform::gotoxy(4, 23);
    platform::cputs(" Inserisci il ");
    platform::cputs(etichette[a2 >= 0 && a2 <= 2 ? a2 : 0]);
    platform::textcolor(0);
    platform::textbackground(7);
    platform::gotoxy(25, 23);
    platform::cprintf("%*s", a1, "");
    platform::textcolor(6);
    platform::textbackground(6);
    platform::cprintf("%39s", "");
    platform::textcolor(0);
    platform::textbackground(7);
    platform::_setcursortype(1);
    platform::gotoxy(25, 23);
    std::string testo = console::legge_riga(a1, a3);
    platform::_setcursortype(0);
    return testo;
}

void riscrive_finestra_2(int cp1, int cp2) {
    console::finestra(6, 20, 1, 11);
    platform::textcolor(10);
    platform::gotoxy(4, 7);
    platform::cprintf("Pagina: %d", cp1);
    platform::textcolor(12);
    platform::gotoxy(20, 7);
    platform::cputs(titolo_schermo(cp2));
    platform::textcolor(2);
    static constexpr struct {
        int x;
        const char* testo;
    } intestazioni[] = {{4, "Qrz"}, {20, "Nome"}, {35, "Country"}, {70, "Qsl"}};
    for (const auto& i : intestazioni) {
        platform::gotoxy(i.x, 9);
        platform::cputs(i.testo);
    }
}

int ricerca_e_stampa(punt pl1, const std::string& s1, int a1, int a2, int a3) {
    platform::_setcursortype(0);
    scrivi(4, 23, 11, 6, "Sto cercando....                              ");
    platform::presenta();
    int riga = 0, pagina = 0;
    std::int64_t totale = 0;
    bool bianco = true, interrotta = false;
    const errore_scansione errore = scandisci(pl1, s1, a1, a2, a3, [&](std::string_view r, const record_lista& paese) {
        if (totale == 0) riscrive_finestra_2(pagina = 1, a3);
        ++riga;
        ++totale;
        if (riga > 10) {
            scrivi(4, 23, 0, 6, "            ESC = contries prefix, SPAZIO = pagina successiva");
            if (attendi_tasto({esc, spazio}) == esc) {
                interrotta = true;
                return false;
            }
            platform::gotoxy(16, 23);
            platform::cprintf("%49s", "");
            riscrive_finestra_2(++pagina, a3);
            riga = 1;
        }
        const char q = console::stampa_parti_di_stringa(r, archive::qsl.inizio, 1, 0);
        int colore;
        if (a3 != per_qsl && q == 'S') colore = 6;
        else if (a3 != per_qsl && q == '-') colore = 7;
        else {
            colore = bianco ? 15 : 14;
            bianco = !bianco;
        }
        platform::textcolor(colore);
        platform::textbackground(1);
        const int y = riga + 9;
        platform::gotoxy(4, y);
        console::stampa_parti_di_stringa(r, archive::nominativo.inizio, archive::nominativo.larghezza, 1);
        platform::gotoxy(20, y);
        console::stampa_parti_di_stringa(r, archive::nome.inizio, archive::nome.larghezza, 1);
        platform::gotoxy(35, y);
        console::farscrivi(std::string_view(paese.country).substr(0, larghezza_paese), 1);
        platform::gotoxy(70, y);
        console::stampa_parti_di_stringa(r, archive::qsl.inizio, archive::qsl.larghezza, 1);
        return true;
    });
    if (interrotta) return 0;
    platform::beep();
    if (errore.errore) {
        // What was found so far stays on screen, but neither "not found"
        // nor a count: the archive was not read to its end.
        scrivi(3, 23, 0, 6, "");
        platform::cprintf("%75s", "");
        platform::gotoxy(4, 23);
        const std::string messaggio = "Errore: " + archive::causa_errore(errore.errore) + " nel file " +
                                      archive::nome_del_file(errore.paese) + ", premi SPAZIO";
        platform::cputs(std::string_view(messaggio).substr(0, 74));
        attendi_tasto({spazio});
        return -1;
    }
    if (totale == 0) {
        platform::textcolor(0);
        platform::textbackground(6);
        platform::gotoxy(4, 23);
        if (a3 == per_call || a3 == per_nome)
            platform::cprintf("  Il %s non esiste in archivio, premi SPAZIO per ritornare ai prefissi",
                           a3 == per_call ? "CALL" : "NOME");
        else
            platform::cputs("  Nessun call selezionato, premi SPAZIO per ritornare al countries prefix");
        attendi_tasto({spazio});
        return -1;
    }
    platform::textcolor(11);
    platform::textbackground(1);
    platform::gotoxy(60, 7);
    platform::cprintf("Qso trovati: %lld", static_cast<long long>(totale));
    scrivi(3, 23, 0, 6, "    Premi SPAZIO per ritornare al contries prefix, S per stampare i dati   ");
    return attendi_tasto({spazio, 's'}) == 's' ? 1 : 0;
}

void comando_ricerca(punt pl1) {
    platform::beep();
    scrivi(3, 22, 10, 6, "  C = ricerca per CALL, N = ricerca per nome, Q = qso con qsl non ricevuta ");
    scrivi(3, 23, 10, 6, "     R = ricerca nominativi per CLUB, ESC = ritorni al countries prefix    ");
    const int t = attendi_tasto({'c', 'n', 'q', 'r', esc});
    if (t == esc) {
        platform::beep();
        return;
    }
    platform::textbackground(0);
    platform::clrscr();
    console::titolo();
    console::finestra(22, 24, 6, 0);
    std::string testo;
    int a1 = 0, a2 = 0, a3 = 0;
    switch (t) {
    case 'c':
        testo = immetti_dato(13, 0, 0);
        a1 = archive::nominativo.inizio, a2 = archive::nominativo.larghezza, a3 = per_call;
        break;
    case 'n':
        testo = immetti_dato(12, 1, 0);
        a1 = archive::nome.inizio, a2 = archive::nome.larghezza, a3 = per_nome;
        break;
    case 'r':
        // The club comes after the first hyphen. Appended rather than
        // prefixed ("-" + text), which GCC 12 at -O3 takes for an
        // overlapping copy.
        testo = "-";
        testo += immetti_dato(4, 2, 1);
        a1 = archive::nominativo.inizio, a2 = archive::nominativo.larghezza, a3 = per_club;
        break;
    default:
        testo = "Sn";
        a1 = archive::qsl.inizio, a2 = archive::qsl.larghezza, a3 = per_qsl;
        break;
    }
    if (ricerca_e_stampa(pl1, testo, a1, a2, a3) == 1) stampa_dati_ricerca(pl1, testo, a1, a2, a3);
}

} // namespace search

#include "browser/country_page.hpp"

#include "console/stored_text.hpp"
#include "platform/conio.hpp"

namespace browser {
namespace {

void numero_evidenziato(int na, int nb) {
    const int n = na + nb - 1;
    conio::gotoxy(n < 10 ? 5 : n < 100 ? 4 : 3, na + 6);
    conio::cprintf("%d]", n);
}

// A name from a hand-edited list may be longer than the row: it is cut at
// the window's frame (column 80) so that it never wraps onto the next row.
std::string_view nome_nella_riga(punt p) { return std::string_view(p->country).substr(0, 72); }

} // namespace

const char* testo_stato(int qsl) {
    switch (qsl) {
    case 0: return "Non confermato            ";
    case 2: return "Confermato                ";
    default: return "Lavorato ma non confermato";
    }
}

int colore_stato(int qsl) {
    switch (qsl) {
    case 0: return 15;
    case 2: return 12;
    default: return 7;
    }
}

punt vedi(int n, punt p) {
    conio::textbackground(1);
    for (int r = 1; p; ++r, ++n, p = p->next) {
        conio::textcolor(14);
        conio::gotoxy(3, r + 6);
        if (n < 100) conio::putch(' ');
        if (n < 10) conio::putch(' ');
        conio::cprintf("%d]", n);
        conio::textcolor(2);
        conio::gotoxy(8, r + 6);
        console::farscrivi(nome_nella_riga(p), 0);
        conio::gotoxy(50, r + 6);
        conio::textcolor(colore_stato(p->qsl));
        conio::cputs(testo_stato(p->qsl));
        if (r == 12) return p;
    }
    return nullptr;
}

void evidenzia(int na, int nb, punt p_aux) {
    const punt p = archivio::paese_numero(p_aux, na);
    if (!p) return;
    conio::textbackground(7);
    conio::textcolor(4);
    numero_evidenziato(na, nb);
    conio::textcolor(0);
    conio::gotoxy(8, na + 6);
    console::farscrivi(nome_nella_riga(p), 1);
    conio::textbackground(1);
    conio::textcolor(11);
    conio::gotoxy(48, na + 6);
    conio::putch(16);
}

void non_evidenzia(int na, int nb, punt p_aux) {
    const punt p = archivio::paese_numero(p_aux, na);
    if (!p) return;
    conio::textbackground(1);
    conio::textcolor(14);
    numero_evidenziato(na, nb);
    conio::textcolor(2);
    conio::gotoxy(8, na + 6);
    console::farscrivi(nome_nella_riga(p), 1);
    conio::gotoxy(48, na + 6);
    conio::putch(' ');
}

} // namespace browser

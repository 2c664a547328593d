#include "browser/country_page.hpp"

#include "console/stored_text.hpp"
#include "platform/conio.hpp"

namespace browser {
namespace {

void numero_evidenziato(int na, int nb) {
    const int n = na + nb - 1;
    platform::gotoxy(n < 10 ? 5 : n < 100 ? 4 : 3, na + 6);
    platform::cprintf("%d]", n);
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
    platform::textbackground(1);
    for (int r = 1; p; ++r, ++n, p = p->next) {
        platform::textcolor(14);
        platform::gotoxy(3, r + 6);
        if (n < 100) platform::putch(' ');
        if (n < 10) platform::putch(' ');
        platform::cprintf("%d]", n);
        platform::textcolor(2);
        platform::gotoxy(8, r + 6);
        console::farscrivi(nome_nella_riga(p), 0);
        platform::gotoxy(50, r + 6);
        platform::textcolor(colore_stato(p->qsl));
        platform::cputs(testo_stato(p->qsl));
        if (r == 12) return p;
    }
    return nullptr;
}

void evidenzia(int na, int nb, punt p_aux) {
    const punt p = archive::paese_numero(p_aux, na);
    if (!p) return;
    platform::textbackground(7);
    platform::textcolor(4);
    numero_evidenziato(na, nb);
    platform::textcolor(0);
    platform::gotoxy(8, na + 6);
    console::farscrivi(nome_nella_riga(p), 1);
    platform::textbackground(1);
    platform::textcolor(11);
    platform::gotoxy(48, na + 6);
    platform::putch(16);
}

void non_evidenzia(int na, int nb, punt p_aux) {
    const punt p = archive::paese_numero(p_aux, na);
    if (!p) return;
    platform::textbackground(1);
    platform::textcolor(14);
    numero_evidenziato(na, nb);
    platform::textcolor(2);
    platform::gotoxy(8, na + 6);
    console::farscrivi(nome_nella_riga(p), 1);
    platform::gotoxy(48, na + 6);
    platform::putch(' ');
}

} // namespace browser

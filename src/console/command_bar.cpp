#include "console/command_bar.hpp"

#include "platform/conio.hpp"

namespace console {
namespace {

struct voce {
    const char* tasto;
    const char* etichetta;
};

void scrivi_riga(int r, int testo_tasto, int sfondo_tasto, std::initializer_list<voce> voci) {
    platform::gotoxy(3, r);
    for (const voce& v : voci) {
        platform::textcolor(testo_tasto);
        platform::textbackground(sfondo_tasto);
        platform::cputs(v.tasto);
        platform::textcolor(10);
        platform::textbackground(6);
        platform::cputs(v.etichetta);
    }
}

} // namespace

void barra_comandi() {
    scrivi_riga(22, 4, 3,
                {{" F1 ", " Help  "}, {" F2 ", " Stat   "}, {" F3 ", " Paesi  "},
                 {" F4 ", " Nuovo  "}, {"  F5 ", " Cerca "}, {" ESC", " Exit to DOS"}});
    static constexpr char pagine[] = {'P', 'G', 24, 25, '\0'};
    scrivi_riga(23, 15, 5,
                {{" R  ", " Rior  "}, {" A  ", " Altro  "}, {pagine, " Scroll "},
                 {"HOME", " Inizio "}, {"INVIO", " Edit  "}, {" INS", " Number"}});
}

} // namespace console

#include "browser/start_up.hpp"

#include "browser/main_loop.hpp"
#include "console/title.hpp"
#include "console/window.hpp"
#include "platform/conio.hpp"

#include <new>

namespace browser {
namespace {

[[noreturn]] void memoria_esaurita() {
    conio::textbackground(0);
    conio::clrscr();
    conio::beep();
    conio::_setcursortype(2);
    conio::termina(1, false, "Errore nell'allocare la memoria!!!\n");
}

[[noreturn]] void manca_la_lista() {
    console::finestra(16, 18, 1, 11);
    conio::beep();
    conio::textcolor(15);
    conio::gotoxy(20, 17);
    conio::cprintf("ERRORE!!!  Non trovo il file COUNTRY.LST\n");
    conio::gotoxy(1, 20);
    conio::_setcursortype(2);
    conio::termina(1, true);
}

} // namespace

int avvio() {
    std::set_new_handler(memoria_esaurita);
    conio::_setcursortype(0);
    conio::textbackground(0);
    conio::clrscr();
    console::titolo();
    console::finestra(12, 14, 2, 0);
    conio::gotoxy(30, 13);
    conio::cputs("Attendere prego.....");
    conio::presenta();

    elenco_paesi elenco;
    if (!archivio::crea_lista(elenco)) manca_la_lista();

    schermo_principale();
    mostra_paesi(elenco);

    conio::textbackground(0);
    conio::clrscr();
    conio::_setcursortype(2);
    return 0;
}

} // namespace browser

#include "console/confirm.hpp"

#include "platform/conio.hpp"

namespace console {

int confermi() {
    conio::textcolor(0);
    conio::textbackground(6);
    conio::gotoxy(32, 22);
    conio::cputs("Confermi (S/N) ?");
    int t;
    do t = conio::getch();
    while (t != 's' && t != 'n');
    conio::gotoxy(32, 22);
    conio::cputs("                ");
    return t == 's' ? 1 : 0;
}

} // namespace console

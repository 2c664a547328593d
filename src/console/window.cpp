#include "console/window.hpp"

#include "platform/conio.hpp"

namespace console {
namespace {
constexpr unsigned char blocco = 219, ang_alto_sx = 201, ang_alto_dx = 187;
constexpr unsigned char ang_basso_sx = 200, ang_basso_dx = 188;
constexpr unsigned char orizzontale = 205, verticale = 186;

void linea(int r, unsigned char sx, unsigned char dx) {
    conio::gotoxy(1, r);
    conio::putch(sx);
    for (int i = 0; i < 78; ++i) conio::putch(orizzontale);
    conio::putch(dx);
}
} // namespace

void riga(int q) {
    conio::gotoxy(1, q);
    for (int i = 0; i < conio::colonne; ++i) conio::putch(blocco);
}

void cornice(int i_riga, int f_riga, int c_sfondo, int c_cornice) {
    conio::textbackground(c_sfondo);
    conio::textcolor(c_cornice);
    linea(i_riga, ang_alto_sx, ang_alto_dx);
    for (int r = i_riga + 1; r < f_riga; ++r) {
        conio::gotoxy(1, r);
        conio::putch(verticale);
        conio::gotoxy(80, r);
        conio::putch(verticale);
    }
    linea(f_riga, ang_basso_sx, ang_basso_dx);
}

void finestra(int iniz_riga, int fine_riga, int col_sfondo, int col_cornice) {
    conio::textcolor(col_sfondo);
    for (int r = iniz_riga; r <= fine_riga; ++r) riga(r);
    cornice(iniz_riga, fine_riga, col_sfondo, col_cornice);
}

} // namespace console

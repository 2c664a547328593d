#include "stats/statistics.hpp"

#include "archive/qso_record.hpp"
#include "archive/token_reader.hpp"
#include "archive/write_error.hpp"
#include "console/command_bar.hpp"
#include "console/window.hpp"
#include "platform/conio.hpp"

#include <cstdio>

namespace statistiche {
namespace {

void finestra_comandi() { console::finestra(21, 24, 6, 0); }

void voce(int x, int y, const char* etichetta, std::int64_t valore) {
    conio::gotoxy(x, y);
    conio::textcolor(10);
    conio::cputs(etichetta);
    conio::textcolor(0);
    conio::cprintf("%lld", static_cast<long long>(valore));
}

// "Premi SPAZIO per continuare" at column x of row 23, then the wait and
// the command window back as the browser shows it.
void attendi_spazio(int x) {
    conio::gotoxy(x, 23);
    conio::textcolor(1);
    conio::beep();
    conio::cputs("Premi SPAZIO per continuare");
    while (conio::getch() != conio::tasti::spazio) {
    }
    // The window too, not only the bar: a long count may reach a column
    // that the bar does not cover.
    finestra_comandi();
    console::barra_comandi();
}

} // namespace

conteggio_paesi conta_paesi(punt pl) {
    conteggio_paesi c;
    for (punt p = pl; p; p = p->next) {
        ++c.totale;
        if (p->qsl == 2) ++c.confermati;
        if (p->qsl > 0) ++c.lavorati;
    }
    return c;
}

conteggio_qso conta_qso(punt pl) {
    conteggio_qso c;
    int n = 0;
    for (punt p = pl; p; p = p->next) {
        archivio::lettore_token f(archivio::nome_del_file(++n));
        std::string_view t;
        while (f.prossimo(t)) {
            ++c.qso;
            if (qso::confermato(t)) ++c.ok;
            else if (qso::in_attesa(t)) ++c.sn;
        }
        if (f.errore()) {
            c.errore = f.errore();
            c.paese = n;
            return c;
        }
    }
    return c;
}

std::string percentuale(const conteggio_qso& c) {
    const std::int64_t spedite = c.ok + c.sn;
    if (spedite == 0) return "n.d.";
    char s[32];
    std::snprintf(s, sizeof s, "%3.1f",
                  static_cast<double>(c.ok) * 100.0 / static_cast<double>(spedite));
    return s;
}

void statistica_countries(punt pl) {
    const conteggio_paesi c = conta_paesi(pl);
    finestra_comandi();
    conio::textbackground(6);
    voce(3, 22, "Totale paesi nella lista: ", c.totale);
    voce(40, 22, "Confermati: ", c.confermati);
    voce(60, 22, "Lavorati: ", c.lavorati);
    attendi_spazio(27);
}

void statistica_qso(punt pl) {
    finestra_comandi();
    conio::gotoxy(4, 22);
    conio::textcolor(11);
    conio::cputs("Sto contando....");
    conio::presenta();
    const conteggio_qso c = conta_qso(pl);
    if (c.errore) {
        // Counts short of a file would pass for the archive's own.
        finestra_comandi();
        conio::gotoxy(4, 22);
        conio::textcolor(0);
        conio::cputs(archivio::messaggio_lettura(c.errore, archivio::nome_del_file(c.paese)).substr(0, 74));
        attendi_spazio(27);
        return;
    }
    voce(4, 22, "Totale QSO registrati: ", c.qso);
    voce(38, 22, "QSL spedite: ", c.ok + c.sn);
    voce(59, 22, "QSL ricevute: ", c.ok);
    conio::gotoxy(4, 23);
    conio::textcolor(10);
    conio::cputs("Percentuale: ");
    conio::textcolor(0);
    conio::cputs(percentuale(c));
    attendi_spazio(38);
}

void comando_statistiche(punt pl) {
    conio::beep();
    finestra_comandi();
    conio::gotoxy(17, 22);
    conio::textcolor(10);
    conio::cputs("Statitisca di Countries o Qso  (Premi C o Q) ?");
    int t;
    do t = conio::getch();
    while (t != 'c' && t != 'q');
    if (t == 'c') statistica_countries(pl);
    else statistica_qso(pl);
}

} // namespace statistiche

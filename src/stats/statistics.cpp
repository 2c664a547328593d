#include "stats/statistics.hpp"

#include "archive/qso_record.hpp"
#include "archive/token_reader.hpp"
#include "archive/write_error.hpp"
#include "console/command_bar.hpp"
#include "console/window.hpp"
#include "platform/conio.hpp"

#include <cstdio>

namespace stats {
namespace {

void finestra_comandi() { console::finestra(21, 24, 6, 0); }

void voce(int x, int y, const char* etichetta, std::int64_t valore) {
    platform::gotoxy(x, y);
    platform::textcolor(10);
    platform::cputs(etichetta);
    platform::textcolor(0);
    platform::cprintf("%lld", static_cast<long long>(valore));
}

// "Premi SPAZIO per continuare" at column x of row 23, then the wait and
// the command window back as the browser shows it.
void attendi_spazio(int x) {
    platform::gotoxy(x, 23);
    platform::textcolor(1);
    platform::beep();
    platform::cputs("Premi SPAZIO per continuare");
    while (platform::getch() != platform::tasti::spazio) {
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
        archive::lettore_token f(archive::nome_del_file(++n));
        std::string_view t;
        while (f.prossimo(t)) {
            ++c.qso;
            if (archive::confermato(t)) ++c.ok;
            else if (archive::in_attesa(t)) ++c.sn;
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
    platform::textbackground(6);
    voce(3, 22, "Totale paesi nella lista: ", c.totale);
    voce(40, 22, "Confermati: ", c.confermati);
    voce(60, 22, "Lavorati: ", c.lavorati);
    attendi_spazio(27);
}

void statistica_qso(punt pl) {
    finestra_comandi();
    platform::gotoxy(4, 22);
    platform::textcolor(11);
    platform::cputs("Sto contando....");
    platform::presenta();
    const conteggio_qso c = conta_qso(pl);
    if (c.errore) {
        // Counts short of a file would pass for the archive's own.
        finestra_comandi();
        platform::gotoxy(4, 22);
        platform::textcolor(0);
        platform::cputs(archive::messaggio_lettura(c.errore, archive::nome_del_file(c.paese)).substr(0, 74));
        attendi_spazio(27);
        return;
    }
    voce(4, 22, "Totale QSO registrati: ", c.qso);
    voce(38, 22, "QSL spedite: ", c.ok + c.sn);
    voce(59, 22, "QSL ricevute: ", c.ok);
    platform::gotoxy(4, 23);
    platform::textcolor(10);
    platform::cputs("Percentuale: ");
    platform::textcolor(0);
    platform::cputs(percentuale(c));
    attendi_spazio(38);
}

void comando_statistiche(punt pl) {
    platform::beep();
    finestra_comandi();
    platform::gotoxy(17, 22);
    platform::textcolor(10);
    platform::cputs("Statitisca di Countries o Qso  (Premi C o Q) ?");
    int t;
    do t = platform::getch();
    while (t != 'c' && t != 'q');
    if (t == 'c') statistica_countries(pl);
    else statistica_qso(pl);
}

} // namespace stats

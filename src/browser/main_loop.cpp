#include "browser/main_loop.hpp"

#include "browser/country_page.hpp"
#include "browser/movement.hpp"
#include "cluster/logbook_cluster.hpp"
#include "cluster/spot_screen.hpp"
#include "console/command_bar.hpp"
#include "countries/country_maintenance.hpp"
#include "console/confirm.hpp"
#include "console/title.hpp"
#include "console/window.hpp"
#include "help/help.hpp"
#include "platform/conio.hpp"
#include "print/other_options.hpp"
#include "qso/new_qso.hpp"
#include "qso/qso_pages.hpp"
#include "qso/reorder.hpp"
#include "search/search_screen.hpp"
#include "stats/statistics.hpp"

#include <cstdio>
#include <optional>

namespace browser {

using platform::colore;

namespace {

using namespace platform::tasti;

bool comando(int t) {
    // F6 only with a cluster in the settings; else a key like any other.
    if (t == f6) return cluster::attivo();
    switch (t) {
    case esc: case invio: case f1: case f2: case f3: case f4: case f5:
    case home: case su: case pgup: case giu: case pgdn: case ins:
    case 'r': case 'a':
        return true;
    default:
        return false;
    }
}

// ESC: true when the operator confirms leaving.
bool lascia() {
    platform::beep();
    platform::textbackground(colore::marrone);
    platform::textcolor(colore::nero);
    for (int r : {22, 23}) {
        platform::gotoxy(3, r);
        platform::cprintf("%75s", "");
    }
    if (console::confermi()) return true;
    console::barra_comandi();
    return false;
}

// A spot taken on the cluster's screen whose country could not be told:
// said on the cluster's row until F4 takes it into the form of the
// country chosen, or another command drops it.
void chiedi_il_paese(const cluster::spot& s) {
    char riga[cluster::larghezza_del_cluster + 1];
    std::snprintf(riga, sizeof riga, "%-*.*s", cluster::larghezza_del_cluster, cluster::larghezza_del_cluster,
                  ("Scegli il paese di " + s.nominativo + " e premi F4 per il suo QSO")
                      .c_str());
    platform::scrivi_e_torna(cluster::colonna_del_cluster, cluster::riga_del_cluster, colore::ciano_chiaro,
                             colore::nero, riga);
}

bool movimento(int t) { return t == giu || t == su || t == home || t == pgup || t == pgdn || t == ins; }

} // namespace

void schermo_principale() {
    platform::textbackground(colore::nero);
    platform::clrscr();
    console::titolo();
    console::finestra(6, 19, colore::blu, colore::ciano_chiaro);
    console::finestra(21, 24, colore::marrone, colore::nero);
    console::barra_comandi();
}

void ridisegna(finestra_paesi& f) {
    schermo_principale();
    f.plist_fine = vedi(f.cont, f.plist);
}

void mostra_paesi(archive::elenco_paesi& elenco) {
    finestra_paesi f;
    f.elenco = &elenco;
    f.plist_inizio = f.plist = &elenco.nodi.front();
    f.plist_fine = vedi(f.cont, f.plist);
    // With a cluster in the settings: connected from now until the loop ends.
    const cluster::cluster_del_logbook cluster_della_corsa(f.plist_inizio);
    std::optional<cluster::spot> spot_senza_paese;
    for (;;) {
        platform::_setcursortype(0);
        evidenzia(f.corr, f.cont, f.plist);
        int t;
        cluster::elenco_in_vista(true);
        do t = platform::getch();
        while (!comando(t));
        cluster::elenco_in_vista(false);
        if (spot_senza_paese && t == f4) {
            const cluster::spot s = *spot_senza_paese;
            spot_senza_paese.reset();
            cluster::modulo_dallo_spot(f.plist_inizio, f.corrente(), s);
            ridisegna(f);
            continue;
        }
        if (!movimento(t)) spot_senza_paese.reset();
        switch (t) {
        case esc:
            if (lascia()) return;
            break;
        case giu: riga_giu(f); break;
        case home: all_inizio(f); break;
        case su: riga_su(f); break;
        case pgup: pagina_su(f); break;
        case pgdn: pagina_giu(f); break;
        case ins: salta_al_numero(f); break;
        case f3: countries::comando_paesi(*f.elenco, f.corrente()); ridisegna(f); break;
        case f5: search::comando_ricerca(f.plist_inizio); ridisegna(f); break;
        case f2: stats::comando_statistiche(f.plist_inizio); break;
        case f1: help::help(); ridisegna(f); break;
        case invio: qso::mostra_qso_del_paese(f.plist_inizio, f.corrente()); ridisegna(f); break;
        case 'a': print::altre_opzioni(f.plist_inizio); ridisegna(f); break;
        case f4: qso::nuovo_qso(f.plist_inizio, f.corrente()); ridisegna(f); break;
        case 'r': qso::riordina_il_paese(f.corrente()); ridisegna(f); break;
        case f6:
            spot_senza_paese = cluster::comando_spot(f.plist_inizio);
            ridisegna(f);
            if (spot_senza_paese) chiedi_il_paese(*spot_senza_paese);
            break;
        default: break;
        }
        // A command that changed the archive: the verdicts follow it.
        if (!movimento(t)) cluster::dopo_un_comando();
    }
}

} // namespace browser

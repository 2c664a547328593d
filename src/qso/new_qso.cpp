#include "qso/new_qso.hpp"

#include "archive/archive_names.hpp"
#include "archive/qso_record.hpp"
#include "archive/safe_rewrite.hpp"
#include "archive/token_reader.hpp"
#include "archive/write_error.hpp"
#include "console/stored_text.hpp"
#include "console/title.hpp"
#include "console/window.hpp"
#include "platform/conio.hpp"
#include "platform/cp437.hpp"
#include "qso/call_history_line.hpp"
#include "qso/field_entry.hpp"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace qso {
namespace {

constexpr const char* temporaneo = "$$$$$$$$.tmp";

void sul_marrone() {
    conio::textcolor(10);
    conio::textbackground(6);
}

void scrivi(int x, int y, std::string_view testo) {
    conio::gotoxy(x, y);
    conio::cputs(testo);
}

void pulisci_scelta() {
    sul_marrone();
    for (int y : {22, 23}) {
        conio::gotoxy(4, y);
        conio::cprintf("%72s", "");
    }
}

// The notice after R or N, then blank masks for the next QSO.
void avviso(const char* testo) {
    conio::beep();
    sul_marrone();
    scrivi(15, 22, testo);
    conio::sleep(1);
    conio::gotoxy(15, 22);
    conio::cprintf("%50s", "");
    conio::textcolor(0);
    conio::textbackground(7);
    maschere_vuote();
    cancella_storia();
}

// A failed append: the operator reads why on the choice rows, and the QSO
// typed is still there to be confirmed again or annulled.
void errore_di_registrazione(int errore, int n) {
    conio::beep();
    sul_marrone();
    scrivi(4, 22, archivio::messaggio_errore(errore, archivio::nome_del_file(n)));
    scrivi(4, 23, cp437("Il QSO non è stato registrato; premi un tasto per tornare alla scelta").vista());
    if (conio::getch() == 0) conio::getch();
    pulisci_scelta();
}

int scelta() {
    conio::_setcursortype(0);
    conio::beep();
    sul_marrone();
    scrivi(4, 22, "E = Confermi e ritorni ai prefissi     N = Confermi + nuovo QSO");
    scrivi(4, 23, "R = Reinserisci i dati del QSO         A = Annulla e ritorni ai prefissi");
    int t;
    do t = conio::getch();
    while (t != 'a' && t != 'e' && t != 'n' && t != 'r');
    pulisci_scelta();
    return t;
}

} // namespace

void prepara_schermata(punt pl, int k) {
    conio::textbackground(0);
    conio::clrscr();
    console::titolo();
    console::finestra(6, 8, 5, 15);
    conio::textbackground(5);
    conio::textcolor(10);
    scrivi(4, 7, "Country : ");
    conio::textcolor(11);
    if (const punt p = archivio::paese_numero(pl, k)) console::farscrivi(p->country, 1);

    console::finestra(10, 19, 1, 11);
    conio::textbackground(1);
    conio::textcolor(2);
    const char* etichette[] = {"Data", "Ora", "Frq", "Mode", "Qrz", "Nome", "Qth", "Qsl"};
    for (int i = 0; i < 8; ++i) scrivi(4, 11 + i, etichette[i]);
    conio::textcolor(15);
    scrivi(16, 13, "KHz");
    conio::textcolor(12);
    scrivi(40, 11, "Legenda");
    conio::textcolor(10);
    scrivi(40, 12, "Mode          Qsl");
    conio::textcolor(11);
    const char* legenda[] = {"0 = USB       0 = Spedita", "1 = LSB       1 = Ricevuta",
                             "2 = AM        2 = Non richiesta", "3 = FM", "4 = CW", "5 = DIGITALE"};
    for (int i = 0; i < 6; ++i) scrivi(40, 13 + i, legenda[i]);
    conio::textcolor(0);
    conio::textbackground(7);
    maschere_vuote();

    console::finestra(21, 24, 6, 0);
}

int registra_il_qso(int np, std::string_view s) {
    const std::string nome_file = archivio::nome_del_file(np);
    archivio::lettore_token f(nome_file, archivio::misura_token::intera);
    if (f.aperto()) {
        // The copy ends at "#FINE" or at the end of a file that lost it;
        // the rewrite puts "#FINE" back after the new record. The records
        // already there go out byte for byte, whatever their length.
        return archivio::riscrivi_file(nome_file, temporaneo, [&](archivio::scrittore_archivio& w) {
            std::string_view t;
            while (f.prossimo(t)) w.token(t);
            if (f.errore()) w.annulla(f.errore());
            w.token(s);
        });
    }
    // A file that is there but can't be read is not a new file: never
    // truncate it.
    if (f.errore()) return f.errore();
    struct stat st;
    if (::stat(archivio::nome_sul_disco(nome_file).c_str(), &st) == 0) return EACCES;
    if (errno != ENOENT) return errno;
    // The first QSO of the country: written through the temporary file
    // too, so that a crash never leaves a half-written file under its name.
    return archivio::riscrivi_file(nome_file, temporaneo,
                                   [&](archivio::scrittore_archivio& w) { w.token(s); });
}

void aggiorna_il_countries_prefix(punt pl1, int c1, std::string_view me1) {
    const punt p = archivio::paese_numero(pl1, c1);
    if (!p || p->qsl == 2) return;
    p->qsl = confermato(me1) ? 2 : 1;
}

void input_dati(punt pl2, int cn) {
    for (;;) {
        conio::textcolor(0);
        conio::textbackground(7);
        conio::_setcursortype(1);
        // Each field is final once typed.
        const std::string data_ = inserimento_data();
        const std::string ora_ = inserimento_ora();
        const std::string frequenza_ = inserimento_frequenza();
        const std::string modo_ = inserimento_modo();
        const std::string nominativo_ = inserimento_stringa(1, 13);
        mostra_storia(pl2, cn, data_, ora_, nominativo_);
        const std::string nome_ = inserimento_stringa(2, 12);
        const std::string qth_ = inserimento_stringa(3, 13);
        const std::string qsl_ = inserimento_qsl();
        const std::string record =
            costruisci_record(data_, ora_, frequenza_, modo_, nominativo_, nome_, qth_, qsl_);

        for (;;) {
            const int t = scelta();
            if (t == 'a') return;
            if (t == 'r') {
                avviso("       Reinserisci i dati del collegamento        ");
                break;
            }
            if (const int errore = registra_il_qso(cn, record)) {
                errore_di_registrazione(errore, cn);
                continue;
            }
            aggiorna_il_countries_prefix(pl2, cn, record);
            if (t == 'e') return;
            avviso("         Inserisci il nuovo collegamento          ");
            break;
        }
    }
}

void nuovo_qso(punt plist_inizio, int n) {
    conio::beep();
    prepara_schermata(plist_inizio, n);
    input_dati(plist_inizio, n);
}

} // namespace qso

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
#include "radio/radio_row.hpp"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace qso {

using platform::colore;
using platform::cp437;

namespace {

constexpr const char* temporaneo = "$$$$$$$$.tmp";

dopo_il_qso da_avvisare = nullptr;

void sul_marrone() {
    platform::textcolor(colore::verde_chiaro);
    platform::textbackground(colore::marrone);
}

void scrivi(int x, int y, std::string_view testo) {
    platform::gotoxy(x, y);
    platform::cputs(testo);
}

void pulisci_scelta() {
    sul_marrone();
    for (int y : {22, 23}) {
        platform::gotoxy(4, y);
        platform::cprintf("%72s", "");
    }
}

// The notice after R or N, then blank masks for the next QSO.
void avviso(const char* testo) {
    platform::beep();
    sul_marrone();
    scrivi(15, 22, testo);
    platform::sleep(1);
    platform::gotoxy(15, 22);
    platform::cprintf("%50s", "");
    platform::textcolor(colore::nero);
    platform::textbackground(colore::grigio_chiaro);
    maschere_vuote();
    cancella_storia();
}

// A failed append: the operator reads why on the choice rows, and the QSO
// typed is still there to be confirmed again or annulled.
void errore_di_registrazione(int errore, int n) {
    platform::beep();
    sul_marrone();
    scrivi(4, 22, archive::messaggio_errore(errore, archive::nome_del_file(n)));
    scrivi(4, 23, cp437("Il QSO non è stato registrato; premi un tasto per tornare alla scelta").vista());
    if (platform::getch() == 0) platform::getch();
    pulisci_scelta();
}

int scelta() {
    platform::_setcursortype(0);
    platform::beep();
    sul_marrone();
    scrivi(4, 22, "E = Confermi e ritorni ai prefissi     N = Confermi + nuovo QSO");
    scrivi(4, 23, "R = Reinserisci i dati del QSO         A = Annulla e ritorni ai prefissi");
    int t;
    do t = platform::getch();
    while (t != 'a' && t != 'e' && t != 'n' && t != 'r');
    pulisci_scelta();
    return t;
}

} // namespace

void prepara_schermata(archive::punt lista, int paese) {
    platform::textbackground(colore::nero);
    platform::clrscr();
    console::titolo();
    console::finestra(6, 8, colore::magenta, colore::bianco);
    platform::textbackground(colore::magenta);
    platform::textcolor(colore::verde_chiaro);
    scrivi(4, 7, "Country : ");
    platform::textcolor(colore::ciano_chiaro);
    if (const archive::punt p = archive::paese_numero(lista, paese)) console::farscrivi(p->country, true);

    console::finestra(10, 19, colore::blu, colore::ciano_chiaro);
    platform::textbackground(colore::blu);
    platform::textcolor(colore::verde);
    const char* etichette[] = {"Data", "Ora", "Frq", "Mode", "Qrz", "Nome", "Qth", "Qsl"};
    for (int i = 0; i < 8; ++i) scrivi(4, 11 + i, etichette[i]);
    platform::textcolor(colore::bianco);
    scrivi(16, 13, "KHz");
    platform::textcolor(colore::rosso_chiaro);
    scrivi(40, 11, "Legenda");
    platform::textcolor(colore::verde_chiaro);
    scrivi(40, 12, "Mode          Qsl");
    platform::textcolor(colore::ciano_chiaro);
    const char* legenda[] = {"0 = USB       0 = Spedita", "1 = LSB       1 = Ricevuta",
                             "2 = AM        2 = Non richiesta", "3 = FM", "4 = CW", "5 = DIGITALE"};
    for (int i = 0; i < 6; ++i) scrivi(40, 13 + i, legenda[i]);
    platform::textcolor(colore::nero);
    platform::textbackground(colore::grigio_chiaro);
    maschere_vuote();

    console::finestra(21, 24, colore::marrone, colore::nero);
}

int registra_il_qso(int paese, std::string_view record) {
    const std::string nome_file = archive::nome_del_file(paese);
    archive::lettore_token f(nome_file, archive::misura_token::intera);
    if (f.aperto()) {
        // The copy ends at "#FINE" or at the end of a file that lost it;
        // the rewrite puts "#FINE" back after the new record. The records
        // already there go out byte for byte, whatever their length.
        return archive::riscrivi_file(nome_file, temporaneo, [&](archive::scrittore_archivio& w) {
            std::string_view t;
            while (f.prossimo(t)) w.token(t);
            if (f.errore()) w.annulla(f.errore());
            w.token(record);
        });
    }
    // A file that is there but can't be read is not a new file: never
    // truncate it.
    if (f.errore()) return f.errore();
    struct stat st;
    if (::stat(archive::nome_sul_disco(nome_file).c_str(), &st) == 0) return EACCES;
    if (errno != ENOENT) return errno;
    // The first QSO of the country: written through the temporary file
    // too, so that a crash never leaves a half-written file under its name.
    return archive::riscrivi_file(nome_file, temporaneo,
                                   [&](archive::scrittore_archivio& w) { w.token(record); });
}

void aggiorna_il_countries_prefix(archive::punt lista, int paese, std::string_view record) {
    const archive::punt p = archive::paese_numero(lista, paese);
    if (!p || p->qsl == 2) return;
    p->qsl = archive::confermato(record) ? 2 : 1;
}

void input_dati(archive::punt lista, int paese) { input_dati(lista, paese, proposta_dallo_spot{}); }

void input_dati(archive::punt lista, int paese, const proposta_dallo_spot& dallo_spot) {
    const radio::riga_della_radio radio_sul_modulo(riga_radio);
    // The spot's values serve its own QSO; the next one after N is another station.
    proposta_dallo_spot spot = dallo_spot;
    for (;;) {
        platform::textcolor(colore::nero);
        platform::textbackground(colore::grigio_chiaro);
        platform::_setcursortype(1);
        // Each field is final once typed; only a date filled from the
        // clock may move with the hour filled from it (field_entry.hpp).
        std::string data_, ora_;
        inserimento_data_e_ora(data_, ora_);
        std::string frequenza_, modo_;
        inserimento_frequenza_e_modo(frequenza_, modo_, spot.khz);
        const std::string nominativo_ = inserimento_nominativo(spot.nominativo);
        mostra_storia(lista, paese, data_, ora_, nominativo_);
        const std::string nome_ = inserimento_stringa(2, 12);
        const std::string qth_ = inserimento_stringa(3, 13);
        const std::string qsl_ = inserimento_qsl();
        const std::string record =
            archive::costruisci_record(data_, ora_, frequenza_, modo_, nominativo_, nome_, qth_, qsl_);

        for (;;) {
            const int t = scelta();
            if (t == 'a') return;
            if (t == 'r') {
                avviso("       Reinserisci i dati del collegamento        ");
                break;
            }
            if (const int errore = registra_il_qso(paese, record)) {
                errore_di_registrazione(errore, paese);
                continue;
            }
            aggiorna_il_countries_prefix(lista, paese, record);
            if (da_avvisare) da_avvisare(paese, record);
            if (t == 'e') return;
            spot = {};
            avviso("         Inserisci il nuovo collegamento          ");
            break;
        }
    }
}

void nuovo_qso(archive::punt plist_inizio, int n) { nuovo_qso(plist_inizio, n, proposta_dallo_spot{}); }

void nuovo_qso(archive::punt plist_inizio, int n, const proposta_dallo_spot& spot) {
    platform::beep();
    prepara_schermata(plist_inizio, n);
    input_dati(plist_inizio, n, spot);
}

void al_qso_registrato(dopo_il_qso avviso) { da_avvisare = avviso; }

} // namespace qso

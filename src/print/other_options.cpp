#include "print/other_options.hpp"

#include "archive/archive_names.hpp"
#include "archive/regular_file.hpp"
#include "archive/safe_rewrite.hpp"
#include "archive/write_error.hpp"
#include "base/file_descriptor.hpp"
#include "base/interrupted_call.hpp"
#include "console/title.hpp"
#include "console/window.hpp"
#include "platform/conio.hpp"
#include "platform/cp437.hpp"
#include "platform/printer_port.hpp"
#include "print/printer_dialogue.hpp"

#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

namespace print {

using platform::colore;
using platform::cp437;

namespace {

using namespace platform::tasti;

constexpr const char* file_testo = "testo.qvo";
constexpr char ctrl_z = 26;

void schermo_nuovo() {
    platform::textbackground(colore::nero);
    platform::clrscr();
    console::titolo();
}

int leggi_tra(std::string_view ammessi) {
    for (;;) {
        const int t = platform::getch();
        if (t > 0 && ammessi.find(static_cast<char>(t)) != std::string_view::npos) return t;
    }
}

void aspetta_invio() {
    while (platform::getch() != invio) {
    }
}

void voce(int r, const char* tasto, colore colore_tasto, const char* cosa) {
    platform::gotoxy(6, r);
    platform::textcolor(colore::bianco);
    platform::cputs("Premi ");
    platform::textcolor(colore_tasto);
    platform::cputs(tasto);
    platform::textcolor(colore::bianco);
    platform::cputs(cosa);
}

ssize_t leggi(int fd, char* buf, std::size_t n) {
    return base::ritenta([&] { return ::read(fd, buf, n); });
}

// Text centred on row r, for the messages whose length varies.
void al_centro(int r, const std::string& testo) {
    const int x = testo.size() >= 76 ? 3 : 1 + (80 - static_cast<int>(testo.size())) / 2;
    platform::gotoxy(x, r);
    platform::cputs(testo.substr(0, 76));
}

} // namespace

bool copia_testo(std::string_view testo, std::string& uscita) {
    for (const char ch : testo) {
        if (ch == ctrl_z) return false;
        if (ch == '\r') continue;
        if (ch == '\n') uscita += "\n\r";
        else uscita += ch;
    }
    return true;
}

void stampa_varie_opzioni() {
    console::finestra(6, 16, colore::blu, colore::ciano_chiaro);
    platform::textcolor(colore::verde);
    platform::gotoxy(6, 7);
    platform::cputs("Altre opzioni disponibili:");
    voce(9, "1", colore::giallo, " per stampare il foglio di accompagno per la QSL");
    voce(11, "2", colore::giallo, " per cancellare l'intero archivio");
    voce(13, "ESC", colore::rosso_chiaro, " per ritornare alla lista dei prefissi");
    platform::textcolor(colore::bianco);
    platform::gotoxy(6, 15);
    platform::cputs("Cosa scegli ?");
}

void considero_file_testo() {
    char buf[65536];
    // Only a regular file is a sheet: a link to a device would print for
    // ever, a FIFO with no writer would block the open.
    const base::descrittore f(archive::apri_file_normale(file_testo));
    const int fd = f.fd();
    ssize_t letti = fd >= 0 ? leggi(fd, buf, sizeof buf) : -1;
    // A file that opens but can't be read is no text file either.
    if (letti < 0) {
        platform::chiudi_porta();
        platform::beep();
        console::finestra(15, 17, colore::magenta, colore::bianco);
        platform::textcolor(colore::bianco);
        platform::gotoxy(8, 16);
        platform::cputs("Errore. Non trovo il file TESTO.QVO; premi INVIO per continuare");
        aspetta_invio();
        return;
    }
    std::string uscita;
    while (letti > 0) {
        uscita.clear();
        const bool segue = copia_testo({buf, static_cast<std::size_t>(letti)}, uscita);
        invia(uscita);
        if (!segue) break;
        letti = leggi(fd, buf, sizeof buf);
    }
    stampa_eseguita();
}

int confermi_delete() {
    console::finestra(18, 20, colore::verde, colore::nero);
    platform::textcolor(colore::nero);
    platform::gotoxy(11, 19);
    platform::cputs("Sei sicuro di voler cancellare l'intero archivio (S/N) ?");
    if (leggi_tra("sn") == 'n') return 0;
    console::finestra(22, 24, colore::magenta, colore::bianco);
    platform::textcolor(colore::bianco);
    platform::gotoxy(26, 23);
    platform::cputs("Sei veramente sicuro (S/N) ?");
    return leggi_tra("sn") == 's' ? 1 : 0;
}

void cancella_tutto(archive::punt lista) {
    schermo_nuovo();
    console::finestra(6, 8, colore::blu, colore::ciano_chiaro);
    platform::textcolor(colore::bianco);
    platform::gotoxy(17, 7);
    platform::cputs("Cancellazione in atto. Attendere prego.....");
    platform::presenta();

    // Every case of each name: the one start-up reads first hides the
    // others, which would come back once it is gone. All are found before
    // any goes, while the directory is listed once.
    std::vector<std::vector<std::string>> da_togliere;
    int n = 1;
    for (archive::punt p = lista; p; p = p->next, ++n)
        da_togliere.push_back(archive::ogni_caso(archive::nome_del_file(n)));

    int non_cancellati = 0, primo_errore = 0;
    std::string primo_nome;
    n = 1;
    for (archive::punt p = lista; p; p = p->next, ++n) {
        const std::string nome = archive::nome_del_file(n);
        bool resta = false;
        for (const std::string& su_disco : da_togliere[static_cast<std::size_t>(n - 1)]) {
            const int errore = archive::rimuovi_se_leggibile(su_disco);
            if (errore == 0) continue;
            resta = true;
            if (non_cancellati++ == 0) {
                primo_errore = errore;
                primo_nome = su_disco;
            }
        }
        // A file still there (it could not be read, or not removed) keeps
        // its country's status as the next start would find it.
        p->qsl = resta ? archive::stato_del_file(nome) : 0;
    }

    console::finestra(10, 12, colore::magenta, colore::bianco);
    platform::textcolor(colore::bianco);
    if (non_cancellati == 0) {
        platform::gotoxy(11, 11);
        platform::cputs("Archivio cancellato. Premi INVIO per ritornare ai prefissi");
    } else {
        platform::beep();
        al_centro(11, "Archivio cancellato solo in parte. Premi INVIO per ritornare ai prefissi");
        std::string causa = "Errore: " + archive::causa_errore(primo_errore) + ", il file " +
                            primo_nome + std::string(cp437(" non è stato cancellato").vista());
        if (non_cancellati > 1) causa += " (altri " + std::to_string(non_cancellati - 1) + ")";
        console::finestra(14, 16, colore::magenta, colore::bianco);
        platform::textcolor(colore::bianco);
        al_centro(15, causa);
    }
    aspetta_invio();
}

void altre_opzioni(archive::punt plist_inizio) {
    schermo_nuovo();
    stampa_varie_opzioni();
    switch (leggi_tra("12\x1b")) {
    case '1':
        do {
            if (messaggio_stampante("accompagno") == 0) considero_file_testo();
        } while (messaggio_ancora() == 0);
        break;
    case '2':
        if (confermi_delete() == 1) cancella_tutto(plist_inizio);
        break;
    default:
        break;
    }
}

} // namespace print

#include "print/other_options.hpp"

#include "archive/archive_names.hpp"
#include "archive/regular_file.hpp"
#include "archive/safe_rewrite.hpp"
#include "archive/write_error.hpp"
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

namespace stampa {
namespace {

using namespace conio::tasti;

constexpr const char* file_testo = "testo.qvo";
constexpr char ctrl_z = 26;

void schermo_nuovo() {
    conio::textbackground(0);
    conio::clrscr();
    console::titolo();
}

int leggi_tra(std::string_view ammessi) {
    for (;;) {
        const int t = conio::getch();
        if (t > 0 && ammessi.find(static_cast<char>(t)) != std::string_view::npos) return t;
    }
}

void aspetta_invio() {
    while (conio::getch() != invio) {
    }
}

void voce(int r, const char* tasto, int colore, const char* cosa) {
    conio::gotoxy(6, r);
    conio::textcolor(15);
    conio::cputs("Premi ");
    conio::textcolor(colore);
    conio::cputs(tasto);
    conio::textcolor(15);
    conio::cputs(cosa);
}

ssize_t leggi(int fd, char* buf, std::size_t n) {
    ssize_t k;
    do k = ::read(fd, buf, n);
    while (k < 0 && errno == EINTR);
    return k;
}

// Text centred on row r, for the messages whose length varies.
void al_centro(int r, const std::string& testo) {
    const int x = testo.size() >= 76 ? 3 : 1 + (80 - static_cast<int>(testo.size())) / 2;
    conio::gotoxy(x, r);
    conio::cputs(testo.substr(0, 76));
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
    console::finestra(6, 16, 1, 11);
    conio::textcolor(2);
    conio::gotoxy(6, 7);
    conio::cputs("Altre opzioni disponibili:");
    voce(9, "1", 14, " per stampare il foglio di accompagno per la QSL");
    voce(11, "2", 14, " per cancellare l'intero archivio");
    voce(13, "ESC", 12, " per ritornare alla lista dei prefissi");
    conio::textcolor(15);
    conio::gotoxy(6, 15);
    conio::cputs("Cosa scegli ?");
}

void considero_file_testo() {
    char buf[65536];
    // Only a regular file is a sheet: a link to a device would print for
    // ever, a FIFO with no writer would block the open.
    const int fd = archivio::apri_file_normale(file_testo);
    ssize_t letti = fd >= 0 ? leggi(fd, buf, sizeof buf) : -1;
    // A file that opens but can't be read is no text file either.
    if (letti < 0) {
        if (fd >= 0) ::close(fd);
        porta_stampante::chiudi();
        conio::beep();
        console::finestra(15, 17, 5, 15);
        conio::textcolor(15);
        conio::gotoxy(8, 16);
        conio::cputs("Errore. Non trovo il file TESTO.QVO; premi INVIO per continuare");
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
    ::close(fd);
    stampa_eseguita();
}

int confermi_delete() {
    console::finestra(18, 20, 2, 0);
    conio::textcolor(0);
    conio::gotoxy(11, 19);
    conio::cputs("Sei sicuro di voler cancellare l'intero archivio (S/N) ?");
    if (leggi_tra("sn") == 'n') return 0;
    console::finestra(22, 24, 5, 15);
    conio::textcolor(15);
    conio::gotoxy(26, 23);
    conio::cputs("Sei veramente sicuro (S/N) ?");
    return leggi_tra("sn") == 's' ? 1 : 0;
}

void cancella_tutto(punt kp) {
    schermo_nuovo();
    console::finestra(6, 8, 1, 11);
    conio::textcolor(15);
    conio::gotoxy(17, 7);
    conio::cputs("Cancellazione in atto. Attendere prego.....");
    conio::presenta();

    // Every case of each name: the one start-up reads first hides the
    // others, which would come back once it is gone. All are found before
    // any goes, while the directory is listed once.
    std::vector<std::vector<std::string>> da_togliere;
    int n = 1;
    for (punt p = kp; p; p = p->next, ++n) da_togliere.push_back(archivio::ogni_caso(archivio::nome_del_file(n)));

    int non_cancellati = 0, primo_errore = 0;
    std::string primo_nome;
    n = 1;
    for (punt p = kp; p; p = p->next, ++n) {
        const std::string nome = archivio::nome_del_file(n);
        bool resta = false;
        for (const std::string& su_disco : da_togliere[static_cast<std::size_t>(n - 1)]) {
            const int errore = archivio::rimuovi_se_leggibile(su_disco);
            if (errore == 0) continue;
            resta = true;
            if (non_cancellati++ == 0) {
                primo_errore = errore;
                primo_nome = su_disco;
            }
        }
        // A file still there (it could not be read, or not removed) keeps
        // its country's status as the next start would find it.
        p->qsl = resta ? archivio::stato_del_file(nome) : 0;
    }

    console::finestra(10, 12, 5, 15);
    conio::textcolor(15);
    if (non_cancellati == 0) {
        conio::gotoxy(11, 11);
        conio::cputs("Archivio cancellato. Premi INVIO per ritornare ai prefissi");
    } else {
        conio::beep();
        al_centro(11, "Archivio cancellato solo in parte. Premi INVIO per ritornare ai prefissi");
        std::string causa = "Errore: " + archivio::causa_errore(primo_errore) + ", il file " +
                            primo_nome + std::string(cp437(" non è stato cancellato").vista());
        if (non_cancellati > 1) causa += " (altri " + std::to_string(non_cancellati - 1) + ")";
        console::finestra(14, 16, 5, 15);
        conio::textcolor(15);
        al_centro(15, causa);
    }
    aspetta_invio();
}

void altre_opzioni(punt plist_inizio) {
    schermo_nuovo();
    stampa_varie_opzioni();
    switch (leggi_tra("12\x1b")) {
    case '1':
        do {
            if (messaggio_stampante() == 0) considero_file_testo();
        } while (messaggio_ancora() == 0);
        break;
    case '2':
        if (confermi_delete() == 1) cancella_tutto(plist_inizio);
        break;
    default:
        break;
    }
}

} // namespace stampa

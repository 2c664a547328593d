// quivo import [--country N] [--mappa FILE] [--dry-run] FILE...
#include "exchange/exchange_commands.hpp"

#include "archive/archive_lock.hpp"
#include "archive/country_list.hpp"
#include "command/command_support.hpp"
#include "exchange/country_names.hpp"
#include "exchange/log_import.hpp"
#include "platform/ascii.hpp"
#include "settings/settings_file.hpp"
#include "settings/station_clock.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace exchange {

const char* const uso_import =
    "uso: quivo import [--country N] [--mappa FILE] [--dry-run] FILE...\n"
    "  Aggiunge all'archivio i QSO degli 11 metri di file ADIF (ADI o ADX,\n"
    "  riconosciuti dal contenuto; - per lo standard input; una pipe o un\n"
    "  dispositivo fino a 1 GiB).\n"
    "  Il country di ogni QSO: il numero di QUIVO (APP_QUIVO_COUNTRY_NUMBER),\n"
    "  poi il nome (COUNTRY_INTL, COUNTRY) fra i nomi della lista, della mappa\n"
    "  e della tabella di QUIVO (anche inglesi), poi il numero DXCC.\n"
    "  --country N   il country dei QSO che nessun nome o numero colloca (e dei\n"
    "                file che non ne indicano): solo l'ultima risorsa\n"
    "  --mappa FILE  righe \"nome o numero DXCC = numero del paese\" in più,\n"
    "                per questa importazione\n"
    "  --dry-run     mostra che cosa sarebbe importato, senza scrivere nulla,\n"
    "                e quanti QSO per ogni nome o numero non riconosciuto\n"
    "  -h, --help    mostra questo aiuto\n"
    "  Con orario = locale (quivo.conf) l'UTC di ADIF diventa l'ora locale.\n"
    "Codici di uscita:\n"
    "  0  fatto\n"
    "  1  qualche QSO rifiutato (gli altri importati)\n"
    "  2  comando errato, o (con orario = locale) il fuso orario di TZ non è noto\n"
    "     al sistema\n"
    "  3  un file mancante, illeggibile o non ADIF, o un errore nella mappa o\n"
    "     nella tabella dei nomi (nulla importato)\n"
    "  4  archivio mancante\n"
    "  5  archivio in uso da QUIVO\n"
    "  6  errore di lettura o scrittura\n"
    "  7  memoria esaurita\n";

namespace {

command::errore errore_uso(const std::string& testo) { return command::errore_di_uso(testo, uso_import); }

} // namespace

command::errore esegui_import(const command::parole& p, const std::string& cartella_dei_dati,
                              backup_prima_di_scrivere backup) {
    const std::string paese = p.valore("country"), mappa = p.valore("mappa");
    const bool prova = p.ha("dry-run");
    const std::vector<std::string>& file = p.argomenti();
    // Before the files: "--country log.adi" took the file for the number.
    if (!paese.empty() && !platform::solo_cifre(paese))
        return errore_uso("import: --country vuole il numero di un country, non " + paese);
    if (file.empty()) return errore_uso("import: manca il file da importare");
    // Times in local time that the C library would take for UTC.
    const bool ora_locale = settings::correnti().orario == settings::orologio::locale;
    if (const std::string fuso = ora_locale ? settings::fuso_sconosciuto(std::getenv("TZ")) : std::string(); !fuso.empty()) {
        return {command::esito::uso, fuso + "; nulla è stato importato"};
    }

    std::vector<std::string> nomi;
    if (command::errore e = command::lista_dei_paesi(nomi)) return e;
    // A trial writes nothing, the lock file included.
    archive::blocco_archivio blocco;
    if (!prova) {
        if (blocco.prendi() == EWOULDBLOCK) {
            return {command::esito::archivio_in_uso, command::archivio_in_uso()};
        }
        // The list as it is now that nobody else may change it.
        if (command::errore e = command::lista_dei_paesi(nomi)) return e;
    }
    const int quanti = static_cast<int>(nomi.size());
    int riserva = 0;
    if (!paese.empty() && !(riserva = command::numero_paese(paese, quanti)))
        return errore_uso("import: --country vuole un numero da 1 a " + std::to_string(quanti));

    importazione imp(nomi, riserva, ora_locale);
    // The names other logbooks give the countries, shipped beside the
    // list, and the operator's own; either one damaged stops the import.
    tabella_dei_nomi tabella;
    mappa_dei_paesi righe;
    std::string guasto = cartella_dei_dati.empty()
                             ? "non trovo la cartella dei dati di QUIVO, dove è " + std::string(file_dei_nomi)
                             : leggi_tabella(cartella_dei_dati + "/" + std::string(file_dei_nomi), tabella);
    if (guasto.empty() && !mappa.empty())
        guasto = leggi_mappa(command::percorso_utente(mappa), mappa, quanti, righe);
    if (!guasto.empty()) return {command::esito::file_da_leggere, guasto + "; nulla è stato importato"};
    imp.usa_nomi(&tabella, mappa.empty() ? nullptr : &righe);
    // Every file is read and judged before anything is written: a bad one
    // changes nothing.
    for (const std::string& nome : file) {
        const std::string mostrato = nome == "-" ? "standard input" : nome;
        file_letto contenuto;
        std::string perche = contenuto.apri(nome);
        if (perche.empty()) perche = imp.leggi(mostrato, contenuto);
        if (!perche.empty()) {
            return {command::esito::file_da_leggere, mostrato + ": " + perche + "; nulla è stato importato"};
        }
    }
    // A backup of the archive as it was, right before the import writes;
    // one that fails is said, and the import goes on.
    const bool scritto = imp.scrivi(prova, [backup] {
        if (const std::string perche = backup(); !perche.empty())
            command::messaggio(perche + "; l'importazione prosegue");
    });
    imp.rapporto(prova);
    if (!scritto) return command::esito::errore_file;
    return imp.rifiutati() ? command::esito::rifiutati : command::esito::fatto;
}

} // namespace exchange

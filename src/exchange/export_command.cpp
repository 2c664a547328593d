// quivo export [--format adi|adx|csv] [--country N] [--digital MODE] [-o FILE]
#include "exchange/exchange_commands.hpp"

#include "archive/write_error.hpp"
#include "exchange/adif_modes.hpp"
#include "exchange/archive_export.hpp"
#include "command/command_support.hpp"
#include "exchange/export_output.hpp"
#include "exchange/log_writer.hpp"
#include "platform/ascii.hpp"
#include "settings/settings_file.hpp"
#include "settings/station_clock.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace exchange {

const char* const uso_export =
    "uso: quivo export [--format F] [--country N] [--digital MODO] [-o FILE]\n"
    "  Scrive i QSO dell'archivio (o di un solo country) in FILE o sullo standard\n"
    "  output.\n"
    "  --format F         adi (il predefinito), adx (XML) o csv\n"
    "  --country N        solo il country numero N della lista\n"
    "  --digital M        il modo ADIF dei QSO DIGITALE (PKT se non indicato)\n"
    "  -o, --output FILE  il file da scrivere (altrimenti lo standard output);\n"
    "                     sostituito solo a esportazione riuscita, mai se è un file\n"
    "                     dell'archivio\n"
    "  -h, --help         mostra questo aiuto\n"
    "  Con orario = locale (quivo.conf) data e ora escono in UTC dall'ora locale,\n"
    "  altrimenti come sono registrate; CALL in maiuscolo senza spazi.\n"
    "Codici di uscita:\n"
    "  0  fatto\n"
    "  1  qualche record non è stato scritto (non era un QSO, o la sua data non\n"
    "     esiste in ADIF o, in UTC, va oltre l'anno 9999)\n"
    "  2  comando errato, FILE è un file dell'archivio, o (con orario = locale) il\n"
    "     fuso orario di TZ non è noto al sistema\n"
    "  4  archivio mancante\n"
    "  6  errore di lettura o scrittura (FILE resta com'era)\n"
    "  7  memoria esaurita (FILE resta com'era)\n";

namespace {

command::errore errore_uso(const std::string& testo) { return command::errore_di_uso(testo, uso_export); }

std::string adesso_utc() {
    const std::time_t t = std::time(nullptr);
    std::tm u{};
    gmtime_r(&t, &u);
    char b[32];
    std::strftime(b, sizeof b, "%Y%m%d %H%M%S", &u);
    return b;
}

} // namespace

command::errore esegui_export(const command::parole& p) {
    const std::string formato = p.valore("format", "adi"), paese = p.valore("country"), uscita = p.valore("output");
    std::string digitale = p.valore("digital", "PKT");
    formato_export f;
    if (formato == "adi") f = formato_export::adi;
    else if (formato == "adx") f = formato_export::adx;
    else if (formato == "csv") f = formato_export::csv;
    else return errore_uso("export: formato sconosciuto: " + formato + " (adi, adx o csv)");
    if (!modo_digitale_adif(digitale))
        return errore_uso("export: " + digitale + " non è un modo digitale ADIF (per esempio PKT, RTTY, PSK, FT8)");
    digitale = platform::in_maiuscolo(digitale);

    // Times in local time that the C library would take for UTC.
    const bool ora_locale = settings::correnti().orario == settings::orologio::locale;
    if (const std::string fuso = ora_locale ? settings::fuso_sconosciuto(std::getenv("TZ")) : std::string(); !fuso.empty()) {
        return {command::esito::uso, fuso + "; nulla è stato esportato"};
    }

    std::vector<std::string> nomi;
    if (command::errore e = command::lista_dei_paesi(nomi)) return e;
    const int quanti = static_cast<int>(nomi.size());
    int solo = 0;
    if (!paese.empty() && !(solo = command::numero_paese(paese, quanti)))
        return errore_uso("export: --country vuole un numero da 1 a " + std::to_string(quanti));

    const bool su_file = !uscita.empty() && uscita != "-";
    uscita_export destinazione;
    if (su_file) {
        if (const int e = destinazione.trova(command::percorso_utente(uscita))) {
            return {command::esito::errore_file, uscita + ": " + (e == ENOENT ? std::string("la directory non esiste") : command::causa(e)) +
                      "; nulla è stato esportato"};
        }
        // Checked before anything is opened: the log would take the
        // archive's place.
        if (const std::string suo = destinazione.file_dell_archivio(); !suo.empty())
            return errore_uso("export: " + uscita + " è il file " + suo +
                              " dell'archivio: l'esportazione non lo sovrascrive");
        if (const int e = destinazione.apri()) {
            return {command::esito::errore_file, uscita + ": " + command::causa(e) + "; nulla è stato esportato"};
        }
    }
    const int fd = su_file ? destinazione.fd() : STDOUT_FILENO;

    scrittore_log w(fd, f, digitale, ora_locale);
    w.inizio(adesso_utc());
    const conti_export c =
        esporta_paesi(w, nomi, solo ? solo : 1, solo ? solo : quanti, command::messaggio);
    w.fine();
    int errore = w.errore();
    if (su_file && !errore && !c.errore_lettura) errore = destinazione.conferma();
    if (errore || c.errore_lettura) {
        // A file that is replaced stays as it was; what went into a pipe
        // or a device is gone.
        if (su_file && !destinazione.diretta())
            return {command::esito::errore_file,
                    uscita + ": " + (errore ? command::causa(errore) + "; " : std::string()) + "nulla è stato esportato"};
        if (errore)
            return {command::esito::errore_file, (su_file ? uscita : std::string("standard output")) + ": " +
                                                     command::causa(errore) + ", l'esportazione è incompleta"};
        return command::esito::errore_file;
    }
    // On standard output the summary would mix with the log itself.
    std::FILE* riepilogo = su_file ? stdout : stderr;
    std::fprintf(riepilogo, "Esportati %ld QSO di %d country%s%s\n", c.esportati, c.paesi, su_file ? " in " : "",
                 su_file ? uscita.c_str() : "");
    if (c.scartati) std::fprintf(riepilogo, "Record non validi, non esportati: %ld\n", c.scartati);
    // What the form allows, but other logbooks may refuse.
    if (c.senza_nominativo)
        std::fprintf(riepilogo, "QSO senza nominativo%s: %ld\n",
                     f == formato_export::csv ? "" : " (scritti senza CALL: altri programmi possono rifiutarli)",
                     c.senza_nominativo);
    if (c.ore_ripetute)
        std::fprintf(riepilogo,
                     "QSO nell'ora che si ripete quando l'orologio torna indietro, in UTC alla prima delle due "
                     "volte: %ld\n",
                     c.ore_ripetute);
    return c.scartati ? command::esito::rifiutati : command::esito::fatto;
}

} // namespace exchange

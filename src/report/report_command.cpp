// quivo report [--dal DATA] [--al DATA] [--anno AAAA] [-o FILE]
#include "report/report_command.hpp"

#include "archive/country_list.hpp"
#include "archive/safe_rewrite.hpp"
#include "command/command_support.hpp"
#include "exchange/export_output.hpp"
#include "report/report_figures.hpp"
#include "report/report_html.hpp"
#include "settings/settings_file.hpp"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace report {
namespace {

// Where the page goes without -o: a file beside the operator, in the
// directory the command was started from, ready for the browser; a page
// of HTML on the terminal would help nobody.
constexpr const char* file_predefinito = "quivo-report.html";

} // namespace

const char* const uso_report =
    "uso: quivo report [--dal DATA] [--al DATA] [--anno AAAA] [-o FILE]\n"
    "  Scrive il rapporto dell'archivio: una pagina HTML con i totali, i grafici e\n"
    "  la tabella dei paesi, tutta in un file (si apre senza rete, si stampa).\n"
    "  --dal DATA         solo i QSO da quel giorno (GG/MM/AAAA o AAAA-MM-GG)\n"
    "  --al DATA          solo i QSO fino a quel giorno compreso\n"
    "  --anno AAAA        solo i QSO di quell'anno\n"
    "  -o, --output FILE  il file da scrivere (quivo-report.html nella directory\n"
    "                     corrente se non indicato; - per lo standard output);\n"
    "                     sostituito solo a rapporto riuscito, mai se è un file\n"
    "                     dell'archivio\n"
    "  -h, --help         mostra questo aiuto\n"
    "Codici di uscita:\n"
    "  0  fatto (i record non validi sono contati in una nota)\n"
    "  2  comando errato, o FILE è un file dell'archivio\n"
    "  4  archivio mancante\n"
    "  6  errore di lettura o scrittura (FILE resta com'era)\n"
    "  7  memoria esaurita (FILE resta com'era)\n";

namespace {

command::errore errore_uso(const std::string& testo) { return command::errore_di_uso(testo, uso_report); }

// GG/MM/AAAA or AAAA-MM-GG, a day of the calendar from 1900: true and
// the day in k.
bool data_di(const std::string& s, archive::chiave_qso& k) {
    int g = 0, m = 0, a = 0;
    char x = 0;
    if (s.size() != 10) return false;
    if (std::sscanf(s.c_str(), "%2d/%2d/%4d%c", &g, &m, &a, &x) != 3 && std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &a, &m, &g, &x) != 3)
        return false;
    static constexpr int giorni[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (a < 1900 || m < 1 || m > 12 || g < 1 || g > giorni[m - 1]) return false;
    if (m == 2 && g == 29 && !(a % 4 == 0 && (a % 100 != 0 || a % 400 == 0))) return false;
    k = {a, m, g, 0, 0};
    return true;
}

std::string mostra(const archive::chiave_qso& k) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", k.giorno, k.mese, k.anno);
    return b;
}

std::string adesso() {
    const std::time_t t = std::time(nullptr);
    std::tm l{};
    localtime_r(&t, &l);
    char b[32];
    std::strftime(b, sizeof b, "%d/%m/%Y alle %H:%M", &l);
    return b;
}

} // namespace

command::errore esegui_report(const command::parole& p) {
    using namespace exchange;
    const std::string uscita = p.valore("output", file_predefinito), dal = p.valore("dal"), al = p.valore("al"),
                      anno = p.valore("anno");
    periodo solo;
    std::string detto;
    if (!anno.empty()) {
        if (!dal.empty() || !al.empty()) return errore_uso("report: --anno non va con --dal e --al");
        if (!data_di("01/01/" + anno, solo.dal)) return errore_uso("report: --anno vuole un anno di quattro cifre, dal 1900: " + anno);
        solo.al = {solo.dal.anno, 12, 31, 23, 59};
        detto = "anno " + anno;
    }
    if (!dal.empty() && !data_di(dal, solo.dal)) return errore_uso("report: --dal vuole una data GG/MM/AAAA o AAAA-MM-GG: " + dal);
    if (!al.empty()) {
        if (!data_di(al, solo.al)) return errore_uso("report: --al vuole una data GG/MM/AAAA o AAAA-MM-GG: " + al);
        solo.al.ora = 23;
        solo.al.minuto = 59;
    }
    if (solo.al < solo.dal) return errore_uso("report: --al viene prima di --dal");
    if (detto.empty() && !dal.empty() && !al.empty()) detto = "dal " + mostra(solo.dal) + " al " + mostra(solo.al);
    else if (detto.empty() && !dal.empty()) detto = "dal " + mostra(solo.dal);
    else if (detto.empty() && !al.empty()) detto = "fino al " + mostra(solo.al);

    std::vector<std::string> nomi;
    if (command::errore e = command::lista_dei_paesi(nomi)) return e;

    const bool su_file = uscita != "-";
    uscita_export destinazione;
    if (su_file) {
        if (const int e = destinazione.trova(command::percorso_utente(uscita))) {
            return {command::esito::errore_file, uscita + ": " + (e == ENOENT ? std::string("la directory non esiste") : command::causa(e)) +
                      "; nessun rapporto scritto"};
        }
        if (const std::string suo = destinazione.file_dell_archivio(); !suo.empty())
            return errore_uso("report: " + uscita + " è il file " + suo + " dell'archivio: il rapporto non lo sovrascrive");
    }

    const cifre_report c = calcola_cifre(nomi, solo);
    if (c.errore) {
        return {command::esito::errore_file, archive::nome_del_file(c.paese_errore) + ": " + command::causa(c.errore) + "; nessun rapporto scritto"};
    }
    const settings::orologio o = settings::correnti().orario;
    const std::string pagina = pagina_html(c, {settings::correnti().nominativo, adesso(),
                                               o == settings::orologio::utc      ? "UTC"
                                               : o == settings::orologio::locale ? "ora locale"
                                                                                 : "ora registrata",
                                               detto});

    if (su_file) {
        if (const int e = destinazione.apri()) {
            return {command::esito::errore_file, uscita + ": " + command::causa(e) + "; nessun rapporto scritto"};
        }
    }
    int errore = archive::scrivi_tutto(su_file ? destinazione.fd() : STDOUT_FILENO, pagina.data(), pagina.size());
    if (su_file && !errore) errore = destinazione.conferma();
    if (errore) {
        if (su_file && !destinazione.diretta())
            return {command::esito::errore_file, uscita + ": " + command::causa(errore) + "; nessun rapporto scritto"};
        return {command::esito::errore_file, (su_file ? uscita : std::string("standard output")) + ": " +
                                                 command::causa(errore) + ", il rapporto è incompleto"};
    }
    std::FILE* riepilogo = su_file ? stdout : stderr;
    std::fprintf(riepilogo, "Rapporto scritto%s%s: %lld QSO, paesi lavorati %d\n", su_file ? " in " : "",
                 su_file ? uscita.c_str() : "", static_cast<long long>(c.qso), c.lavorati);
    if (c.scartati)
        std::fprintf(riepilogo, "Record non validi, contati solo nella nota del rapporto: %lld\n",
                     static_cast<long long>(c.scartati));
    return command::esito::fatto;
}

} // namespace report

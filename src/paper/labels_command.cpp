// quivo labels [--layout NAME] [--start N] [--country N] [--mark-sent] [-o FILE]
#include "paper/paper_commands.hpp"

#include "archive/archive_lock.hpp"
#include "archive/stored_text.hpp"
#include "archive/write_error.hpp"
#include "command/command_support.hpp"
#include "platform/ascii.hpp"
#include "paper/labels.hpp"
#include "paper/paper_output.hpp"
#include "settings/settings_file.hpp"
#include "settings/station_clock.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace paper {

const char* const uso_labels =
    "uso: quivo labels [--layout NOME] [--start N] [--country N] [--mark-sent]\n"
    "                  [-o FILE]\n"
    "  Etichette per i QSO con la QSL \"--\" (non richiesta): una per nominativo e\n"
    "  country, con i suoi QSO, in un PDF da stampare su un foglio di etichette.\n"
    "  --layout NOME      il foglio: L7163 (il predefinito), L7160, L7161, L7165,\n"
    "                     3422 (A4), 5160, 5163 (Letter)\n"
    "  --start N          lascia vuote le prime N etichette del primo foglio\n"
    "                     (già usate)\n"
    "  --country N        solo il country numero N della lista\n"
    "  --mark-sent        a PDF scritto, i QSO sulle etichette passano da \"--\" a\n"
    "                     \"Sn\" (spedita)\n"
    "  -o, --output FILE  il PDF da scrivere (- per lo standard output; predefinito\n"
    "                     etichette-AAAAMMGG.pdf nella directory corrente, o\n"
    "                     etichette-AAAAMMGG-2.pdf... se c'è già: mai sovrascritto)\n"
    "  -h, --help         mostra questo aiuto\n"
    "Codici di uscita:\n"
    "  0  fatto\n"
    "  1  nessun QSO con la QSL \"--\" (non richiesta): nessun file scritto\n"
    "  2  comando errato, FILE è un file dell'archivio, o (con orario = locale) il\n"
    "     fuso orario di TZ non è noto al sistema\n"
    "  4  archivio mancante\n"
    "  5  archivio in uso da QUIVO (con --mark-sent)\n"
    "  6  errore di lettura o scrittura (un PDF non scritto non segna nulla)\n"
    "  7  memoria esaurita\n";

namespace {

command::errore errore_uso(const std::string& testo) { return command::errore_di_uso(testo, uso_labels); }

// A whole number from 0 up, or -1.
int numero(const std::string& s) {
    return static_cast<int>(platform::numero_di_cifre(s, 6));
}

std::string elenco_fogli() {
    std::string s;
    for (const auto& f : fogli_etichette()) s += (s.empty() ? "" : ", ") + std::string(f.nome);
    return s;
}

} // namespace

command::errore esegui_labels(const command::parole& p) {
    const std::string layout = p.valore("layout"), inizio = p.valore("start"), paese = p.valore("country");
    std::string uscita = p.valore("output");
    const bool segna = p.ha("mark-sent");
    const foglio_etichette* foglio = layout.empty() ? &fogli_etichette().front() : foglio_di_nome(layout);
    if (!foglio) return errore_uso("labels: foglio sconosciuto: " + layout + " (" + elenco_fogli() + ")");
    int saltate = 0;
    if (!inizio.empty() && ((saltate = numero(inizio)) < 0 || saltate >= foglio->per_foglio()))
        return errore_uso("labels: --start vuole un numero da 0 a " + std::to_string(foglio->per_foglio() - 1) +
                          " (il foglio " + std::string(foglio->nome) + " ha " +
                          std::to_string(foglio->per_foglio()) + " etichette)");

    // The dates on the labels go out in UTC: from local time only with a
    // zone the system knows.
    if (settings::correnti().orario == settings::orologio::locale)
        if (const std::string fuso = settings::fuso_sconosciuto(std::getenv("TZ")); !fuso.empty())
            return {command::esito::uso, fuso + "; nessuna etichetta è stata scritta"};

    std::vector<std::string> nomi;
    if (command::errore e = command::lista_dei_paesi(nomi)) return e;
    // The cards marked are those on the labels: nobody may change the
    // files from the reading to the marking.
    archive::blocco_archivio blocco;
    if (segna) {
        if (blocco.prendi() == EWOULDBLOCK) {
            return {command::esito::archivio_in_uso, command::archivio_in_uso()};
        }
        if (command::errore e = command::lista_dei_paesi(nomi)) return e;
    }
    const int quanti = static_cast<int>(nomi.size());
    int solo = 0;
    if (!paese.empty() && !(solo = command::numero_paese(paese, quanti)))
        return errore_uso("labels: --country vuole un numero da 1 a " + std::to_string(quanti));

    const lettura_stazioni l = stazioni_da_etichettare(solo ? solo : 1, solo ? solo : quanti);
    if (l.errore) {
        return {command::esito::errore_file, l.file + ": " + command::causa(l.errore) + "; nessuna etichetta è stata scritta"};
    }
    if (l.stazioni.empty()) {
        std::printf("Nessun QSO con la QSL \"--\" (non richiesta)%s: nessuna etichetta, nessun file scritto\n",
                    solo ? (" nel country " + std::to_string(solo)).c_str() : "");
        return command::esito::niente_da_stampare;
    }
    std::string pdf;
    etichette_disegnate fatto;
    if (const int e = pdf_delle_etichette(l.stazioni, *foglio, saltate, settings::correnti().nominativo, pdf, fatto)) {
        return {command::esito::errore_file, "il PDF delle etichette non si è potuto fare: " + command::causa(e)};
    }
    // A name of our choosing never replaces a file: the morning's sheet
    // stays when the afternoon's is written.
    if (command::errore e = uscita.empty() ? scrivi_pdf_predefinito(nome_di_oggi("etichette"), pdf, uscita)
                                          : scrivi_pdf(uscita, "labels", pdf))
        return e;

    // On standard output the summary would mix with the PDF itself.
    std::FILE* riepilogo = uscita == "-" ? stderr : stdout;
    std::fprintf(riepilogo, "Etichette: %d su %d %s %s (%ld QSO)%s%s\n", fatto.etichette, fatto.fogli,
                 fatto.fogli == 1 ? "foglio" : "fogli", std::string(foglio->nome).c_str(), fatto.qso, uscita == "-" ? "" : " in ",
                 uscita == "-" ? "" : uscita.c_str());
    if (!segna) return command::esito::fatto;
    int errore = 0;
    std::string file;
    if (const int falliti = segna_spedite(l.stazioni, errore, file)) {
        return {command::esito::errore_file, archive::nome_leggibile(archive::messaggio_errore(errore, file)) +
                            (falliti > 1 ? " (e altri " + std::to_string(falliti - 1) + ")" : std::string()) +
                            "; i suoi QSO restano \"--\""};
    }
    std::fprintf(riepilogo, "QSL segnate come spedite (Sn): %ld\n", fatto.qso);
    return command::esito::fatto;
}

} // namespace paper

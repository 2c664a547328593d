// quivo cluster
#include "cluster/cluster_command.hpp"

#include "archive/country_list.hpp"
#include "cluster/cluster_client.hpp"
#include "cluster/verdict_index.hpp"
#include "settings/settings_file.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cluster {

const char* const uso_cluster =
    "uso: quivo cluster [--tutte]\n"
    "  Si collega al nodo DX cluster di quivo.conf (cluster = HOST[:PORTA], porta\n"
    "  7300 se non è data), entra con il nominativo di quivo.conf e scrive una\n"
    "  riga per ogni spot che arriva: ora UTC, frequenza, nominativo, chi lo\n"
    "  segnala, commento e che cosa ne sa l'archivio: NUOVO (mai collegato),\n"
    "  LAVORATO N QSO con la data dell'ultimo, CONFERMATO (una QSL tornata),\n"
    "  NUOVO PAESE (il suo paese non è ancora collegato). Un nodo che non\n"
    "  risponde è riprovato da solo. Finisce con Ctrl-C.\n"
    "  --tutte      anche gli spot fuori dalla banda degli 11 metri\n"
    "  -h, --help   mostra questo aiuto\n"
    "Codici di uscita:\n"
    "  0   finito con Ctrl-C\n"
    "  2   comando errato, o quivo.conf sbagliato (anche cluster senza nominativo)\n"
    "  4   nessun archivio qui (manca country.lst)\n"
    "  7   memoria esaurita\n"
    "  8   nessun cluster in quivo.conf\n";

namespace {

// The handler does nothing but set this flag, of the type the language lets a signal handler
// write; the loop in esegui_cluster reads it.
volatile std::sig_atomic_t fermato = 0;
extern "C" void ferma(int) { fermato = 1; }

// What tells that a file of the archive changed: the logbook, in another
// terminal, rewrites a country's file under a new inode.
struct impronta {
    ino_t inode = 0;
    // No real file has this size, so a file that appears or vanishes compares as changed.
    off_t misura = -1;
    timespec modifica{};
    bool operator==(const impronta& a) const {
        // Nanoseconds count too: two rewrites within the same second still differ.
        return inode == a.inode && misura == a.misura && modifica.tv_sec == a.modifica.tv_sec &&
               modifica.tv_nsec == a.modifica.tv_nsec;
    }
};

// Entry 0 is country.lst and entry n the file of country n, so 3 countries give 4 entries. A
// failed stat leaves the default entry in its place, which keeps the positions aligned.
std::vector<impronta> impronte(int paesi) {
    std::vector<impronta> v;
    auto una = [&v](const std::string& nome) {
        struct stat st {};
        impronta i;
        if (::stat(nome.c_str(), &st) == 0) i = {st.st_ino, st.st_size, st.st_mtim};
        v.push_back(i);
    };
    una("country.lst");
    for (int n = 1; n <= paesi; ++n) una(archive::nome_del_file(n));
    return v;
}

// The archive as the index sees it, read again when it changes.
struct archivio_letto {
    // Owns the nodes that pl and the index's construction rely on, so the members change together,
    // in leggi() alone.
    archive::elenco_paesi elenco;
    archive::punt pl = nullptr;
    int paesi = 0;
    std::unique_ptr<indice_verdetti> indice;
    std::vector<impronta> visto;

    // On a failure the index read before stays as it was.
    bool leggi() {
        // Read into a list of its own, so a failure returns before touching the members.
        archive::elenco_paesi nuovo;
        const archive::punt testa = archive::crea_lista(nuovo);
        if (!testa) return false;
        // Dropped before the assignment below destroys the nodes it was built from.
        indice.reset();
        // A deque moved keeps its nodes where they are.
        elenco = std::move(nuovo);
        pl = testa;
        paesi = 0;
        for (archive::punt p = pl; p; p = p->next) ++paesi;
        // Taken before the index is built: a country's file rewritten meanwhile no longer matches
        // its mark, and the next cambiato() reports it. Taken afterwards, the change would pass
        // unseen.
        visto = impronte(paesi);
        indice = std::make_unique<indice_verdetti>(pl);
        return true;
    }
    // Costs one stat for each country plus one, so the caller asks at most once for each batch of
    // spots.
    bool cambiato() const { return impronte(paesi) != visto; }
};

// Colour needs a terminal on standard output and a TERM that is neither empty nor dumb; a pipe or
// a file gets plain text.
bool su_terminale() {
    if (!::isatty(STDOUT_FILENO)) return false;
    const char* term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
}

} // namespace

std::string riga_del_spot(const spot& s, const verdetto& v, bool colore) {
    // The fixed columns take 67 characters after the time, as long as the frequency fits its 9;
    // snprintf cuts whatever would pass the buffer. Longer calls, spotters and comments are cut to
    // their columns, so the verdicts line up.
    char testa[96];
    std::snprintf(testa, sizeof testa, "%s %9s  %-12.12s %-10.10s %-30.30s ", s.ora.c_str(),
                  frequenza_testo(s).c_str(), s.nominativo.c_str(), s.spotter.c_str(), s.commento.c_str());
    std::string riga = testa;
    // Added outside the buffer, so its length has no limit here. The string hides the enum of the
    // same name, but a name before :: is looked up among types and namespaces only, so
    // giudizio::nuovo_paese below still means the enum.
    const std::string giudizio = testo_del_verdetto(v);
    if (!colore) return riga + giudizio;
    // Bold red for a new country, bold green for a new call, plain for
    // one worked, dim for one confirmed.
    const char* sgr = v.esito == giudizio::nuovo_paese ? "\x1b[1;31m"
                      : v.esito == giudizio::nuovo     ? "\x1b[1;32m"
                      : v.esito == giudizio::confermato ? "\x1b[2m"
                                                        : "";
    // A worked call has an empty code and gets no reset either, so its line carries no escapes.
    return riga + sgr + giudizio + (*sgr ? "\x1b[0m" : "");
}

command::errore esegui_cluster(const command::parole& opzioni) {
    const bool tutte = opzioni.ha("tutte");
    // The settings are checked before the archive: with both lacking, the answer is the missing
    // cluster.
    const settings::impostazioni& imp = settings::correnti();
    if (!imp.cluster)
        return {command::esito::non_impostato, "cluster: nessun cluster in quivo.conf; aggiungi le righe\n"
                                               "  nominativo = IL_TUO_NOMINATIVO\n"
                                               "  cluster = HOST[:PORTA]\n"
                                               "con l'indirizzo di un nodo DX cluster degli 11 metri (porta "
                                               "7300 se non è data)"};
    archivio_letto archivio;
    if (!archivio.leggi())
        return {command::esito::senza_archivio,
                "cluster: nessun archivio qui (manca country.lst); crealo con quivo init"};
    // A file that fails half way leaves some counts short: said, and the
    // spots still shown.
    if (!archivio.indice->completo())
        std::fputs("quivo: cluster: un file dell'archivio non si legge fino in fondo: qualche conteggio è scarso\n",
                   stderr);

    // No SA_RESTART, and poll is interrupted by a signal in any case: it returns early and the
    // loop test sees the flag.
    struct sigaction azione {};
    azione.sa_handler = ferma;
    sigemptyset(&azione.sa_mask);
    // The handlers found here are put back on the way out, for whatever runs after this command.
    struct sigaction prima_int {}, prima_term {};
    ::sigaction(SIGINT, &azione, &prima_int);
    ::sigaction(SIGTERM, &azione, &prima_term);

    const bool colore = su_terminale();
    client_cluster client(*imp.cluster, imp.nominativo);
    // The last state told. States go to standard error when their text changes and spots to
    // standard output, so a redirected output holds spots alone.
    std::string stato_detto;
    std::vector<spot> arrivati;
    while (!fermato) {
        arrivati.clear();
        const unsigned attesa = client.turno(arrivati);
        if (client.stato() != stato_detto) {
            stato_detto = client.stato();
            std::fprintf(stderr, "quivo: cluster: %s\n", stato_detto.c_str());
        }
        // Limits the check of the archive to the first spot of the batch that is shown; spots out
        // of the band don't cause one.
        bool letto = false;
        for (const spot& s : arrivati) {
            if (!tutte && !nella_banda(s)) continue;
            // QSOs logged meanwhile by the logbook count at once.
            if (!letto && archivio.cambiato() && !archivio.leggi()) {
                // Caught in the middle of a change: read again at the next spot.
                std::fputs("quivo: cluster: l'archivio non si legge ora; lo rileggo al prossimo spot\n", stderr);
                // An empty vector can't equal a fresh one, which has country.lst at least, so the
                // next batch tries again. The rest of this one is judged with the index read
                // before.
                archivio.visto.clear();
            }
            letto = true;
            if (!archivio.indice) continue;
            const std::string riga = riga_del_spot(s, archivio.indice->giudica(s.nominativo), colore);
            std::printf("%s\n", riga.c_str());
        }
        // Into a pipe or a file, standard output is buffered in blocks, and without this a spot
        // could sit there for long.
        if (!arrivati.empty()) std::fflush(stdout);
        // With no socket, or nothing to watch on it, poll gets a count of 0 and simply sleeps for
        // the wait asked. That is at most 60000 ms, so it fits an int.
        pollfd p{client.descrittore(), client.eventi(), 0};
        ::poll(&p, p.fd >= 0 && p.events ? 1 : 0, static_cast<int>(attesa));
    }
    ::sigaction(SIGINT, &prima_int, nullptr);
    ::sigaction(SIGTERM, &prima_term, nullptr);
    return command::esito::fatto;
}

} // namespace cluster

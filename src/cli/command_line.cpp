#include "cli/command_line.hpp"

#include "archive/archive_lock.hpp"
#include "backup/backup_folder.hpp"
#include "cli/archive_choice.hpp"
#include "cli/backup_commands.hpp"
#include "cli/init.hpp"
#include "cluster/cluster_command.hpp"
#include "command/command_support.hpp"
#include "command/exit_codes.hpp"
#include "exchange/exchange_commands.hpp"
#include "exchange/export_output.hpp"
#include "paper/paper_commands.hpp"
#include "radio/radio_command.hpp"
#include "report/report_command.hpp"
#include "settings/settings_file.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <unistd.h>
#include <vector>

namespace cli {
namespace {

// What this run's command line asks: the program's own options, the
// sub-command and its words.
riga_di_comando corsa;

// The one place a command's error is said.
int riferisci(const command::errore& e) {
    if (!e.testo.empty()) command::messaggio(e.testo);
    if (e.uso) std::fputs(e.uso, stderr);
    return command::numero(e.codice);
}

// What --help and --version print must reach its reader: a full disk or a
// closed pipe is a failure, not a silent success.
int fine_della_stampa() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quivo: errore di scrittura: %s\n", command::causa(errno).c_str());
        return command::numero(command::esito::non_riuscito);
    }
    return 0;
}

int aiuto() {
    std::printf(
        "Uso: quivo [OPZIONE]... [COMANDO [ARGOMENTO]...]\n"
        "Quaderno di stazione per gli 11 metri, a tutto schermo nel terminale.\n"
        "\n"
        "Senza comando apre l'archivio: la directory corrente se contiene\n"
        "country.lst, altrimenti $XDG_DATA_HOME/quivo (~/.local/share/quivo).\n"
        "\n"
        "Opzioni:\n"
        "  -C, --archive DIRECTORY  lavora nell'archivio DIRECTORY\n"
        "  -h, --help               mostra questo aiuto ed esce\n"
        "  -V, --version            mostra la versione ed esce\n"
        "Le opzioni lunghe, anche dei comandi, valgono abbreviate se non sono ambigue\n"
        "(--arch, --hel).\n"
        "\n"
        "Comandi:\n");
    for (const auto& s : sottocomandi())
        std::printf("  %-8.*s %.*s\n", static_cast<int>(s.nome.size()), s.nome.data(),
                    static_cast<int>(s.descrizione.size()), s.descrizione.data());
    std::printf(
        "Ogni comando ha il suo aiuto, con i suoi codici di uscita: quivo COMANDO --help.\n"
        "\n"
        "Impostazioni: $XDG_CONFIG_HOME/quivo/quivo.conf (~/.config/quivo/quivo.conf).\n"
        "\n"
        "Codici di uscita:\n");
    // From the one table: each code, its words under one another.
    for (const auto& v : command::voci_di_uscita()) {
        std::printf("  %-7.*s", static_cast<int>(v.codice.size()), v.codice.data());
        for (std::size_t da = 0, a; da < v.testo.size(); da = a + 1) {
            a = std::min(v.testo.find('\n', da), v.testo.size());
            std::printf("%s%.*s\n", da ? "         " : "", static_cast<int>(a - da), v.testo.data() + da);
        }
    }
    std::printf(
        "\n"
        "Il manuale completo: man quivo.\n");
    return fine_della_stampa();
}

int versione() {
    std::printf(
        "quivo " QUIVO_VERSION "\n"
        "Licenza GPL-3.0 o successive <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
        "Questo è software libero: siete liberi di modificarlo e ridistribuirlo.\n"
        "Non c'è ALCUNA GARANZIA, nei limiti permessi dalla legge.\n");
    return fine_della_stampa();
}

// The line under the error box should fit the screen: ~ for the home.
std::string abbreviata(const std::string& cartella) {
    const char* casa = std::getenv("HOME");
    const std::size_t n = casa ? std::strlen(casa) : 0;
    if (n > 1 && cartella.starts_with(casa) && cartella[n] == '/') return std::string("~").append(cartella, n);
    return cartella;
}

bool entra(const std::string& cartella) {
    if (::chdir(cartella.c_str()) == 0) return true;
    if (errno == ENOENT) std::fprintf(stderr, "quivo: la directory %s non esiste\n", cartella.c_str());
    else
        std::fprintf(stderr, "quivo: non riesco a entrare nella directory %s: %s\n", cartella.c_str(),
                     command::causa(errno).c_str());
    return false;
}

// A standard descriptor left closed would be taken by the first file the
// program opens, and what is printed would land in that file. Each one
// closed gets /dev/null, opened the other way round, so that using it
// still fails as it would on a closed one.
void occupa_i_descrittori_standard() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int nulla = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (nulla >= 0 && nulla != fd) {
            ::dup2(nulla, fd);
            ::close(nulla);
        }
    }
}

// With no memory left nothing may allocate here.
[[noreturn]] void memoria_esaurita() {
    exchange::togli_copia_temporanea();
    static constexpr char testo[] = "quivo: memoria esaurita, comando interrotto\n";
    if (::write(STDERR_FILENO, testo, sizeof testo - 1) < 0) {
        // Nowhere left to say it.
    }
    // The sub-command's code, once it is named.
    ::_exit(command::numero(corsa.comando ? corsa.comando->senza_memoria : command::esito::non_riuscito));
}

// The import, with the backup taken before it writes.
command::errore importa(const command::parole& p) {
    return exchange::esegui_import(p, cartella_dei_dati(), [] { return backup::backup_automatico(true); });
}

// Each command's options (-h/--help is every command's): the long name,
// the short one, what the value is for an option that takes one.
using command::opzione;
constexpr opzione opzioni_export[] = {
    {"format", 0, "un formato"}, {"country", 0, "un numero"}, {"digital", 0, "un modo"}, {"output", 'o', "un file"}};
constexpr opzione opzioni_import[] = {{"country", 0, "un numero"}, {"mappa", 0, "un file"}, {"dry-run"}};
constexpr opzione opzioni_report[] = {
    {"dal", 0, "una data"}, {"al", 0, "una data"}, {"anno", 0, "un anno"}, {"output", 'o', "un file"}};
constexpr opzione opzioni_labels[] = {{"layout", 0, "un foglio"},
                                      {"start", 0, "un numero"},
                                      {"country", 0, "un numero"},
                                      {"mark-sent"},
                                      {"output", 'o', "un file"}};
constexpr opzione opzioni_pdf[] = {{"output", 'o', "un file"}, {"paper", 0, "una carta"}};
constexpr opzione opzioni_backup[] = {{"output", 'o', "un file"}, {"list"}};
constexpr opzione opzioni_cluster[] = {{"tutte"}};
// As many other words as there may be.
constexpr std::size_t quanti_si_vuole = SIZE_MAX;

} // namespace

std::span<const sottocomando> sottocomandi() {
    using command::esito;
    // The sub-commands join this table as they are written.
    static const sottocomando tabella[] = {
        {"init", esegui_init, false, "[DIRECTORY]  crea un archivio con la lista dei paesi di QUIVO", esito::non_riuscito,
         esito::non_riuscito, {{}, 1, uso_init}},
        {"export", exchange::esegui_export, true,
         "[--format F] [--country N] [--digital MODO] [-o FILE]  esporta i QSO", esito::senza_archivio,
         esito::senza_memoria, {opzioni_export, 0, exchange::uso_export}},
        {"import", importa, true, "[--country N] [--mappa FILE] [--dry-run] FILE...  importa QSO da ADIF",
         esito::senza_archivio, esito::senza_memoria, {opzioni_import, quanti_si_vuole, exchange::uso_import}},
        {"report", report::esegui_report, true, "[OPZIONE]...  scrive il rapporto HTML dell'archivio, con i grafici",
         esito::senza_archivio, esito::senza_memoria, {opzioni_report, 0, report::uso_report}},
        {"labels", paper::esegui_labels, true, "[OPZIONE]...  etichette in PDF per i QSO con la QSL -- non richiesta",
         esito::senza_archivio, esito::senza_memoria, {opzioni_labels, 0, paper::uso_labels}},
        {"pdf", paper::esegui_pdf, true, "[FILE|-] [-o FILE] [--paper a4|letter]  le stampe in PDF",
         esito::senza_archivio, esito::senza_memoria, {opzioni_pdf, 1, paper::uso_pdf}},
        {"backup", esegui_backup, true, "[-o FILE] [--list]  salva una copia dell'archivio (.tar.gz)",
         esito::senza_archivio, esito::senza_memoria, {opzioni_backup, 0, uso_backup}},
        {"restore", esegui_restore, false, "FILE DIR  rimette un backup in una cartella nuova o vuota",
         esito::errore_file, esito::senza_memoria, {{}, 2, uso_restore}},
        {"radio", radio::esegui_radio, false, "chiede alla radio frequenza e modo, attraverso rigctld di Hamlib",
         esito::uso, esito::senza_memoria, {{}, 0, radio::uso_radio}},
        {"cluster", cluster::esegui_cluster, true, "[--tutte]  gli spot del DX cluster con ciò che ne sa l'archivio",
         esito::senza_archivio, esito::senza_memoria, {opzioni_cluster, 0, cluster::uso_cluster}},
    };
    return tabella;
}

const command::modello& modello_del_programma() {
    static constexpr opzione opzioni[] = {{"archive", 'C', "una directory"}, {"version", 'V'}};
    // The options end at the sub-command: the rest are its words.
    static const command::modello m{opzioni, quanti_si_vuole, nullptr, true};
    return m;
}

command::errore leggi_la_riga_di_comando(std::span<const std::string> parole, riga_di_comando& r) {
    r = {};
    // The program's usage is the whole of --help: pointed to, not printed.
    auto con_l_uso = [](command::errore e) {
        e.testo += " (quivo --help per l'uso)";
        return e;
    };
    command::parole programma;
    if (command::errore e = command::leggi_parole("", modello_del_programma(), parole, programma)) return con_l_uso(e);
    r.archivio = programma.valore("archive");
    r.aiuto = programma.aiuto();
    r.versione = programma.ha("version");
    const std::vector<std::string>& resto = programma.argomenti();
    if (resto.empty() || r.aiuto || r.versione) return {};
    for (const auto& s : sottocomandi())
        if (s.nome == resto.front()) r.comando = &s;
    if (!r.comando) return con_l_uso({command::esito::uso, "comando sconosciuto: " + resto.front()});
    return command::leggi_parole(r.comando->nome, r.comando->parole, std::span(resto).subspan(1), r.suoi);
}

const std::string& archivio_indicato() { return corsa.archivio; }

int principale(int argc, char** argv, programma_interattivo interattivo) {
    occupa_i_descrittori_standard();
    // The screen program puts its own in place once it takes the terminal.
    std::set_new_handler(memoria_esaurita);
    const std::vector<std::string> parole(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const command::errore e = leggi_la_riga_di_comando(parole, corsa)) return riferisci(e);
    if (corsa.aiuto) return aiuto();
    if (corsa.versione) return versione();
    const sottocomando* s = corsa.comando;
    const std::string& archivio = corsa.archivio;

    // The settings file counts for the program and for every command: one
    // it can't understand stops the run before anything is touched.
    if (const settings::lettura l = settings::leggi(settings::percorso_predefinito()); !l.riuscita) {
        std::string testo = "quivo: " + l.errore;
        if (l.errore_di_sistema) testo += command::causa(l.errore_di_sistema);
        std::fprintf(stderr, "%s\n", testo.c_str());
        return command::numero(command::esito::uso);
    } else {
        settings::imposta(l.valori);
    }

    // A command's help needs no archive.
    if (s && corsa.suoi.aiuto()) {
        std::fputs(s->parole.uso, stdout);
        return fine_della_stampa();
    }

    // As make -C and git -C: the directory is entered before anything else.
    if (!archivio.empty() && !entra(archivio)) return s ? command::numero(s->senza_archivio) : 1;

    std::string se_manca_la_lista, archivio_nuovo;
    // Listing the backups works on no archive.
    const bool nel_archivio = !s || (s->nel_archivio && (s->esegui != esegui_backup || backup_nell_archivio(corsa.suoi)));
    if (nel_archivio && !ha_lista_dei_paesi(".")) {
        if (!archivio.empty()) {
            se_manca_la_lista = "Crea l'archivio con: quivo init " + archivio;
        } else if (const std::string predefinita = cartella_predefinita(); ha_lista_dei_paesi(predefinita)) {
            if (!entra(predefinita)) return s ? command::numero(s->senza_archivio) : 1;
        } else if (!s) {
            // The first start on this account: the logbook opens on an
            // archive of its own at once (from a desktop entry there is
            // no shell to run init from). The commands make none: an
            // export from nowhere has nothing to give.
            if (crea_archivio(predefinita, predefinita) != 0 && !ha_lista_dei_paesi(predefinita)) {
                std::fprintf(stderr,
                             "quivo: nessun archivio creato in %s; creane uno con: quivo init [DIRECTORY]\n",
                             abbreviata(predefinita).c_str());
                return command::numero(command::esito::non_riuscito);
            }
            if (!entra(predefinita)) return command::numero(command::esito::non_riuscito);
            archivio_nuovo = abbreviata(predefinita);
        }
    }
    if (nel_archivio && e_la_cartella_dei_dati(".")) {
        std::error_code ec;
        rifiuta_la_cartella_dei_dati(archivio.empty() ? std::filesystem::current_path(ec).string() : archivio);
        return command::numero(command::esito::non_riuscito);
    }
    if (!s) return interattivo(se_manca_la_lista, archivio_nuovo);
    // The lock file says who holds the archive.
    archive::imposta_titolare("quivo " + std::string(s->nome));
    return riferisci(s->esegui(corsa.suoi));
}

} // namespace cli

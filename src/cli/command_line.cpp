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
#include "command/temporary_copy.hpp"
#include "paper/paper_commands.hpp"
#include "radio/radio_command.hpp"
#include "report/report_command.hpp"
#include "settings/settings_file.hpp"

#include <cerrno>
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

std::string archivio_della_corsa;
std::string archivio_nuovo;

int errore_uso(const char* formato, const std::string& cosa) {
    std::fprintf(stderr, "quivo: ");
    std::fprintf(stderr, formato, cosa.c_str());
    std::fprintf(stderr, " (quivo --help per l'uso)\n");
    return command::numero(command::esito::uso);
}

// The one place a command's error is said.
int riferisci(const command::errore& e) {
    if (!e.testo.empty()) command::messaggio(e.testo);
    if (e.uso) std::fputs(e.uso, stderr);
    return command::numero(e.codice);
}

const sottocomando* trova(std::string_view nome) {
    for (const auto& s : sottocomandi())
        if (s.nome == nome) return &s;
    return nullptr;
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

// The exit code when memory runs out: the sub-command's, once it runs.
command::esito codice_senza_memoria = command::esito::non_riuscito;

// With no memory left nothing may allocate here.
[[noreturn]] void memoria_esaurita() {
    command::togli_copia_temporanea();
    static constexpr char testo[] = "quivo: memoria esaurita, comando interrotto\n";
    if (::write(STDERR_FILENO, testo, sizeof testo - 1) < 0) {
        // Nowhere left to say it.
    }
    ::_exit(command::numero(codice_senza_memoria));
}

// A command of a room below the kit's reach (radio/, cluster/) returns a
// bare exit code of the table; it has said what went wrong itself.
template <int (*esegui)(argomenti)>
command::errore senza_kit(argomenti args) {
    return static_cast<command::esito>(esegui(args));
}

// The import, with the backup taken before it writes.
command::errore importa(argomenti args) {
    return exchange::esegui_import(args, cartella_dei_dati(), [] { return backup::backup_automatico(true); });
}

} // namespace

std::span<const sottocomando> sottocomandi() {
    // The sub-commands join this table as they are written.
    static const sottocomando tabella[] = {
        {"init", esegui_init, false, "[DIRECTORY]  crea un archivio con la lista dei paesi di QUIVO",
         command::esito::non_riuscito, command::esito::non_riuscito, "--help"},
        {"export", exchange::esegui_export, true,
         "[--format F] [--country N] [--digital MODO] [-o FILE]  esporta i QSO", command::esito::senza_archivio,
         command::esito::senza_memoria, "--format= --country= --digital= -o= --output= --help"},
        {"import", importa, true, "[--country N] [--mappa FILE] [--dry-run] FILE...  importa QSO da ADIF",
         command::esito::senza_archivio, command::esito::senza_memoria, "--country= --mappa= --dry-run --help"},
        {"report", report::esegui_report, true, "[OPZIONE]...  scrive il rapporto HTML dell'archivio, con i grafici",
         command::esito::senza_archivio, command::esito::senza_memoria, "--dal= --al= --anno= -o= --output= --help"},
        {"labels", paper::esegui_labels, true, "[OPZIONE]...  etichette in PDF per i QSO con la QSL -- non richiesta",
         command::esito::senza_archivio, command::esito::senza_memoria,
         "--layout= --start= --country= --mark-sent -o= --output= --help"},
        {"pdf", paper::esegui_pdf, true, "[FILE|-] [-o FILE] [--paper a4|letter]  le stampe in PDF",
         command::esito::senza_archivio, command::esito::senza_memoria, "-o= --output= --paper= --help"},
        {"backup", esegui_backup, true, "[-o FILE] [--list]  salva una copia dell'archivio (.tar.gz)",
         command::esito::senza_archivio, command::esito::senza_memoria, "-o= --output= --list --help"},
        {"restore", esegui_restore, false, "FILE DIR  rimette un backup in una cartella nuova o vuota",
         command::esito::errore_file, command::esito::senza_memoria, "--help"},
        {"radio", senza_kit<radio::esegui_radio>, false,
         "chiede alla radio frequenza e modo, attraverso rigctld di Hamlib", command::esito::uso,
         command::esito::senza_memoria, "--help"},
        {"cluster", senza_kit<cluster::esegui_cluster>, true,
         "[--tutte]  gli spot del DX cluster con ciò che ne sa l'archivio", command::esito::senza_archivio,
         command::esito::senza_memoria, "--tutte --help"},
    };
    return tabella;
}

const std::string& archivio_indicato() { return archivio_della_corsa; }
const std::string& archivio_creato() { return archivio_nuovo; }

int principale(int argc, char** argv, programma_interattivo interattivo) {
    occupa_i_descrittori_standard();
    // The screen program puts its own in place once it takes the terminal.
    std::set_new_handler(memoria_esaurita);
    std::vector<std::string> parole(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const std::string perche = command::completa_opzioni(parole, opzioni_del_programma, true);
        !perche.empty())
        return errore_uso("%s", perche);
    std::string archivio;
    std::size_t i = 0;
    for (; i < parole.size(); ++i) {
        const std::string& p = parole[i];
        if (p == "-C" || p == "--archive") {
            if (i + 1 == parole.size()) return errore_uso("l'opzione %s vuole una directory", p);
            archivio = parole[++i];
        } else if (p.starts_with("--archive=")) {
            archivio = p.substr(std::strlen("--archive="));
        } else if (p.size() > 2 && p.starts_with("-C")) {
            archivio = p.substr(2);
        } else if (p == "-h" || p == "--help") {
            return aiuto();
        } else if (p == "-V" || p == "--version") {
            return versione();
        } else if (p == "--") {
            ++i;
            break;
        } else if (p.starts_with("-") && p != "-") {
            return errore_uso("opzione sconosciuta: %s", p);
        } else {
            break;
        }
        if (p.starts_with("-C") || p.starts_with("--archive")) {
            if (archivio.empty()) return errore_uso("l'opzione %s vuole una directory", p);
        }
    }

    const sottocomando* s = nullptr;
    std::vector<std::string> suoi;
    if (i < parole.size()) {
        s = trova(parole[i]);
        if (!s) return errore_uso("comando sconosciuto: %s", parole[i]);
        suoi.assign(parole.begin() + static_cast<long>(i) + 1, parole.end());
        if (const std::string perche = command::completa_opzioni(suoi, s->opzioni); !perche.empty()) {
            const std::string nome(s->nome);
            std::fprintf(stderr, "quivo: %s: %s (quivo %s --help per l'uso)\n", nome.c_str(), perche.c_str(),
                         nome.c_str());
            return command::numero(command::esito::uso);
        }
    }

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

    // As make -C and git -C: the directory is entered before anything else.
    archivio_della_corsa = archivio;
    if (!archivio.empty() && !entra(archivio)) return s ? command::numero(s->senza_archivio) : 1;

    std::string se_manca_la_lista;
    archivio_nuovo.clear();
    // Listing the backups works on no archive.
    const bool nel_archivio = !s || (s->nel_archivio && (s->esegui != esegui_backup || backup_nell_archivio(suoi)));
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
    if (!s) return interattivo(se_manca_la_lista);
    codice_senza_memoria = s->senza_memoria;
    // The lock file says who holds the archive.
    archive::imposta_titolare("quivo " + std::string(s->nome));
    return riferisci(s->esegui(suoi));
}

} // namespace cli

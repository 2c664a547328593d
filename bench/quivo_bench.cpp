// quivo_bench CARTELLA [RIPETIZIONI]: times the logbook's own routines on
// an archive side by side with the standard tool that does the same work
// on the same files, run after run in turn, and prints one table of the
// ratios of the medians. The machines we run on are noisy; a ratio against
// a peer measured in the same moments means more than a time.
//
// quivo_bench --memoria vuoto|archivio CARTELLA CALL: the child whose peak
// memory is measured (nothing at all, or start-up, then the statistics
// and a search by call sign on their screens, on the archive).
#include "archive/country_list.hpp"
#include "archive/qso_record.hpp"
#include "archive/token_reader.hpp"
#include "cluster/verdict_index.hpp"
#include "platform/conio.hpp"
#include "qso/field_entry.hpp"
#include "qso/qso_pages.hpp"
#include "qso/reorder.hpp"
#include "radio/station_radio.hpp"
#include "search/call_history.hpp"
#include "settings/settings_file.hpp"
#include "search/search_match.hpp"
#include "search/search_screen.hpp"
#include "stats/statistics.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using orologio = std::chrono::steady_clock;

double ms_da(orologio::time_point t0) {
    return std::chrono::duration<double, std::milli>(orologio::now() - t0).count();
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs a command with its standard output into `uscita`; returns its
// wall time in ms.
double esegui(const std::vector<std::string>& comando, const char* uscita = "/dev/null") {
    std::vector<char*> argv;
    for (const auto& a : comando) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, 1, uscita, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto t0 = orologio::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &azioni, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "non posso eseguire %s\n", argv[0]);
        std::exit(1);
    }
    int stato = 0;
    while (waitpid(pid, &stato, 0) < 0) {}
    const double t = ms_da(t0);
    posix_spawn_file_actions_destroy(&azioni);
    if (!WIFEXITED(stato) || (WEXITSTATUS(stato) != 0 && WEXITSTATUS(stato) != 1)) {
        std::fprintf(stderr, "%s: uscito male (%d)\n", argv[0], stato);
        std::exit(1);
    }
    return t;
}

struct confronto {
    std::string cosa, nostro, pari, obiettivo;
    double ms_nostro = 0, ms_pari = 0;
    double limite = 0; // the ratio must not exceed it (0: no limit)
};

int ripetizioni = 9;

// One warm-up of each, then `ripetizioni` runs in turn; `prepara` runs
// untimed before each run of either side.
confronto confronta(std::string cosa, std::string nostro, std::string pari, double limite,
                    const std::function<void()>& fa_nostro, const std::function<double()>& fa_pari,
                    const std::function<void()>& prepara = [] {}) {
    std::vector<double> a, b;
    prepara();
    fa_nostro();
    prepara();
    fa_pari();
    for (int i = 0; i < ripetizioni; ++i) {
        prepara();
        const auto t0 = orologio::now();
        fa_nostro();
        a.push_back(ms_da(t0));
        prepara();
        b.push_back(fa_pari());
    }
    // A row without a limit shows a ratio for what it tells.
    char obiettivo[32] = "none";
    if (limite > 0) std::snprintf(obiettivo, sizeof obiettivo, "<= %.1f x", limite);
    return {std::move(cosa), std::move(nostro), std::move(pari), obiettivo, mediana(a), mediana(b), limite};
}

// Keeps the optimiser from dropping a result.
volatile long pozzo;

std::string leggi(const std::string& nome) {
    std::string s;
    if (std::FILE* f = std::fopen(nome.c_str(), "rb")) {
        char b[65536];
        std::size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
        std::fclose(f);
    }
    return s;
}

void scrivi(const std::string& nome, const std::string& dati) {
    std::FILE* f = std::fopen(nome.c_str(), "wb");
    if (!f || std::fwrite(dati.data(), 1, dati.size(), f) != dati.size() || std::fclose(f) != 0) {
        std::perror(nome.c_str());
        std::exit(1);
    }
}

// The total of the "file:count" lines that grep -c wrote into `nome`,
// which then goes.
long somma_dei_conteggi(const char* nome) {
    long somma = 0;
    std::string conteggi = leggi(nome);
    for (const char* p = std::strtok(conteggi.data(), "\n"); p; p = std::strtok(nullptr, "\n"))
        if (const char* d = std::strrchr(p, ':')) somma += std::atol(d + 1);
    std::remove(nome);
    return somma;
}

// The files of the archive: country.lst and every <n>.cnt that exists.
std::vector<std::string> file_archivio(int paesi) {
    std::vector<std::string> v{"country.lst"};
    for (int n = 1; n <= paesi; ++n)
        if (access(archive::nome_del_file(n).c_str(), R_OK) == 0) v.push_back(archive::nome_del_file(n));
    return v;
}

// The console of the screen routines: keys from a list, no terminal, no
// waiting; the screen model is drawn as in the program.
struct tastiera : platform::backend {
    std::deque<int> tasti;
    bool sempre_spazio = false; // SPACE whenever the list has run out
    void mostra(const platform::schermo&) override {}
    int leggi_tasto(const platform::schermo&) override {
        if (tasti.empty() && sempre_spazio) return platform::tasti::spazio;
        if (tasti.empty()) {
            std::fprintf(stderr, "quivo_bench: the screen asked for more keys\n");
            std::exit(1);
        }
        const int t = tasti.front();
        tasti.pop_front();
        return t;
    }
    void attendi_ms(unsigned) override {}
    void suona() override {}
    [[noreturn]] void termina(int codice, const platform::schermo&, bool, std::string_view) override {
        std::exit(codice);
    }
};
tastiera console_banco;

// The QSO pages of country n: open them and page down to the last page,
// then SPACE; returns the pages shown.
int sfoglia_fino_all_ultima(archive::punt pl, int n) {
    int q1 = 0, q2 = 0, q3 = 0;
    const int pagine = qso::numero_pagine(archive::nome_del_file(n), &q1, &q2, &q3);
    for (int i = 1; i < pagine; ++i) console_banco.tasti.insert(console_banco.tasti.end(), {0, platform::tasti::pgdn});
    console_banco.tasti.push_back(platform::tasti::spazio);
    pozzo = qso::legge_singolo_country(n, pl);
    return pagine;
}

// The first country with exactly `qso` records, or 0.
int paese_con(const archive::elenco_paesi& elenco, int qso) {
    for (int n = 1; n <= static_cast<int>(elenco.nodi.size()); ++n) {
        int q1 = 0, q2 = 0, q3 = 0;
        qso::numero_pagine(archive::nome_del_file(n), &q1, &q2, &q3);
        if (q1 == qso) return n;
    }
    return 0;
}

// The peak resident memory of this process in kB (VmHWM).
long picco_kb() {
    long kb = -1;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char riga[256];
        while (std::fgets(riga, sizeof riga, f))
            if (std::strncmp(riga, "VmHWM:", 6) == 0) kb = std::atol(riga + 6);
        std::fclose(f);
    }
    return kb;
}

// Prints its own peak memory. The peak is reset first: a spawned child
// starts out with the mark of the parent it was spawned from.
int figlio_memoria(const char* cosa, const std::string& call) {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    archive::elenco_paesi elenco;
    if (std::strcmp(cosa, "archivio") == 0) {
        const archive::punt pl = archive::crea_lista(elenco);
        if (!pl) return 1;
        console_banco.sempre_spazio = true;
        platform::usa_backend(&console_banco);
        stats::statistica_qso(pl);
        pozzo = search::ricerca_e_stampa(pl, call, 29, 13, search::tipo_ricerca::call);
    }
    std::printf("%ld\n", picco_kb());
    return 0;
}

// A row of peak memory: ours against an empty program's, in MB, and the
// most ours may take above it.
struct memoria_di {
    std::string cosa, nostro;
    double mb_nostro;
    std::string pari;
    double mb_pari;
    double limite;
};
std::vector<memoria_di> memoria;

// The peak memory of a command, in MB, measured by quivo_picco.
double picco_mb(const std::vector<std::string>& comando) {
    std::vector<std::string> c{QUIVO_PICCO};
    c.insert(c.end(), comando.begin(), comando.end());
    esegui(c, "memoria.txt");
    const double mb = static_cast<double>(std::atol(leggi("memoria.txt").c_str())) / 1024;
    std::remove("memoria.txt");
    return mb;
}

// The peak memory of a child run of `cosa`, in MB.
double memoria_mb(const char* se_stesso, const char* cosa, const char* cartella, const std::string& call) {
    esegui({se_stesso, "--memoria", cosa, cartella, call}, "memoria.txt");
    const double mb = static_cast<double>(std::atol(leggi("memoria.txt").c_str())) / 1024;
    std::remove("memoria.txt");
    return mb;
}

std::string macchina(const char* cartella) {
    std::string cpu = "?";
    if (std::FILE* f = std::fopen("/proc/cpuinfo", "r")) {
        char riga[256];
        while (std::fgets(riga, sizeof riga, f))
            if (std::strncmp(riga, "model name", 10) == 0) {
                const char* p = std::strchr(riga, ':');
                cpu = p ? p + 2 : riga;
                cpu.erase(cpu.find_last_not_of("\n ") + 1);
                break;
            }
        std::fclose(f);
    }
    utsname u{};
    uname(&u);
    struct statfs fs{};
    statfs(cartella, &fs);
    const char* tipo = fs.f_type == 0x01021994 ? "tmpfs" : fs.f_type == 0xEF53 ? "ext4" : "other";
    return cpu + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " CPUs, Linux " + u.release +
           ", archive on " + tipo;
}

// Hamlib's rigctld with its dummy radio on a loopback port of its own,
// for the radio's row; stopped at the end. Not pronto() without Hamlib.
class rigctld_del_banco {
public:
    rigctld_del_banco() {
        for (int prova = 0; prova < 5 && pid_ < 0; ++prova) {
            porta_ = porta_libera();
            const std::string p = std::to_string(porta_);
            std::vector<std::string> argv = {"rigctld", "-m", "1", "-T", "127.0.0.1", "-t", p};
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            posix_spawn_file_actions_t azioni;
            posix_spawn_file_actions_init(&azioni);
            posix_spawn_file_actions_addopen(&azioni, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&azioni, 2, "/dev/null", O_WRONLY, 0);
            pid_t pid;
            const int e = posix_spawnp(&pid, "rigctld", &azioni, nullptr, args.data(), environ);
            posix_spawn_file_actions_destroy(&azioni);
            if (e != 0) return;
            for (int i = 0; i < 250; ++i) {
                if (waitpid(pid, nullptr, WNOHANG) == pid) break;
                if (risponde()) {
                    pid_ = pid;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (pid_ < 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    ~rigctld_del_banco() {
        if (pid_ < 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool pronto() const { return pid_ > 0; }
    int porta() const { return porta_; }
    std::string indirizzo() const { return "127.0.0.1:" + std::to_string(porta_); }

private:
    static sockaddr_in loopback(int porta) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(porta));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    static int porta_libera() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        socklen_t l = sizeof a;
        bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
        close(fd);
        return ntohs(a.sin_port);
    }
    bool risponde() const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(porta_);
        const bool si = connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        return si;
    }
    pid_t pid_ = -1;
    int porta_ = 0;
};

void stampa(const std::vector<confronto>& righe) {
    std::printf("| what | our routine | ms | peer | ms | ratio | target |\n");
    std::printf("|---|---|---:|---|---:|---:|---|\n");
    for (const auto& r : righe) {
        const double rapporto = r.ms_nostro / r.ms_pari;
        // Below a millisecond (a page) two more decimals.
        const int cifre = r.ms_pari < 1 ? 4 : 2;
        std::printf("| %s | %s | %.*f | %s | %.*f | %.2f x | %s%s |\n", r.cosa.c_str(), r.nostro.c_str(),
                    cifre, r.ms_nostro, r.pari.c_str(), cifre, r.ms_pari, rapporto, r.obiettivo.c_str(),
                    r.limite <= 0 ? "" : rapporto <= r.limite ? " met" : " MISSED");
    }
    for (const auto& m : memoria) {
        const double sopra = m.mb_nostro - m.mb_pari;
        std::printf("| %s | %s | %.1f MB | %s | %.1f MB | %+.1f MB | <= %.0f MB %s |\n", m.cosa.c_str(), m.nostro.c_str(),
                    m.mb_nostro, m.pari.c_str(), m.mb_pari, sopra, m.limite, sopra <= m.limite ? "met" : "MISSED");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--memoria") == 0) {
        if (chdir(argv[3]) != 0) return 1;
        return figlio_memoria(argv[2], argv[4]);
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "uso: %s CARTELLA [RIPETIZIONI]\n", argv[0]);
        return 2;
    }
    if (argc == 3) ripetizioni = std::max(1, std::atoi(argv[2]));
    char se_stesso[4096];
    const ssize_t k = readlink("/proc/self/exe", se_stesso, sizeof se_stesso - 1);
    if (k <= 0) return 1;
    se_stesso[k] = '\0';
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    // The peers compare bytes, as the logbook does. The program's settings
    // are the bench's own (every default unless a row says otherwise),
    // never the user's.
    setenv("LC_ALL", "C", 1);
    char qui_all_inizio[4096];
    const std::string impostazioni = std::string(getcwd(qui_all_inizio, sizeof qui_all_inizio) ? qui_all_inizio : ".") +
                                     "/impostazioni";
    const std::string quivo_conf = impostazioni + "/quivo/quivo.conf";
    mkdir(impostazioni.c_str(), 0755);
    mkdir((impostazioni + "/quivo").c_str(), 0755);
    setenv("XDG_CONFIG_HOME", impostazioni.c_str(), 1);
    // The import's own backups go beside the archive, never among the
    // user's.
    setenv("XDG_STATE_HOME", (impostazioni.substr(0, impostazioni.rfind('/')) + "/stato").c_str(), 1);

    archive::elenco_paesi elenco;
    const archive::punt pl = archive::crea_lista(elenco);
    if (!pl) {
        std::fprintf(stderr, "%s: nessun archivio\n", argv[1]);
        return 1;
    }
    std::vector<std::string> cat{"cat"};
    for (const auto& f : file_archivio(static_cast<int>(elenco.nodi.size()))) cat.push_back(f);

    std::vector<confronto> righe;
    righe.push_back(confronta(
        "start-up", "`crea_lista`", "`cat` of all files", 1.0,
        [] {
            archive::elenco_paesi e;
            pozzo = archive::crea_lista(e) != nullptr;
        },
        [&] { return esegui(cat); }));
    righe.push_back(confronta(
        "QSO statistics", "the scan of `statistica_qso`", "`cat` of all files", 1.0,
        [&] { pozzo = stats::conta_qso(pl).ok; }, [&] { return esegui(cat); }));

    // A search by call sign: the scan of every file, screen aside, against
    // grep counting the lines that hold the same text (the call sign as the
    // search fills it to 13 characters) in the same files. The call sign is
    // one of the 100,000-QSO country's.
    const int grande = paese_con(elenco, 100'000), piccolo = paese_con(elenco, 1'000);
    std::string call;
    if (grande) {
        archive::lettore_token f(archive::nome_del_file(grande));
        std::string_view t;
        for (int i = 0; i < 50'000 && f.prossimo(t); ++i) call = std::string(archive::parte(t, 29, 13));
    }
    if (!call.empty()) {
        std::vector<std::string> grep{"grep", "-F", "-c", call};
        grep.insert(grep.end(), cat.begin() + 2, cat.end()); // the country files alone
        long trovati = 0;
        righe.push_back(confronta(
            "search by call sign", "the scan of `ricerca_e_stampa`", "`grep -F -c` of the same text", 1.0,
            [&] {
                trovati = 0;
                search::scandisci(pl, call, 29, 13, search::tipo_ricerca::call,
                                  [&](std::string_view, const archive::record_lista&) {
                                      ++trovati;
                                      return true;
                                  });
            },
            [&] { return esegui(grep, "conteggi.txt"); }));
        const long da_grep = somma_dei_conteggi("conteggi.txt");
        if (da_grep != trovati) righe.back().cosa += " (NOT the count of grep!)";
        righe.back().nostro += " (" + std::to_string(trovati) + " QSOs)";
    }

    // The history of a call sign on the entry screen, typed in lower case:
    // every file read and each QSO's call sign compared by its key, against
    // grep counting, whatever the case, the lines that hold the same text.
    if (!call.empty()) {
        std::string minuscolo = call;
        for (char& c : minuscolo)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        std::vector<std::string> grep{"grep", "-F", "-c", "-i", minuscolo};
        grep.insert(grep.end(), cat.begin() + 2, cat.end());
        search::storia_nominativo storia;
        righe.push_back(confronta(
            "call sign history", "`storia_del_nominativo` on the whole archive",
            "`grep -F -c -i` of the same call sign", 1.0, [&] { storia = search::storia_del_nominativo(pl, minuscolo, grande, "01/01/2000", "00:00"); },
            [&] { return esegui(grep, "conteggi.txt"); }));
        const long da_grep = somma_dei_conteggi("conteggi.txt");
        if (!storia.completa || da_grep != storia.qso) righe.back().cosa += " (NOT the count of grep!)";
        righe.back().nostro += " (" + std::to_string(storia.qso) + " QSOs)";
    }

    // The verdicts of 10,000 spots against the index of the whole archive,
    // built once as the logbook builds it at start and then keeps
    // current: calls of the log (every 97th QSO of every file) and as
    // many never worked, against grep counting one call sign in the same
    // files. The build has its own row.
    if (!call.empty()) {
        std::vector<std::string> spot;
        for (int n = 1; n <= static_cast<int>(elenco.nodi.size()) && spot.size() < 10'000; ++n) {
            archive::lettore_token f(archive::nome_del_file(n));
            std::string_view t;
            for (long i = 0; f.prossimo(t) && spot.size() < 10'000; ++i)
                if (i % 97 == 0) {
                    spot.push_back(archive::chiave_nominativo(archive::parte(t, 29, 13)));
                    spot.push_back(spot.back() + "X");
                }
        }
        std::vector<std::string> grep{"grep", "-F", "-c", call};
        grep.insert(grep.end(), cat.begin() + 2, cat.end());
        std::unique_ptr<cluster::indice_verdetti> indice;
        righe.push_back(confronta(
            "verdict index", "the index of the whole archive, built (" + std::to_string(elenco.nodi.size()) +
                                 " files)",
            "`grep -F -c` of one call sign", 0,
            [&] { indice = std::make_unique<cluster::indice_verdetti>(pl); },
            [&] { return esegui(grep, "conteggi.txt"); },
            // The last index given back untimed.
            [&] { indice.reset(); }));
        indice = std::make_unique<cluster::indice_verdetti>(pl);
        righe.back().nostro += " (" + std::to_string(indice->nominativi()) + " calls)";
        long nuovi = 0;
        righe.push_back(confronta(
            "spot verdicts", std::to_string(spot.size()) + " verdicts against the index built once",
            "`grep -F -c` of one call sign", 1.0,
            [&] {
                nuovi = 0;
                for (const auto& c : spot) nuovi += indice->giudica(c).qso == 0;
            },
            [&] { return esegui(grep, "conteggi.txt"); }));
        righe.back().nostro += " (" + std::to_string(nuovi) + " new)";
    }

    // Re-ordering the 100,000-QSO file, rewrite included, against GNU sort
    // on the same records with the same keys (year, month, day, hour,
    // minute) and the same stability; the file as generated is put back
    // before every run.
    if (grande) {
        const std::string file = archive::nome_del_file(grande);
        const std::string originale = leggi(file);
        scrivi("righe.txt", originale.substr(0, originale.rfind("#FINE")));
        righe.push_back(confronta(
            "re-ordering", "`ordina_singolo_paese` on the 100,000-QSO file, rewrite included",
            "GNU `sort -s` with the same five keys", 0.5, [&] { pozzo = qso::ordina_singolo_paese(grande); },
            [&] {
                return esegui({"sort", "-s", "-k1.7,1.10", "-k1.4,1.5", "-k1.1,1.2", "-k1.12,1.13", "-k1.15,1.16",
                               "-o", "ordinate.txt", "righe.txt"});
            },
            [&] { scrivi(file, originale); }));
        // Both must have done the same work: the same records in the same order.
        qso::ordina_singolo_paese(grande);
        const std::string nostro = leggi(file);
        if (nostro.substr(0, nostro.rfind("#FINE")) != leggi("ordinate.txt"))
            righe.back().cosa += " (NOT the order of sort!)";
        scrivi(file, originale);
        std::remove("righe.txt");
        std::remove("ordinate.txt");
    }

    // The cost of a page must not grow with the file: per page shown, a
    // 100,000-QSO country against a 1,000-QSO one, each opened and paged
    // down to its last page.
    platform::usa_backend(&console_banco);
    if (grande && piccolo) {
        int pagine_grande = 1, pagine_piccolo = 1;
        confronto c = confronta(
            "QSO pages", "open the 100,000-QSO country, PgDn to its last page (per page)",
            "the same on a 1,000-QSO country", 1.5,
            [&] { pagine_grande = sfoglia_fino_all_ultima(pl, grande); },
            [&] {
                const auto t0 = orologio::now();
                pagine_piccolo = sfoglia_fino_all_ultima(pl, piccolo);
                return ms_da(t0);
            });
        c.ms_nostro /= pagine_grande;
        c.ms_pari /= pagine_piccolo;
        righe.push_back(c);
    }

    // ENTER on the empty frequency of the QSO form, until the frequency
    // and the mode are filled from the radio through rigctld, against a
    // bare round trip of rigctl's frequency to the same daemon. Each
    // ENTER is the first of a run: its connection is made (and rigctld's
    // VFO mode asked) within the time measured; the rows of the form
    // would have made it already.
    if (rigctld_del_banco rigctld; rigctld.pronto()) {
        esegui({"rigctl", "-m", "2", "-r", rigctld.indirizzo(), "F", "27555000", "M", "USB", "0"});
        settings::impostazioni con_la_radio;
        con_la_radio.radio = settings::rigctld{"127.0.0.1", rigctld.porta()};
        settings::imposta(con_la_radio);
        std::string frequenza, modo;
        righe.push_back(confronta(
            "frequency from the radio", "ENTER on the empty frequency until it and the mode are filled (rigctld)",
            "`rigctl -m 2 f` to the same rigctld", 1.5,
            [&] {
                console_banco.tasti.push_back(platform::tasti::invio);
                qso::inserimento_frequenza_e_modo(frequenza, modo);
            },
            [&] { return esegui({"rigctl", "-m", "2", "-r", rigctld.indirizzo(), "f"}); }, [] { radio::dimentica(); }));
        if (frequenza != "27555" || modo != "USB") righe.back().cosa += " (NOT the radio's frequency and mode!)";
        // The same on the connection the form keeps: what every ENTER
        // after the first costs.
        righe.push_back(confronta(
            "frequency from the radio, connected", "the same on the connection kept open",
            "`rigctl -m 2 f` to the same rigctld", 0,
            [&] {
                console_banco.tasti.push_back(platform::tasti::invio);
                qso::inserimento_frequenza_e_modo(frequenza, modo);
            },
            [&] { return esegui({"rigctl", "-m", "2", "-r", rigctld.indirizzo(), "f"}); }));
        radio::dimentica();
        settings::imposta({});
    } else {
        std::fprintf(stderr, "quivo_bench: Hamlib's rigctld is not installed: no row of the radio\n");
    }

    // The exchange, through the real binary. The export of the whole
    // archive against cat of its files (both write to /dev/null); the
    // import of that export into an empty archive (a directory with the
    // country list alone, emptied before every run) against cat of the
    // ADI file, and against tcadif parsing the same file. tcadif takes
    // about a fifth of a millisecond a QSO, minutes for the lifetime
    // archive: that row uses the export's first 50,000 QSOs, on both
    // sides, and three runs.
    {
        char qui[4096];
        const std::string cartella = getcwd(qui, sizeof qui) ? qui : ".";
        const std::string adi = cartella + "/export.adi", vuoto = cartella + "/vuoto";
        righe.push_back(confronta(
            "ADIF export", "`quivo export -o /dev/null` of the whole archive", "`cat` of all files", 3.0,
            [&] { esegui({QUIVO_BINARY, "export", "-o", "/dev/null"}); }, [&] { return esegui(cat); }));
        // The report reads every file as the export does, counts and
        // writes one page.
        righe.push_back(confronta(
            "HTML report", "`quivo report -o /dev/null` of the whole archive", "`cat` of all files", 3.0,
            [&] { esegui({QUIVO_BINARY, "report", "-o", "/dev/null"}); }, [&] { return esegui(cat); }));
        esegui({QUIVO_BINARY, "export", "-o", adi});
        mkdir(vuoto.c_str(), 0755);
        scrivi(vuoto + "/country.lst", leggi("country.lst"));
        const auto svuota = [&] {
            for (int n = 1; n <= static_cast<int>(elenco.nodi.size()); ++n)
                std::remove((vuoto + "/" + archive::nome_del_file(n)).c_str());
        };
        const std::vector<std::string> importa = {QUIVO_BINARY, "-C", vuoto, "import", adi};
        // The QSOs a run imported, from its report.
        const auto importati = [&](const std::vector<std::string>& comando) {
            svuota();
            esegui(comando, "rapporto.txt");
            const std::string rapporto = leggi("rapporto.txt");
            const char* i = std::strstr(rapporto.c_str(), "Importati: ");
            return std::string(i ? std::to_string(std::atol(i + 11)) : "?");
        };
        // The same two with the station's clock on local time (in Rome):
        // every date and time turned to UTC on the way out and back on the
        // way in.
        const std::string adi_locale = cartella + "/export_locale.adi";
        const auto in_ora_locale = [&](const std::function<void()>& fa) {
            scrivi(quivo_conf, "orario = locale\n");
            setenv("TZ", "Europe/Rome", 1);
            fa();
            unsetenv("TZ");
            std::remove(quivo_conf.c_str());
        };
        righe.push_back(confronta(
            "ADIF export in local time", "the same with `orario = locale` (Europe/Rome)", "`cat` of all files", 3.0,
            [&] { in_ora_locale([&] { esegui({QUIVO_BINARY, "export", "-o", "/dev/null"}); }); },
            [&] { return esegui(cat); }));
        in_ora_locale([&] { esegui({QUIVO_BINARY, "export", "-o", adi_locale}); });
        righe.push_back(confronta(
            "ADIF import", "`quivo import` of that export into an empty archive", "`cat` of the ADI file", 10.0,
            [&] { esegui(importa); }, [&] { return esegui({"cat", adi}); }, svuota));
        // Both must have done the whole work: every QSO imported.
        const std::string su_tutti = importati(importa);
        righe.back().nostro += " (" + su_tutti + " QSOs)";
        // The peak memory of the export and of the import of the whole
        // archive, against the program that does nothing.
        const double mb_niente = picco_mb({QUIVO_BINARY, "--version"});
        memoria.push_back(
            {"peak memory of the export", "`quivo export -o /dev/null` of the whole archive",
             picco_mb({QUIVO_BINARY, "export", "-o", "/dev/null"}), "the empty program (`quivo --version`)", mb_niente,
             8.0});
        svuota();
        memoria.push_back({"peak memory of the import", "`quivo import` of that export into an empty archive",
                           picco_mb(importa), "the empty program (`quivo --version`)", mb_niente, 8.0});
        const std::vector<std::string> importa_locale = {QUIVO_BINARY, "-C", vuoto, "import", adi_locale};
        righe.push_back(confronta(
            "ADIF import in local time", "`quivo import` of the local-time export with `orario = locale`",
            "`cat` of its ADI file", 10.0, [&] { in_ora_locale([&] { esegui(importa_locale); }); },
            [&] { return esegui({"cat", adi_locale}); }, svuota));
        std::string in_locale;
        in_ora_locale([&] { in_locale = importati(importa_locale); });
        righe.back().nostro += " (" + in_locale + " QSOs)";
        if (in_locale != su_tutti) righe.back().cosa += " (NOT the count of the export in UTC!)";
        std::remove(adi_locale.c_str());

        const std::string tcadif = std::string(QUIVO_TCADIF_DIR) + "/tcadif/package.json";
        if (access(tcadif.c_str(), R_OK) == 0) {
            std::string parte = leggi(adi);
            std::size_t fine = parte.find("<EOH>");
            for (int q = 0; q < 50'000 && fine != std::string::npos; ++q) fine = parte.find("<EOR>", fine + 1);
            if (fine != std::string::npos) parte.resize(fine + 6);
            const std::string parziale = cartella + "/parte.adi";
            scrivi(parziale, parte);
            setenv("NODE_PATH", QUIVO_TCADIF_DIR, 1);
            const int prima = ripetizioni;
            ripetizioni = std::min(ripetizioni, 3);
            righe.push_back(confronta(
                "ADIF import against another reader", "`quivo import` of the first 50,000 QSOs",
                "tcadif (node) parsing the same file", 0.1,
                [&] { esegui({QUIVO_BINARY, "-C", vuoto, "import", parziale}); },
                [&] { return esegui({"node", QUIVO_TCADIF_SCRIPT, parziale}); }, svuota));
            ripetizioni = prima;
            std::remove(parziale.c_str());
        } else {
            std::fprintf(stderr, "quivo_bench: tcadif is not installed in %s: no row against it\n", QUIVO_TCADIF_DIR);
        }
        svuota();
        std::remove((vuoto + "/country.lst").c_str());
        std::remove((vuoto + "/quivo.lck").c_str());
        rmdir(vuoto.c_str());
        std::remove(adi.c_str());
        std::remove("rapporto.txt");
    }

    // A backup of the whole archive through the real binary (read, packed,
    // flushed, read back and checked) against tar czf of the same files:
    // gzip at its default level, 6, as the backup packs them.
    {
        std::vector<std::string> tar{"tar", "-czf", "tar.tar.gz"};
        tar.insert(tar.end(), cat.begin() + 1, cat.end());
        righe.push_back(confronta(
            "backup", "`quivo backup -o FILE` of the whole archive, read back and checked", "`tar czf` of the same files (gzip -6)",
            1.2, [&] { esegui({QUIVO_BINARY, "backup", "-o", "backup.tar.gz"}); }, [&] { return esegui(tar); }));
        std::remove("backup.tar.gz");
        std::remove("tar.tar.gz");
    }

    // The children start in this directory, the archive's.
    memoria.insert(memoria.begin(), {"peak memory", "start-up, statistics, a search", memoria_mb(se_stesso, "archivio", ".", call),
                                     "the empty program", memoria_mb(se_stesso, "vuoto", ".", call), 4.0});

    rmdir((impostazioni + "/quivo").c_str());
    rmdir(impostazioni.c_str());
    std::printf("\n%s; medians of %d runs\n\n", macchina(".").c_str(), ripetizioni);
    stampa(righe);
    return 0;
}

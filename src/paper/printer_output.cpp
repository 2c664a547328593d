#include "paper/printer_output.hpp"

#include "base/interrupted_call.hpp"
#include "command/command_support.hpp"
#include "paper/paper_output.hpp"
#include "paper/paper_size.hpp"
#include "paper/printout_pdf.hpp"
#include "platform/end_signals.hpp"
#include "settings/settings_file.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace paper {
namespace {

// The printout being made: drawn page by page as its bytes come.
struct stampa_in_corso {
    std::unique_ptr<pdf_di_stampa> pdf;
    std::string genere;
    std::time_t inizio = 0;
};
stampa_in_corso corrente;
guasto_stampa guasto;

// lp only hands the job to CUPS: to the scheduler of this machine in a
// fraction of a second, to one on the network in a few. Past this it is
// not slow but stuck (a scheduler that accepts and never answers), and the
// logbook must not wait on it any longer.
constexpr auto attesa_lp = std::chrono::seconds(20);
// Once told to end, the time lp has to go before it is killed.
constexpr auto attesa_fine_lp = std::chrono::seconds(1);

bool lp_presente() {
    const char* path = std::getenv("PATH");
    std::string_view resto = path && *path ? path : "/usr/bin:/bin";
    while (true) {
        const auto due_punti = resto.find(':');
        std::string_view cartella = resto.substr(0, due_punti);
        if (cartella.empty()) cartella = ".";
        std::string programma(cartella);
        programma += "/lp";
        if (::access(programma.c_str(), X_OK) == 0) return true;
        if (due_punti == std::string_view::npos) return false;
        resto.remove_prefix(due_punti + 1);
    }
}

// How lp went: 0 when it took the job; else the errno of what failed
// (ETIMEDOUT when it did not end in time and was stopped), or -1 for lp's
// refusal with its exit code.
struct esito_lp {
    int errore = 0;
    int codice = 0;
};

// Waits for the child until `fino`; true when it ended (its status in
// stato) or can't be waited for (the errno in `errore`).
bool finito(pid_t pid, int& stato, std::chrono::steady_clock::time_point fino, int& errore) {
    for (;;) {
        const pid_t r = base::ritenta([&] { return ::waitpid(pid, &stato, WNOHANG); });
        if (r == pid) return true;
        if (r < 0) {
            errore = errno;
            return true;
        }
        if (std::chrono::steady_clock::now() >= fino) return false;
        ::poll(nullptr, 0, 10);
    }
}

// lp, given the PDF on its standard input: argv, no shell. The whole of it
// (the PDF written, lp's end) within attesa_lp; a lp still there then is
// ended (SIGTERM, then SIGKILL).
esito_lp a_lp(const std::string& coda, const std::string& pdf) {
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0) return {errno};
    const std::string titolo = "QUIVO " + corrente.genere;
    std::vector<const char*> argv{"lp"};
    if (!coda.empty()) {
        argv.push_back("-d");
        argv.push_back(coda.c_str());
    }
    argv.push_back("-t");
    argv.push_back(titolo.c_str());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_adddup2(&azioni, tubo[0], STDIN_FILENO);
    // Its words would land on the logbook's screen.
    posix_spawn_file_actions_addopen(&azioni, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&azioni, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributi;
    posix_spawnattr_init(&attributi);
    sigset_t nessuno;
    sigemptyset(&nessuno);
    const sigset_t predefiniti = platform::segnali_di_fine();
    posix_spawnattr_setsigmask(&attributi, &nessuno);
    posix_spawnattr_setsigdefault(&attributi, &predefiniti);
    posix_spawnattr_setflags(&attributi, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int e_avvio =
        ::posix_spawnp(&pid, "lp", &azioni, &attributi, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&azioni);
    posix_spawnattr_destroy(&attributi);
    ::close(tubo[0]);
    if (e_avvio != 0) {
        ::close(tubo[1]);
        return {e_avvio};
    }
    const auto fino = std::chrono::steady_clock::now() + attesa_lp;
    // lp that stops reading must not end the logbook with SIGPIPE, nor
    // one that never reads hold it: the pipe is written as it takes bytes.
    sigset_t pipe, prima;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::sigprocmask(SIG_BLOCK, &pipe, &prima);
    ::fcntl(tubo[1], F_SETFL, ::fcntl(tubo[1], F_GETFL) | O_NONBLOCK);
    int e = 0;
    for (std::size_t scritti = 0; scritti < pdf.size() && std::chrono::steady_clock::now() < fino;) {
        const ssize_t k = base::ritenta([&] { return ::write(tubo[1], pdf.data() + scritti, pdf.size() - scritti); });
        if (k > 0) {
            scritti += static_cast<std::size_t>(k);
            continue;
        }
        if (k < 0 && errno != EAGAIN) {
            e = errno;
            break;
        }
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fino - std::chrono::steady_clock::now());
        pollfd p{tubo[1], POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(std::clamp<long long>(resta.count(), 0, 100)));
    }
    ::close(tubo[1]);
    if (e == EPIPE) {
        const timespec subito{};
        sigtimedwait(&pipe, nullptr, &subito);
    }
    ::sigprocmask(SIG_SETMASK, &prima, nullptr);
    int stato = 0, e_attesa = 0;
    if (!finito(pid, stato, fino, e_attesa)) {
        // Whatever lp had handed over stays with CUPS.
        ::kill(pid, SIGTERM);
        if (!finito(pid, stato, std::chrono::steady_clock::now() + attesa_fine_lp, e_attesa)) {
            ::kill(pid, SIGKILL);
            finito(pid, stato, std::chrono::steady_clock::now() + attesa_fine_lp, e_attesa);
        }
        return {ETIMEDOUT};
    }
    if (e_attesa) return {e_attesa};
    // lp missing from PATH after all: the spawn's child ends with 127.
    if (WIFEXITED(stato) && WEXITSTATUS(stato) == 127) return {ENOENT};
    if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0) return {-1, WIFEXITED(stato) ? WEXITSTATUS(stato) : 128 + WTERMSIG(stato)};
    return {e};
}

// Why the folder of `stampante = pdf` can't take a printout; empty when it can.
guasto_stampa cartella_non_pronta(const std::string& cartella) {
    const std::string chiave = " (stampante = pdf):";
    struct stat st;
    if (::stat(cartella.c_str(), &st) != 0) {
        if (errno == ENOENT) return {"Manca la cartella delle stampe" + chiave, cartella};
        return {"Cartella delle stampe: " + command::causa(errno) + chiave, cartella};
    }
    if (!S_ISDIR(st.st_mode)) return {"Non è una cartella" + chiave, cartella};
    if (::access(cartella.c_str(), W_OK | X_OK) != 0)
        return {"Cartella delle stampe: " + command::causa(errno) + chiave, cartella};
    return {};
}

const std::string manca_lp = "Manca il comando lp (stampante = lp): installa cups-client";

} // namespace

bool stampa_in_pdf() { return settings::correnti().stampante != settings::uscita_stampa::porta; }

std::string nome_della_stampa(long long quando, std::string_view genere) {
    const std::time_t t = static_cast<std::time_t>(quando);
    std::tm l{};
    localtime_r(&t, &l);
    char b[32];
    std::strftime(b, sizeof b, "%Y-%m-%d_%H%M_", &l);
    return b + std::string(genere);
}

const guasto_stampa& ultimo_guasto() { return guasto; }

bool inizia_stampa(std::string_view genere) {
    corrente = {};
    guasto = {};
    corrente.genere = genere;
    corrente.inizio = std::time(nullptr);
    const settings::impostazioni& s = settings::correnti();
    if (s.stampante == settings::uscita_stampa::lp) {
        if (!lp_presente()) guasto = {manca_lp, ""};
    } else {
        guasto = cartella_non_pronta(s.destinazione_stampa);
    }
    if (!guasto.perche.empty()) return false;
    corrente.pdf = std::make_unique<pdf_di_stampa>(carta_predefinita());
    corrente.pdf->titolo(titolo_di_oggi("Stampa QUIVO " + corrente.genere));
    return true;
}

void aggiungi_alla_stampa(std::string_view byte) {
    if (corrente.pdf) corrente.pdf->aggiungi(byte);
}

bool consegna_stampa() {
    const settings::impostazioni& s = settings::correnti();
    if (!corrente.pdf) return false;
    std::string pdf, preso;
    int e = corrente.pdf->chiudi(pdf);
    corrente.pdf.reset();
    // A printout with nothing on it (an empty accompanying sheet) puts
    // nothing on paper, as a printer would.
    if (e == ENODATA) return true;
    if (e) {
        guasto = {"Il PDF della stampa non si è potuto fare: " + command::causa(e), ""};
        return false;
    }
    if (s.stampante == settings::uscita_stampa::lp) {
        const esito_lp l = a_lp(s.destinazione_stampa, pdf);
        if (l.errore == ETIMEDOUT)
            guasto = {"lp non ha risposto in " + std::to_string(attesa_lp.count()) + " secondi ed è stato fermato:",
                      "la stampa può essere già nella coda di CUPS (lpstat -o)"};
        else if (l.errore == ENOENT) guasto = {manca_lp, ""};
        else if (l.errore == -1) guasto = {"lp ha rifiutato la stampa (codice " + std::to_string(l.codice) + ")", ""};
        else if (l.errore) guasto = {"lp: " + command::causa(l.errore), ""};
        return l.errore == 0;
    }
    e = scrivi_pdf_nuovo(s.destinazione_stampa, nome_della_stampa(corrente.inizio, corrente.genere), pdf, preso);
    if (e == ENOENT) guasto = cartella_non_pronta(s.destinazione_stampa);
    if (e && guasto.perche.empty())
        guasto = {"Il PDF non si è potuto scrivere (" + command::causa(e) + ") nella cartella:", s.destinazione_stampa};
    return e == 0;
}

} // namespace paper

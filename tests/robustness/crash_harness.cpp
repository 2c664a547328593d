#include "crash_harness.hpp"

#include "archive/qso_record.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace robustezza {

esito esegui(const std::vector<std::string>& argv, const std::filesystem::path& cartella) {
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0) return {};
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cartella.c_str()) != 0) _exit(126);
        // The leak checker cannot work under ptrace; the runs without
        // strace still check for leaks.
        if (argv[0] == "strace") {
            const char* prima = std::getenv("ASAN_OPTIONS");
            const std::string o = std::string(prima ? prima : "") + ":detect_leaks=0";
            setenv("ASAN_OPTIONS", o.c_str(), 1);
        }
        const int nulla = open("/dev/null", O_RDONLY);
        dup2(nulla, STDIN_FILENO);
        dup2(tubo[1], STDOUT_FILENO);
        dup2(tubo[1], STDERR_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(tubo[1]);
    esito e;
    char buf[4096];
    ssize_t n;
    while ((n = read(tubo[0], buf, sizeof buf)) > 0) e.uscita.append(buf, static_cast<std::size_t>(n));
    close(tubo[0]);
    int stato = 0;
    waitpid(pid, &stato, 0);
    // strace passes on the tracee's end: its exit code, or its signal
    // (as itself killed, or as 128 + the signal when it cannot).
    if (WIFSIGNALED(stato)) e.ucciso = WTERMSIG(stato) == SIGKILL;
    else e.codice = WEXITSTATUS(stato);
    if (e.codice == 128 + SIGKILL) e.ucciso = true;
    return e;
}

void scrivi_archivio(const std::filesystem::path& cartella, const archivio_file& a) {
    std::filesystem::remove_all(cartella);
    std::filesystem::create_directories(cartella);
    for (const auto& [nome, byte] : a) prova::scrivi_file(cartella / nome, byte);
}

archivio_file leggi_archivio(const std::filesystem::path& cartella) {
    archivio_file a;
    for (const auto& e : std::filesystem::directory_iterator(cartella))
        if (e.is_regular_file()) a[e.path().filename().string()] = prova::leggi_file(e.path());
    return a;
}

std::string descrivi(const archivio_file& a) {
    std::string s;
    for (const auto& [nome, byte] : a) s += nome + " (" + std::to_string(byte.size()) + " bytes)\n";
    return s;
}

bool strace_presente() {
    static const bool c = std::system("strace -V >/dev/null 2>&1") == 0 &&
                          std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
    return c;
}

std::vector<std::string> ucciso_alla_chiamata(const char* chiamata, int volta, const std::vector<std::string>& argv) {
    std::vector<std::string> a = {"strace", "-f", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + chiamata,
                                  "-e",
                                  std::string("inject=") + chiamata + ":signal=SIGKILL:when=" + std::to_string(volta)};
    a.insert(a.end(), argv.begin(), argv.end());
    return a;
}

int punti_di_uccisione::passo() {
    static const int k = [] {
        const char* v = std::getenv("QUIVO_KILL_STRIDE");
        if (!v || !*v) return 1;
        int n = 0;
        const auto [fine, err] = std::from_chars(v, v + std::strlen(v), n);
        if (err != std::errc() || *fine || n < 1) {
            std::fprintf(stderr, "QUIVO_KILL_STRIDE=%s is not a number from 1: every kill point is visited\n", v);
            return 1;
        }
        return n;
    }();
    return k;
}

punti_di_uccisione::punti_di_uccisione(int massimo, int k) : massimo_(massimo), passo_(k < 1 ? 1 : k) {
    static int cammini = 0; // the walks of this process so far
    scarto_ = cammini++ % passo_;
    finiti_ = massimo_ < 1;
}

bool punti_di_uccisione::dopo(bool ucciso) {
    if (ucciso) {
        ++visitati_;
        ultimo_ucciso_ = volta_;
        // The next point of the sample: the next one of k's residue scarto_.
        const int prossimo = coda_ ? volta_ + 1 : volta_ + (((scarto_ - volta_ - 1) % passo_ + passo_) % passo_) + 1;
        if (prossimo <= massimo_) {
            volta_ = prossimo;
        } else if (!coda_ && volta_ < massimo_) { // the sample's last one: the rest each
            coda_ = true;
            ++volta_;
        } else {
            finiti_ = true;
        }
    } else if (coda_ || volta_ == ultimo_ucciso_ + 1) {
        finiti_ = true;
    } else { // past the end: the points after the last one killed, each
        coda_ = true;
        volta_ = ultimo_ucciso_ + 1;
    }
    return ucciso;
}

std::string campione(int punti, int visitati) {
    if (visitati == punti) return {};
    return ", " + std::to_string(visitati) + " visited (QUIVO_KILL_STRIDE=" + std::to_string(punti_di_uccisione::passo()) + ")";
}

std::string uccisioni::cifre() const {
    return std::to_string(punti) + " kill points (" + per_chiamata + ")" + campione(punti, visitati);
}

uccisioni uccidi_a_ogni_chiamata(std::initializer_list<const char*> chiamate, int massimo,
                                 const std::vector<std::string>& argv, const std::filesystem::path& cartella,
                                 int codice, const std::function<void()>& prepara,
                                 const std::function<bool(const std::string& dove)>& buono) {
    uccisioni u;
    for (const char* chiamata : chiamate) {
        punti_di_uccisione p(massimo);
        while (!p.finiti()) {
            const int volta = p.volta();
            prepara();
            const esito e = esegui(ucciso_alla_chiamata(chiamata, volta, argv), cartella);
            if (!p.dopo(e.ucciso)) {
                EXPECT_EQ(e.codice, codice) << chiamata << " " << volta << "\n" << e.uscita;
                continue;
            }
            if (!buono(std::string(chiamata) + " #" + std::to_string(volta))) ++u.guasti;
        }
        u.punti += p.contati();
        u.visitati += p.visitati();
        u.per_chiamata += (u.per_chiamata.empty() ? "" : " ") + std::string(chiamata) + "=" + std::to_string(p.contati());
    }
    return u;
}

std::string record(int i, const char* qsl) {
    const auto due_cifre = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    const std::string data = due_cifre(1 + i % 28) + "/" + due_cifre(1 + i % 12) + "/" + std::to_string(1990 + i % 30);
    return archive::costruisci_record(data, "12:00", "27125", "AM_",
                                      archive::campo_di_testo("IZ" + std::to_string(100000 + i), 13),
                                      archive::campo_di_testo("", 12), archive::campo_di_testo("", 13), qsl);
}

std::string file_di(int da, int n, const char* qsl) {
    std::string s;
    for (int i = da; i < da + n; ++i) s += record(i, qsl) + "\r\n";
    return s + "#FINE";
}

} // namespace robustezza

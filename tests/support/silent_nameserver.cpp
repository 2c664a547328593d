#include "support/silent_nameserver.hpp"

#include "support/temp_dir.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace prova {
namespace {

// The variable that tells the run inside, and the descriptor it names.
constexpr const char* variabile = "QUIVO_RETE_MUTA";
constexpr int descrittore_muto = 100;
// The child's own failures to make the network: the test skips.
constexpr int esito_senza_rete = 77;

// Between fork and exec: nothing but system calls.
void dici_ed_esci(int fd, const char* cosa) {
    const ssize_t n = ::write(fd, cosa, std::strlen(cosa));
    (void)n;
    ::_exit(esito_senza_rete);
}

void scrivi_in(int uscita, const char* file, const char* testo) {
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::write(fd, testo, std::strlen(testo)) != static_cast<ssize_t>(std::strlen(testo)))
        dici_ed_esci(uscita, "no user namespace here (its maps)\n");
    ::close(fd);
}

[[noreturn]] void entra(int uscita, const char* mappa_uid, const char* mappa_gid, const char* const montaggi[][2],
                        char* const argomenti[], char* const ambiente[]) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0)
        dici_ed_esci(uscita, "no user, mount and network namespaces here\n");
    scrivi_in(uscita, "/proc/self/setgroups", "deny");
    scrivi_in(uscita, "/proc/self/uid_map", mappa_uid);
    scrivi_in(uscita, "/proc/self/gid_map", mappa_gid);
    // The mounts stay in this view of the files.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) dici_ed_esci(uscita, "no private mounts\n");
    for (int i = 0; montaggi[i][0]; ++i)
        if (::mount(montaggi[i][0], montaggi[i][1], nullptr, MS_BIND, nullptr) != 0)
            dici_ed_esci(uscita, "cannot mount over a file of /etc here\n");
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq lo{};
    std::memcpy(lo.ifr_name, "lo", 3);
    if (s < 0 || ::ioctl(s, SIOCGIFFLAGS, &lo) != 0) dici_ed_esci(uscita, "no loopback interface\n");
    lo.ifr_flags = static_cast<short>(lo.ifr_flags | IFF_UP | IFF_RUNNING);
    if (::ioctl(s, SIOCSIFFLAGS, &lo) != 0) dici_ed_esci(uscita, "cannot bring the loopback interface up\n");
    sockaddr_in dove{};
    dove.sin_family = AF_INET;
    dove.sin_port = htons(53);
    dove.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&dove), sizeof dove) != 0)
        dici_ed_esci(uscita, "cannot take port 53 of the loopback interface\n");
    // dup2 leaves the copy open across exec.
    if (::dup2(s, descrittore_muto) < 0 || ::dup2(uscita, 1) < 0 || ::dup2(uscita, 2) < 0)
        dici_ed_esci(uscita, "dup2\n");
    ::execve("/proc/self/exe", argomenti, ambiente);
    dici_ed_esci(uscita, "cannot run the tests again\n");
    ::_exit(esito_senza_rete);
}

} // namespace

bool nella_rete_muta() { return std::getenv(variabile) != nullptr; }

int domande_al_server_muto() {
    int n = 0;
    char domanda[1024];
    while (::recv(descrittore_muto, domanda, sizeof domanda, MSG_DONTWAIT) >= 0) ++n;
    return n;
}

esito_rete_muta prova_nella_rete_muta() {
    namespace fs = std::filesystem;
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filtro = std::string("--gtest_filter=") + t->test_suite_name() + "." + t->name();

    std::string modello = (fs::temp_directory_path() / "rete-muta.XXXXXX").string();
    if (!::mkdtemp(modello.data())) return {false, "mkdtemp: " + std::string(std::strerror(errno))};
    const fs::path dir = modello;
    const fs::path resolv = dir / "resolv.conf", nsswitch = dir / "nsswitch.conf", hosts = dir / "hosts",
                   uscita = dir / "uscita";
    scrivi_file(resolv, "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n");
    scrivi_file(nsswitch, "hosts: files dns\n");
    scrivi_file(hosts, std::string("127.0.0.1 localhost\n::1 localhost\n") + indirizzo_del_file_hosts + " " +
                           nome_del_file_hosts + "\n");

    // Everything the child needs, made before it exists.
    const std::string mappa_uid = "0 " + std::to_string(::getuid()) + " 1";
    const std::string mappa_gid = "0 " + std::to_string(::getgid()) + " 1";
    const std::string r = resolv.string(), n = nsswitch.string(), h = hosts.string();
    const char* const montaggi[][2] = {
        {r.c_str(), "/etc/resolv.conf"}, {n.c_str(), "/etc/nsswitch.conf"}, {h.c_str(), "/etc/hosts"}, {nullptr, nullptr}};
    std::vector<std::string> parole = {"quivo_tests", filtro};
    std::vector<std::string> variabili;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string nome = v.substr(0, v.find('='));
        // Nothing of the caller's tells the resolver otherwise, and the one
        // test runs whole (not a shard of it, as ctest's runs may ask).
        if (nome != "RES_OPTIONS" && nome != "LOCALDOMAIN" && nome != "HOSTALIASES" && nome != variabile &&
            !nome.starts_with("GTEST_"))
            variabili.push_back(v);
    }
    variabili.push_back(std::string(variabile) + "=1");
    std::vector<char*> argomenti, ambiente;
    for (std::string& p : parole) argomenti.push_back(p.data());
    argomenti.push_back(nullptr);
    for (std::string& v : variabili) ambiente.push_back(v.data());
    ambiente.push_back(nullptr);
    const int fd = ::open(uscita.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    esito_rete_muta esito;
    const pid_t pid = fd < 0 ? -1 : ::fork();
    if (pid == 0) entra(fd, mappa_uid.c_str(), mappa_gid.c_str(), montaggi, argomenti.data(), ambiente.data());
    if (fd >= 0) ::close(fd);
    if (pid < 0) {
        esito.perche = "fork: " + std::string(std::strerror(errno));
        rimuovi_tutto(dir);
        return esito;
    }
    int stato = 0;
    const auto fine = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (::waitpid(pid, &stato, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= fine) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &stato, 0);
            esito.perche = "still running after a minute\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string detto = leggi_file(uscita);
    rimuovi_tutto(dir);
    if (!esito.perche.empty()) {
        esito.perche += detto;
    } else if (WIFEXITED(stato) && WEXITSTATUS(stato) == esito_senza_rete) {
        esito.saltata = true;
        esito.perche = detto;
    } else if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0 || detto.find("[  PASSED  ] 1 test.") == std::string::npos) {
        esito.perche = detto.empty() ? "ended with status " + std::to_string(stato) : detto;
    } else if (detto.find("[  SKIPPED ] 1 test") != std::string::npos) {
        esito.saltata = true;
        esito.perche = detto;
    }
    return esito;
}

} // namespace prova

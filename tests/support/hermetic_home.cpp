#include "support/hermetic_home.hpp"

#include "support/temp_dir.hpp"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/un.h>

namespace prova {
namespace {

namespace fs = std::filesystem;

// Each variable and where it points in the new directory (nowhere: unset).
// The XDG folders are where a user has them by default, so that a tool
// that ignores the variables lands in the same place.
struct variabile {
    const char* nome;
    const char* dove;
};
constexpr variabile variabili[] = {
    {"HOME", "casa"},
    {"XDG_DATA_HOME", "casa/.local/share"},
    {"XDG_CONFIG_HOME", "casa/.config"},
    {"XDG_CACHE_HOME", "casa/.cache"},
    {"XDG_STATE_HOME", "casa/.local/state"},
    {"TMPDIR", "tmp"},
    // A tmux command without a socket of its own would reach the
    // caller's server.
    {"TMUX", nullptr},
    {"TMUX_PANE", nullptr},
    // The caller's would change where a command's options may stand.
    {"POSIXLY_CORRECT", nullptr},
};

// XDG_RUNTIME_DIR in the home while a socket's path fits there with room
// to spare; else, as TMPDIR may be of any length, a folder of its own in
// the system's temporary folder, which the home removes too.
fs::path cartella_di_esecuzione(const fs::path& casa) {
    const fs::path dentro = casa / "run";
    if (dentro.native().size() + 1 + spazio_per_i_socket < sizeof(sockaddr_un::sun_path)) {
        fs::create_directory(dentro);
        fs::permissions(dentro, fs::perms::owner_all);
        return dentro;
    }
    std::string modello = std::string(P_tmpdir) + "/quivo-run-XXXXXX";
    if (!mkdtemp(modello.data())) throw std::runtime_error("mkdtemp " + modello);
    if (!socket_possibile(modello + "/" + std::string(spazio_per_i_socket, 'x')))
        throw std::runtime_error(modello + " leaves no room for a socket's path");
    return modello;
}

void elenca(const fs::path& d, std::string& s) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(d, ec)) s += e.path().filename().string() + "\n";
}

} // namespace

bool socket_possibile(const fs::path& p) { return p.native().size() < sizeof(sockaddr_un::sun_path); }

fs::path cartella_dei_socket() {
    const char* d = std::getenv("XDG_RUNTIME_DIR");
    if (!d || !*d) throw std::runtime_error("XDG_RUNTIME_DIR is not set: no home of the test's own");
    return d;
}

casa_ermetica::casa_ermetica(const fs::path& sotto) {
    std::string modello = (sotto / "quivo-prova-XXXXXX").string();
    if (!mkdtemp(modello.data())) throw std::runtime_error("mkdtemp");
    dir_ = modello;
    esecuzione_ = cartella_di_esecuzione(dir_);
    const std::string bus = "unix:path=" + (esecuzione_ / "bus").string();
    const std::pair<const char*, std::string> delle_prese[] = {
        {"XDG_RUNTIME_DIR", esecuzione_.string()},
        {"TMUX_TMPDIR", esecuzione_.string()},
        // A scheduler of the test's own answers there, if any: lp never
        // reaches the machine's.
        {"CUPS_SERVER", (esecuzione_ / "cups.sock").string()},
        // Where nothing answers: the machine's and the user's buses stay
        // unaware of the tests (a scheduler tells the system bus of its
        // jobs).
        {"DBUS_SESSION_BUS_ADDRESS", bus},
        {"DBUS_SYSTEM_BUS_ADDRESS", bus},
    };
    auto salva = [this](const char* nome) {
        const char* valore = std::getenv(nome);
        prima_.emplace_back(nome, valore ? std::optional<std::string>(valore) : std::nullopt);
    };
    for (const variabile& v : variabili) {
        salva(v.nome);
        if (!v.dove) {
            ::unsetenv(v.nome);
            continue;
        }
        const fs::path p = dir_ / v.dove;
        fs::create_directories(p);
        ::setenv(v.nome, p.c_str(), 1);
    }
    for (const auto& [nome, valore] : delle_prese) {
        salva(nome);
        ::setenv(nome, valore.c_str(), 1);
    }
}

casa_ermetica::~casa_ermetica() {
    for (const auto& [nome, valore] : prima_) {
        if (valore) ::setenv(nome, valore->c_str(), 1);
        else ::unsetenv(nome);
    }
    if (esecuzione_.parent_path() != dir_) rimuovi_tutto(esecuzione_);
    rimuovi_tutto(dir_);
}

std::string casa_ermetica::rimasti() const {
    std::string s;
    elenca(dir_ / "tmp", s);
    elenca(esecuzione_, s);
    return s;
}

} // namespace prova

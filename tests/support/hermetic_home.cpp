#include "support/hermetic_home.hpp"

#include <cstdlib>
#include <stdexcept>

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
    {"XDG_RUNTIME_DIR", "run"},
    {"TMPDIR", "tmp"},
    {"TMUX_TMPDIR", "tmp"},
    // A tmux command without a socket of its own would reach the
    // caller's server.
    {"TMUX", nullptr},
    {"TMUX_PANE", nullptr},
};

// Removes the directory even where a test left a folder without write
// or search permission.
void rimuovi(const fs::path& d) {
    std::error_code ec;
    fs::permissions(d, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(d, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->symlink_status(ec).type() == fs::file_type::directory)
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(d, ec);
}

} // namespace

casa_ermetica::casa_ermetica(const fs::path& sotto) {
    std::string modello = (sotto / "quivo-prova-XXXXXX").string();
    if (!mkdtemp(modello.data())) throw std::runtime_error("mkdtemp");
    dir_ = modello;
    for (const variabile& v : variabili) {
        const char* valore = std::getenv(v.nome);
        prima_.emplace_back(v.nome, valore ? std::optional<std::string>(valore) : std::nullopt);
        if (!v.dove) {
            ::unsetenv(v.nome);
            continue;
        }
        const fs::path p = dir_ / v.dove;
        fs::create_directories(p);
        ::setenv(v.nome, p.c_str(), 1);
    }
    fs::permissions(dir_ / "run", fs::perms::owner_all);
}

casa_ermetica::~casa_ermetica() {
    for (const auto& [nome, valore] : prima_) {
        if (valore) ::setenv(nome, valore->c_str(), 1);
        else ::unsetenv(nome);
    }
    rimuovi(dir_);
}

std::string casa_ermetica::rimasti() const {
    std::string s;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_ / "tmp", ec)) s += e.path().filename().string() + "\n";
    return s;
}

} // namespace prova

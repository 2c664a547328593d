#include "cli/archive_choice.hpp"

#include "archive/archive_names.hpp"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {
namespace {

std::string cartella_di_casa() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // A service or a cron job may run without HOME.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

} // namespace

std::string cartella_predefinita() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/quivo";
    return cartella_di_casa() + "/.local/share/quivo";
}

bool ha_lista_dei_paesi(const std::string& cartella) {
    struct stat st {};
    return ::stat(archive::nome_sul_disco(cartella + "/country.lst").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string cartella_dei_dati() {
    std::error_code ec;
    const auto programma = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (programma.parent_path().parent_path() / "share/quivo").string();
}

bool e_la_cartella_dei_dati(const std::string& cartella) {
    const std::string dati = cartella_dei_dati();
    struct stat a {}, b {};
    return !dati.empty() && ::stat(cartella.c_str(), &a) == 0 && ::stat(dati.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace cli

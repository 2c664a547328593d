#include "cli/archive_choice.hpp"

#include "archive/archive_names.hpp"

#include <cstdlib>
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

} // namespace cli

#include "command/command_support.hpp"

#include "archive/token_reader.hpp"
#include "platform/ascii.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace command {
namespace {

// Taken before main() runs, before the command line enters the archive.
const std::string cartella_di_partenza = [] {
    char b[PATH_MAX];
    return ::getcwd(b, sizeof b) ? std::string(b) : std::string();
}();

// 0, the errno of a read that failed, or ENOENT for no list or no name.
int nomi_dei_paesi(std::vector<std::string>& nomi) {
    nomi.clear();
    archive::lettore_token f("country.lst");
    std::string_view t;
    while (f.prossimo(t)) nomi.emplace_back(t);
    if (f.errore()) return f.errore();
    return nomi.empty() ? ENOENT : 0;
}

} // namespace

std::string percorso_utente(const std::string& p) {
    if (p.empty() || p[0] == '/' || p == "-" || cartella_di_partenza.empty()) return p;
    return cartella_di_partenza + "/" + p;
}

errore lista_dei_paesi(std::vector<std::string>& nomi) {
    const int e = nomi_dei_paesi(nomi);
    if (e == ENOENT) return {esito::senza_archivio, "non trovo il file country.lst: qui non c'è un archivio"};
    if (e) return {esito::errore_file, "country.lst: " + causa(e) + "; nulla è stato fatto"};
    return {};
}

std::string oltre_il_massimo_da_flusso(std::size_t massimo) {
    constexpr std::size_t gib = std::size_t{1} << 30;
    const std::string misura = massimo % gib == 0 ? std::to_string(massimo / gib) + " GiB" : std::to_string(massimo) + " byte";
    return "più lungo di " + misura + ", il massimo che si legge da una pipe o da un dispositivo; salvalo prima in un file";
}

int numero_paese(std::string_view s, int massimo) {
    const long n = platform::numero_di_cifre(s, 6);
    return n >= 1 && n <= massimo ? static_cast<int>(n) : 0;
}

} // namespace command

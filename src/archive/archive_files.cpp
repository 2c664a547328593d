#include "archive/archive_files.hpp"

#include "archive/archive_lock.hpp"
#include "platform/ascii.hpp"

#include <climits>
#include <dirent.h>
#include <sys/stat.h>

namespace archive {
namespace {

using platform::uguale_senza_caso;

// The names other than the countries' files: the list, the sheet, the
// lock, and the temporary copies of the rewrites (a QSO added, changed or
// deleted, a file re-ordered, the list changed).
constexpr std::string_view nomi_fissi[] = {"country.lst",  "testo.qvo", file_blocco, "$$$$$$$$.tmp",
                                           "########.tmp", "qso.tmp",   "country.tmp"};

bool stesso(const struct stat& a, dev_t dispositivo, ino_t inode) {
    return a.st_dev == dispositivo && a.st_ino == inode;
}

} // namespace

bool nome_dell_archivio(std::string_view n) {
    for (const std::string_view f : nomi_fissi)
        if (uguale_senza_caso(n, f)) return true;
    if (n.size() < 5 || !uguale_senza_caso(n.substr(n.size() - 4), ".cnt")) return false;
    // A country's number in decimal, from 1, without a leading zero.
    const std::string_view numero = n.substr(0, n.size() - 4);
    if (numero[0] == '0') return false;
    const long valore = platform::numero_di_cifre(numero, 10);
    return valore >= 0 && valore <= INT_MAX;
}

std::string file_dell_archivio(const std::string& cartella, const std::string& nome, bool esiste, dev_t dispositivo,
                               ino_t inode) {
    struct stat qui, c;
    if (::stat(".", &qui) != 0) return {};
    if (nome_dell_archivio(nome) && ::stat(cartella.c_str(), &c) == 0 && stesso(c, qui.st_dev, qui.st_ino))
        return nome;
    if (!esiste) return {};
    std::string trovato;
    if (DIR* d = ::opendir(".")) {
        while (const dirent* voce = ::readdir(d)) {
            struct stat st;
            if (nome_dell_archivio(voce->d_name) && ::stat(voce->d_name, &st) == 0 && stesso(st, dispositivo, inode)) {
                trovato = voce->d_name;
                break;
            }
        }
        ::closedir(d);
    }
    return trovato;
}

} // namespace archive

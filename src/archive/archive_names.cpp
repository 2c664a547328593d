#include "archive/archive_names.hpp"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace archivio {
namespace {

char minuscola(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string in_minuscolo(std::string s) {
    for (char& c : s) c = minuscola(c);
    return s;
}

bool ha_maiuscole(const char* s) {
    for (; *s; ++s)
        if (*s >= 'A' && *s <= 'Z') return true;
    return false;
}

// The names of the working directory that hold an upper-case letter (the
// only ones an exact lookup can miss), lower-cased, with the directory
// they were read from: its identity and the time it last changed.
struct elenco_della_cartella {
    bool letto = false;
    dev_t dispositivo = 0;
    ino_t inode = 0;
    timespec modifica{};
    std::vector<std::pair<std::string, std::string>> nomi; // lower-cased, as on disk
};

bool stessa_cartella(const elenco_della_cartella& e, const struct stat& st) {
    return e.letto && e.dispositivo == st.st_dev && e.inode == st.st_ino &&
           e.modifica.tv_sec == st.st_mtim.tv_sec && e.modifica.tv_nsec == st.st_mtim.tv_nsec;
}

const elenco_della_cartella& elenco_di(const std::string& cartella) {
    static elenco_della_cartella e;
    struct stat st;
    if (::stat(cartella.c_str(), &st) != 0) {
        e = {};
        return e;
    }
    if (stessa_cartella(e, st)) return e;
    e = {};
    if (DIR* d = ::opendir(cartella.c_str())) {
        while (const dirent* voce = ::readdir(d))
            if (ha_maiuscole(voce->d_name)) e.nomi.emplace_back(in_minuscolo(voce->d_name), voce->d_name);
        ::closedir(d);
        std::sort(e.nomi.begin(), e.nomi.end());
        e.letto = true;
        e.dispositivo = st.st_dev;
        e.inode = st.st_ino;
        e.modifica = st.st_mtim;
    }
    return e;
}

} // namespace

std::optional<std::string> altro_caso(const std::string& nome) {
    // Only the file's own name may differ in case, not its directory's.
    const std::size_t barra = nome.rfind('/');
    const std::string cartella = barra == std::string::npos ? "." : nome.substr(0, barra + 1);
    const std::string base = barra == std::string::npos ? nome : nome.substr(barra + 1);
    if (base.empty()) return std::nullopt;
    const auto& e = elenco_di(cartella);
    const std::string chiave = in_minuscolo(base);
    const auto it = std::lower_bound(e.nomi.begin(), e.nomi.end(), std::pair<std::string, std::string>(chiave, {}));
    if (it == e.nomi.end() || it->first != chiave || it->second == base) return std::nullopt;
    return barra == std::string::npos ? it->second : nome.substr(0, barra + 1) + it->second;
}

std::string nome_sul_disco(const std::string& nome) {
    struct stat st;
    if (::lstat(nome.c_str(), &st) == 0 || errno != ENOENT) return nome;
    return altro_caso(nome).value_or(nome);
}

} // namespace archivio

#include "archive/archive_names.hpp"

#include "platform/ascii.hpp"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace archive {
namespace {

using platform::in_minuscolo;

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

// Only the file's own name may differ in case, not its directory's.
struct nome_diviso {
    std::string prefisso; // the directory with its '/', or empty
    std::string base;
};

nome_diviso dividi(const std::string& nome) {
    const std::size_t barra = nome.rfind('/');
    if (barra == std::string::npos) return {{}, nome};
    return {nome.substr(0, barra + 1), nome.substr(barra + 1)};
}

// The listed entries (those with an upper-case letter) that are `base` but
// for case, in byte order; `base` itself left out.
std::vector<std::string> varianti_elencate(const nome_diviso& n) {
    std::vector<std::string> v;
    if (n.base.empty()) return v;
    const auto& e = elenco_di(n.prefisso.empty() ? "." : n.prefisso);
    const std::string chiave = in_minuscolo(n.base);
    for (auto it = std::lower_bound(e.nomi.begin(), e.nomi.end(), std::pair<std::string, std::string>(chiave, {}));
         it != e.nomi.end() && it->first == chiave; ++it)
        if (it->second != n.base) v.push_back(n.prefisso + it->second);
    return v;
}

// There, or not to be told missing (a directory that can't be searched).
bool forse_presente(const std::string& nome) {
    struct stat st;
    return ::lstat(nome.c_str(), &st) == 0 || errno != ENOENT;
}

} // namespace

std::optional<std::string> altro_caso(const std::string& nome) {
    std::vector<std::string> v = varianti_elencate(dividi(nome));
    if (v.empty()) return std::nullopt;
    return std::move(v.front());
}

std::string nome_sul_disco(const std::string& nome) {
    if (forse_presente(nome)) return nome;
    return altro_caso(nome).value_or(nome);
}

std::vector<std::string> ogni_caso(const std::string& nome) {
    const nome_diviso n = dividi(nome);
    std::vector<std::string> v;
    if (forse_presente(nome)) v.push_back(nome);
    // The all lower-case variant is the one name the listing leaves out.
    const std::string minuscolo = n.prefisso + in_minuscolo(n.base);
    if (minuscolo != nome && forse_presente(minuscolo)) v.push_back(minuscolo);
    for (std::string& altro : varianti_elencate(n)) v.push_back(std::move(altro));
    return v;
}

} // namespace archive

#include "backup/backup_folder.hpp"

#include "archive/regular_file.hpp"
#include "platform/ascii.hpp"
#include "settings/settings_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {
namespace {

bool cifre(std::string_view s, std::size_t da, std::size_t n) {
    return s.size() >= da + n && platform::solo_cifre(s.substr(da, n));
}

// The count after the time, for backups made in the same second: 0 for
// the first (no count), then 1, 2...
long contatore(std::string_view nome) {
    if (nome.size() <= 23 + 7 || nome[23] != '-') return 0;
    return std::strtol(std::string(nome.substr(24)).c_str(), nullptr, 10);
}

} // namespace

std::string cartella_dei_backup() {
    return settings::cartella_xdg("XDG_STATE_HOME", ".local/state") + "/quivo/backups";
}

int crea_cartella(const std::string& cartella) {
    struct stat st;
    if (::stat(cartella.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT) return errno;
    const std::size_t barra = cartella.rfind('/');
    if (barra != std::string::npos && barra > 0)
        if (const int e = crea_cartella(cartella.substr(0, barra))) return e;
    if (::mkdir(cartella.c_str(), 0700) != 0) return errno == EEXIST ? 0 : errno;
    // Whatever the umask took away, the user may still go in.
    ::chmod(cartella.c_str(), 0700);
    return 0;
}

int prepara_cartella(const std::string& cartella) {
    if (const int e = crea_cartella(cartella)) return e;
    // One made by hand, or by an older program, is closed to others too
    // (a file system without modes keeps what it has).
    struct stat st;
    if (::stat(cartella.c_str(), &st) == 0 && (st.st_mode & 07777) != 0700) ::chmod(cartella.c_str(), 0700);
    return 0;
}

bool nome_di_backup(std::string_view n) {
    // quivo-YYYY-MM-DD_HHMMSS[-N].tar.gz
    constexpr std::string_view coda = ".tar.gz";
    if (!n.starts_with("quivo-") || !n.ends_with(coda)) return false;
    n.remove_suffix(coda.size());
    if (n.size() < 23 || !cifre(n, 6, 4) || n[10] != '-' || !cifre(n, 11, 2) || n[13] != '-' || !cifre(n, 14, 2) ||
        n[16] != '_' || !cifre(n, 17, 6))
        return false;
    if (n.size() == 23) return true;
    return n[23] == '-' && n.size() > 24 && n[24] != '0' && cifre(n, 24, n.size() - 24);
}

std::vector<backup_trovato> elenco_dei_backup(const std::string& cartella) {
    std::vector<backup_trovato> v;
    DIR* d = ::opendir(cartella.c_str());
    if (!d) return v;
    while (const dirent* e = ::readdir(d)) {
        if (!nome_di_backup(e->d_name)) continue;
        const std::string p = cartella + "/" + e->d_name;
        struct stat st;
        // A link under a backup's name is not one of ours.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        backup_trovato b;
        b.nome = e->d_name;
        b.misura = static_cast<std::uint64_t>(st.st_size);
        const int fd = archive::apri_file_normale(p);
        if (fd < 0) {
            b.perche = causa(-fd);
        } else {
            const esito x = leggi_backup(fd, b.m, {}, true);
            ::close(fd);
            b.letto = x.riuscito();
            b.perche = x.perche;
        }
        v.push_back(std::move(b));
    }
    ::closedir(d);
    std::sort(v.begin(), v.end(), [](const backup_trovato& a, const backup_trovato& b) {
        if (a.letto != b.letto) return a.letto;
        if (a.letto && a.m.secondi != b.m.secondi) return a.m.secondi > b.m.secondi;
        const std::string_view na(a.nome), nb(b.nome);
        // The same second (the name's time, without its count) first.
        if (na.substr(0, 23) != nb.substr(0, 23)) return na > nb;
        return contatore(na) > contatore(nb);
    });
    return v;
}

void ruota(const std::string& cartella, int tieni, const std::string& nuovo) {
    const std::string questo = archivio_corrente();
    // Whose archive can't be named, nobody can tell its backups.
    if (questo.empty()) return;
    // The backup just made is the newest whatever the clock says (one set
    // back makes the older ones look newer), and it is never removed.
    int tenuti = nuovo.empty() ? 0 : 1;
    // Every other one was there before it: one dated later than now was
    // made before the clock went back, and is older than those dated
    // before now.
    auto v = elenco_dei_backup(cartella);
    const long long adesso = static_cast<long long>(std::time(nullptr));
    std::stable_partition(v.begin(), v.end(),
                          [&](const backup_trovato& b) { return !b.letto || b.m.secondi <= adesso; });
    for (const auto& b : v) {
        if (b.nome == nuovo || !b.letto || !b.m.archivio_esatto || b.m.archivio != questo) continue;
        if (++tenuti > tieni) ::unlink((cartella + "/" + b.nome).c_str());
    }
}

esito backup_nella_cartella(int tieni) {
    const std::string cartella = cartella_dei_backup();
    if (const int e = prepara_cartella(cartella))
        return guasto_di(guasto::uscita, cartella + ": " + causa_in_scrittura(e));
    esito x = scrivi_backup({cartella, {}});
    if (x.riuscito() && tieni > 0) ruota(cartella, tieni, x.percorso.substr(x.percorso.rfind('/') + 1));
    return x;
}

std::string backup_automatico(bool ai_segnali) {
    const int tieni = settings::correnti().backup;
    if (tieni <= 0) return {};
    std::optional<segnali_trattenuti> trattenuti;
    if (ai_segnali) trattenuti.emplace();
    const esito x = backup_nella_cartella(tieni);
    if (!x.riuscito()) return "backup non riuscito: " + x.perche;
    return x.avviso;
}

} // namespace backup

#include "command/command_output.hpp"

#include "archive/archive_files.hpp"
#include "base/file_descriptor.hpp"
#include "base/interrupted_call.hpp"
#include "base/parent_folder.hpp"
#include "command/command_support.hpp"
#include "command/temporary_copy.hpp"
#include "settings/settings_file.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace command {
namespace {

// Follows the links at the end of `p` to the name they lead to, which
// need not exist yet (a link to a file still to be made).
int segui_collegamenti(std::string& p) {
    for (int salti = 0; salti < 40; ++salti) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        char b[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), b, sizeof b);
        if (n < 0) return errno;
        if (n == 0 || static_cast<std::size_t>(n) == sizeof b) return ENAMETOOLONG;
        std::string dove(b, static_cast<std::size_t>(n));
        if (dove[0] != '/') {
            const std::size_t barra = p.rfind('/');
            if (barra != std::string::npos) dove.insert(0, p, 0, barra + 1);
        }
        p = std::move(dove);
    }
    return ELOOP;
}

bool stesso(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The settings file the program reads, that the file `base` of `cartella`
// is (`vecchio`, when it exists) or would become.
bool file_delle_impostazioni(const std::string& cartella, const std::string& base, bool esiste,
                             const struct stat& vecchio) {
    const std::string imp = settings::percorso_predefinito();
    struct stat st, c, qui;
    if (esiste) return ::stat(imp.c_str(), &st) == 0 && stesso(st, vecchio);
    return base == base::nome_in_cartella(imp) && ::stat(base::cartella_di(imp).c_str(), &c) == 0 &&
           ::stat(cartella.c_str(), &qui) == 0 && stesso(c, qui);
}

int trova_file(const std::string& percorso, std::string& p, std::string& cartella, std::string& base, bool& esiste,
               struct stat& vecchio) {
    p = percorso;
    if (const int e = segui_collegamenti(p)) return e;
    cartella = base::cartella_di(p);
    base = base::nome_in_cartella(p);
    if (base.empty()) return EISDIR;
    struct stat c;
    if (::stat(cartella.c_str(), &c) != 0) return errno;
    if (!S_ISDIR(c.st_mode)) return ENOTDIR;
    if (::stat(p.c_str(), &vecchio) == 0) {
        if (!S_ISREG(vecchio.st_mode)) return S_ISDIR(vecchio.st_mode) ? EISDIR : ENODEV;
        esiste = true;
    } else if (errno != ENOENT) {
        return errno;
    }
    return 0;
}

} // namespace

errore uscita::trova(const std::string& nome, const parole_uscita& parole) {
    nome_ = nome;
    parole_ = &parole;
    if (nome == "-") {
        standard_ = diretta_ = true;
        return {};
    }
    const std::string percorso = percorso_utente(nome);
    struct stat st;
    int e = 0;
    const bool c_e = ::stat(percorso.c_str(), &st) == 0;
    if (!c_e && errno != ENOENT) {
        e = errno;
    } else if (c_e && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
        percorso_ = percorso;
        diretta_ = true;
    } else {
        e = trova_file(percorso, percorso_, cartella_, base_, esiste_, vecchio_);
    }
    if (e) {
        return {esito::errore_file, nome + ": " + (e == ENOENT ? std::string("la directory non esiste") : causa(e)) +
                                        "; " + std::string(parole.niente)};
    }
    if (diretta_) return {};
    const std::string prima = std::string(parole.comando) + ": " + nome + " è il file ";
    if (const std::string suo = archive::file_dell_archivio(cartella_, base_, esiste_, vecchio_.st_dev, vecchio_.st_ino);
        !suo.empty())
        return errore_di_uso(prima + suo + " dell'archivio: " + std::string(parole.rifiuto), parole.uso);
    if (file_delle_impostazioni(cartella_, base_, esiste_, vecchio_))
        return errore_di_uso(prima + "delle impostazioni: " + std::string(parole.rifiuto), parole.uso);
    return {};
}

errore uscita::fallita(int e) const {
    const parole_uscita& p = *parole_;
    // A file that is replaced stays as it was; what went into a pipe or a
    // device is gone.
    if (!diretta_)
        return {esito::errore_file, nome_ + ": " + (e == gia_detto ? std::string() : causa(e) + "; ") + std::string(p.niente)};
    if (e == gia_detto) return esito::errore_file;
    return {esito::errore_file,
            (standard_ ? std::string("standard output") : nome_) + ": " + causa(e) + ", " + std::string(p.incompleto)};
}

errore uscita::scrivi(const scrittura& cosa) {
    if (standard_) {
        if (const int e = cosa(STDOUT_FILENO)) return fallita(e);
        return {};
    }
    if (diretta_) {
        base::descrittore fd(base::ritenta([&] { return ::open(percorso_.c_str(), O_WRONLY | O_CLOEXEC); }));
        if (!fd.aperto()) return {esito::errore_file, nome_ + ": " + causa(errno) + "; " + std::string(parole_->niente)};
        int e = cosa(fd.fd());
        if (const int c = fd.chiudi(); !e) e = c;
        if (e) return fallita(e);
        return {};
    }
    // The old file is replaced, not written: one it would refuse to be
    // written is left alone all the same.
    int e = esiste_ && ::access(percorso_.c_str(), W_OK) != 0 ? errno : 0;
    copia_temporanea copia;
    if (!e) e = copia.apri(cartella_, base_ + ".quivo", 0666);
    if (e) return {esito::errore_file, nome_ + ": " + causa(e) + "; " + std::string(parole_->niente)};
    if (esiste_) copia.come(vecchio_);
    e = cosa(copia.fd());
    if (!e) e = copia.scarica();
    if (!e) e = copia.sostituisci(percorso_);
    if (e) return fallita(e);
    return {};
}

errore scrivi_uscita(const std::string& nome, const parole_uscita& parole, const scrittura& cosa) {
    uscita u;
    if (errore e = u.trova(nome, parole)) return e;
    return u.scrivi(cosa);
}

} // namespace command

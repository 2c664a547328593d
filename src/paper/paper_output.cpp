#include "paper/paper_output.hpp"

#include "archive/directory_sync.hpp"
#include "archive/safe_rewrite.hpp"
#include "command/command_support.hpp"
#include "exchange/export_output.hpp"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace paper {
namespace {

// More names than anyone takes in a minute (the printouts) or a day.
constexpr int volte = 1000;

int chiudi(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }

// The bytes on the disk: 0 or the errno.
int scrivi_e_scarica(int fd, const std::string& byte) {
    int e = archive::scrivi_tutto(fd, byte.data(), byte.size());
    if (!e && ::fsync(fd) != 0 && errno != EINVAL) e = errno;
    return e;
}

} // namespace

std::string nome_di_oggi(std::string_view prima) {
    const std::time_t t = std::time(nullptr);
    std::tm l{};
    localtime_r(&t, &l);
    char b[16];
    std::strftime(b, sizeof b, "%Y%m%d", &l);
    return std::string(prima) + "-" + b;
}

std::string nome_numerato(std::string_view base, int volta) {
    std::string nome(base);
    if (volta > 1) {
        nome += '-';
        nome += std::to_string(volta);
    }
    nome += ".pdf";
    return nome;
}

int scrivi_pdf_nuovo(const std::string& cartella, std::string_view base, const std::string& pdf, std::string& preso) {
    const auto percorso = [&](int volta) { return cartella + "/" + nome_numerato(base, volta); };
    // A file of no name, written whole, then linked under the first name
    // free: a link never replaces what has the name. It needs /proc.
    int fd = -1;
    if (::access("/proc/self/fd", X_OK) == 0) {
        do fd = ::open(cartella.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
    }
    if (fd >= 0) {
        int e = scrivi_e_scarica(fd, pdf);
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
        for (int volta = 1; !e; ++volta) {
            if (volta == volte) e = EEXIST;
            else if (::linkat(AT_FDCWD, proc, AT_FDCWD, percorso(volta).c_str(), AT_SYMLINK_FOLLOW) == 0) {
                preso = nome_numerato(base, volta);
                break;
            } else if (errno != EEXIST) e = errno;
        }
        const int e_chiusura = chiudi(fd);
        if (!e) archive::sincronizza_cartella(cartella);
        return e ? e : e_chiusura;
    }
    // Else (a FAT disk, no /proc) each name created only if nothing has
    // it, and written in place.
    for (int volta = 1; volta < volte; ++volta) {
        const std::string nome = percorso(volta);
        do fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return errno;
        int e = scrivi_e_scarica(fd, pdf);
        const int e_chiusura = chiudi(fd);
        if (!e) e = e_chiusura;
        // Half a PDF is no PDF: it goes.
        if (e) ::unlink(nome.c_str());
        else preso = nome_numerato(base, volta);
        return e;
    }
    return EEXIST;
}

command::errore scrivi_pdf_predefinito(std::string_view base, const std::string& pdf, std::string& uscita) {
    const int e = scrivi_pdf_nuovo(command::percorso_utente("."), base, pdf, uscita);
    if (e) {
        return {command::esito::errore_file, nome_numerato(base, 1) + ": " + command::causa(e) + "; nessun PDF è stato scritto"};
    }
    return {};
}

command::errore scrivi_pdf(const std::string& uscita, std::string_view comando, const std::string& pdf) {
    const std::string c(comando);
    if (uscita == "-") {
        if (const int e = archive::scrivi_tutto(STDOUT_FILENO, pdf.data(), pdf.size())) {
            return {command::esito::errore_file, "standard output: " + command::causa(e) + ", il PDF è incompleto"};
        }
        return {};
    }
    exchange::uscita_export destinazione;
    int e = destinazione.trova(command::percorso_utente(uscita));
    if (e) {
        return {command::esito::errore_file, uscita + ": " + (e == ENOENT ? std::string("la directory non esiste") : command::causa(e)) +
                            "; nessun PDF è stato scritto"};
    }
    if (const std::string suo = destinazione.file_dell_archivio(); !suo.empty()) {
        return {command::esito::uso, c + ": " + uscita + " è il file " + suo + " dell'archivio: il PDF non lo sovrascrive"};
    }
    e = destinazione.apri();
    if (!e) e = archive::scrivi_tutto(destinazione.fd(), pdf.data(), pdf.size());
    if (!e) e = destinazione.conferma();
    if (e) {
        return {command::esito::errore_file, uscita + ": " + command::causa(e) +
                            (destinazione.diretta() ? ", il PDF è incompleto" : "; nessun PDF è stato scritto")};
    }
    return {};
}

} // namespace paper

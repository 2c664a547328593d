#include "cli/init.hpp"

#include "archive/regular_file.hpp"
#include "archive/safe_rewrite.hpp"
#include "cli/archive_choice.hpp"
#include "command/command_support.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace cli {
namespace {

// The cause in the program's own words, as every other message gives it.
int errore(const std::string& cosa, int e) {
    command::messaggio(cosa + ": " + command::causa(e));
    return 1;
}

// Copies `da` to the new file `a`; never over a file that is already
// there. A failed copy leaves nothing behind.
int copia_nuovo(const std::string& da, const std::string& a) {
    const int in = archive::apri_file_normale(da);
    if (in < 0) return errore(da, -in);
    const int out = ::open(a.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return errore(a, e);
    }
    char buf[65536];
    int e = 0;
    for (;;) {
        const ssize_t letti = ::read(in, buf, sizeof buf);
        if (letti < 0 && errno == EINTR) continue;
        if (letti < 0) e = errno;
        if (letti <= 0) break;
        if ((e = archive::scrivi_tutto(out, buf, static_cast<std::size_t>(letti))) != 0) break;
    }
    if (e == 0 && ::fsync(out) != 0) e = errno;
    if (::close(out) != 0 && e == 0) e = errno;
    ::close(in);
    if (e != 0) {
        ::unlink(a.c_str());
        return errore(a, e);
    }
    return 0;
}

} // namespace

const char* const uso_init = "Uso: quivo init [DIRECTORY]\n"
                             "Crea un archivio in DIRECTORY (senza, nella directory di -C o in\n"
                             "$XDG_DATA_HOME/quivo) con la lista dei paesi di QUIVO; una directory\n"
                             "che ha già una lista dei paesi resta com'è.\n"
                             "  -h, --help  mostra questo aiuto\n"
                             "Codici di uscita:\n"
                             "  0  archivio creato\n"
                             "  1  la directory ha già una lista dei paesi, o non si è potuto creare\n"
                             "     l'archivio (memoria esaurita compresa)\n"
                             "  2  comando errato\n";

std::string lista_installata() {
    const std::string dati = cartella_dei_dati();
    return dati.empty() ? dati : dati + "/country.lst";
}

void rifiuta_la_cartella_dei_dati(const std::string& nome) {
    std::fprintf(stderr,
                 "quivo: %s è la directory dei dati di QUIVO, non un archivio: lì non scrivo nulla\n"
                 "Crea il tuo archivio con: quivo init [DIRECTORY]\n",
                 nome.c_str());
}

int crea_archivio(const std::string& cartella, const std::string& nome) {
    const std::string lista = lista_installata();
    if (lista.empty() || ::access(lista.c_str(), R_OK) != 0)
        return errore("la lista dei paesi di QUIVO (" + lista + ")", lista.empty() ? ENOENT : errno);
    if (e_la_cartella_dei_dati(cartella)) {
        rifiuta_la_cartella_dei_dati(nome);
        return 1;
    }
    if (ha_lista_dei_paesi(cartella)) {
        std::fprintf(stderr, "quivo init: %s ha già una lista dei paesi: non la tocco\n", nome.c_str());
        return 1;
    }
    // The directories made here go again if the copy fails: no empty
    // archive is left for the next start to trip over.
    std::vector<std::filesystem::path> nuove;
    std::error_code ec;
    for (auto p = std::filesystem::absolute(cartella, ec); !p.empty() && p != p.parent_path(); p = p.parent_path()) {
        if (std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found) break;
        nuove.push_back(p);
    }
    std::filesystem::create_directories(cartella, ec);
    int e = ec ? errore(cartella, ec.value()) : copia_nuovo(lista, cartella + "/country.lst");
    if (e != 0)
        for (const auto& p : nuove) std::filesystem::remove(p, ec);
    return e;
}

command::errore esegui_init(const command::parole& p) {
    std::string cartella = p.argomenti().empty() ? std::string() : p.argomenti().front();
    // With -C the directory has been entered already; messages name it as typed.
    std::string nome = cartella;
    if (cartella.empty()) {
        cartella = archivio_indicato().empty() ? cartella_predefinita() : ".";
        nome = archivio_indicato().empty() ? cartella : archivio_indicato();
    }

    if (crea_archivio(cartella, nome) != 0) return command::esito::non_riuscito;
    std::printf("Archivio creato in %s\n", nome.c_str());
    return std::fflush(stdout) == 0 ? command::esito::fatto : command::esito::non_riuscito;
}

} // namespace cli

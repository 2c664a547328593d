#include "paper/paper_output.hpp"

#include "archive/safe_rewrite.hpp"
#include "exchange/command_support.hpp"
#include "exchange/exchange_commands.hpp"
#include "exchange/export_output.hpp"

#include <cerrno>
#include <ctime>
#include <unistd.h>

namespace paper {

std::string nome_di_oggi(std::string_view prima) {
    const std::time_t t = std::time(nullptr);
    std::tm l{};
    localtime_r(&t, &l);
    char b[16];
    std::strftime(b, sizeof b, "%Y%m%d", &l);
    return std::string(prima) + "-" + b + ".pdf";
}

int scrivi_pdf(const std::string& uscita, std::string_view comando, const std::string& pdf) {
    const std::string c(comando);
    if (uscita == "-") {
        if (const int e = archive::scrivi_tutto(STDOUT_FILENO, pdf.data(), pdf.size())) {
            exchange::messaggio("standard output: " + exchange::causa(e) + ", il PDF è incompleto");
            return exchange::esito_errore_file;
        }
        return 0;
    }
    exchange::uscita_export destinazione;
    int e = destinazione.trova(exchange::percorso_utente(uscita));
    if (e) {
        exchange::messaggio(uscita + ": " + (e == ENOENT ? std::string("la directory non esiste") : exchange::causa(e)) +
                            "; nessun PDF è stato scritto");
        return exchange::esito_errore_file;
    }
    if (const std::string suo = destinazione.file_dell_archivio(); !suo.empty()) {
        exchange::messaggio(c + ": " + uscita + " è il file " + suo + " dell'archivio: il PDF non lo sovrascrive");
        return exchange::esito_uso;
    }
    e = destinazione.apri();
    if (!e) e = archive::scrivi_tutto(destinazione.fd(), pdf.data(), pdf.size());
    if (!e) e = destinazione.conferma();
    if (e) {
        exchange::messaggio(uscita + ": " + exchange::causa(e) +
                            (destinazione.diretta() ? ", il PDF è incompleto" : "; nessun PDF è stato scritto"));
        return exchange::esito_errore_file;
    }
    return 0;
}

} // namespace paper

#include "paper/paper_output.hpp"

#include "archive/safe_rewrite.hpp"
#include "command/command_output.hpp"
#include "command/command_support.hpp"
#include "command/temporary_copy.hpp"

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace paper {
namespace {

// More names than anyone takes in a minute (the printouts) or a day.
constexpr int volte = 1000;

} // namespace

std::string oggi(const char* formato) {
    const std::time_t t = std::time(nullptr);
    std::tm l{};
    localtime_r(&t, &l);
    char b[64];
    return std::strftime(b, sizeof b, formato, &l) ? b : "";
}

std::string nome_di_oggi(std::string_view prima) { return std::string(prima) + "-" + oggi("%Y%m%d"); }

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
    // A copy written whole, then named the first name free: it never
    // replaces what has the name, not even a file of a run at the same
    // moment.
    command::copia_temporanea copia;
    int e = copia.apri(cartella, nome_numerato(base, 1), 0666);
    if (!e) e = archive::scrivi_tutto(copia.fd(), pdf.data(), pdf.size());
    if (!e) e = copia.scarica();
    for (int volta = 1; volta < volte && !e; ++volta) {
        e = copia.prendi_se_libero(cartella + "/" + nome_numerato(base, volta));
        if (!e) {
            preso = nome_numerato(base, volta);
            return 0;
        }
        if (e == EEXIST) e = 0;
    }
    return e ? e : EEXIST;
}

command::errore scrivi_pdf_predefinito(std::string_view base, const std::string& pdf, std::string& uscita) {
    const int e = scrivi_pdf_nuovo(command::percorso_utente("."), base, pdf, uscita);
    if (e) {
        return {command::esito::errore_file, nome_numerato(base, 1) + ": " + command::causa(e) + "; nessun PDF è stato scritto"};
    }
    return {};
}

command::errore scrivi_pdf(const std::string& uscita, std::string_view comando, const std::string& pdf) {
    const command::parole_uscita parole = {comando, "nessun PDF è stato scritto", "il PDF è incompleto",
                                           "il PDF non lo sovrascrive"};
    return command::scrivi_uscita(uscita, parole, [&](int fd) { return archive::scrivi_tutto(fd, pdf.data(), pdf.size()); });
}

} // namespace paper

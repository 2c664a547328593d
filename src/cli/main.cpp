#include "browser/start_up.hpp"
#include "cli/command_line.hpp"
#include "platform/terminal.hpp"

namespace {

// The logbook on the terminal: taken over only once the command line has
// asked for the interactive program.
int logbook(std::string_view se_manca_la_lista, std::string_view archivio_creato) {
    platform::backend_terminale terminale;
    platform::usa_backend(&terminale);
    const int codice = browser::avvio(se_manca_la_lista, archivio_creato);
    platform::termina(codice);
}

} // namespace

int main(int argc, char** argv) {
    return cli::principale(argc, argv, logbook);
}

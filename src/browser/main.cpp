#include "browser/start_up.hpp"
#include "platform/terminal.hpp"

int main() {
    terminale::backend_terminale terminale;
    conio::usa_backend(&terminale);
    const int codice = browser::avvio();
    conio::termina(codice);
}

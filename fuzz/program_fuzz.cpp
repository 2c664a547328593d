// The whole program on any archive and any keys: start-up, the country
// list, and every command the keys reach, reading and writing the files.
#include "fuzz_support.hpp"

#include "archive/country_list.hpp"
#include "browser/start_up.hpp"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    fuzz::cartella_di_lavoro();
    const auto p = fuzz::parti(dati, n, 4);
    fuzz::scrivi("country.lst", p[0].empty() ? std::string_view("Italia\r\nFrancia\r\n#FINE") : p[0]);
    for (int i = 1; i <= 2; ++i) {
        const std::string nome = archive::nome_del_file(i);
        if (p[i].empty()) ::unlink(nome.c_str());
        else fuzz::scrivi(nome.c_str(), p[i]);
    }
    for (const char* f : {"lpt1.prn", "3.cnt", "testo.qvo"}) ::unlink(f);
    fuzz::console_di_prova c(p[3]);
    try {
        browser::avvio();
    } catch (const fuzz::fine&) {
    }
    for (const char* t : {"$$$$$$$$.tmp", "########.tmp", "qso.tmp", "country.tmp"})
        FUZZ_VERO(!fuzz::esiste(t));
    return 0;
}

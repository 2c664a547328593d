// The country list rewrite on any country.lst: a rename or an append
// either changes exactly that name (every other one kept, in order) or
// fails and leaves the file byte for byte as it was.
#include "fuzz_support.hpp"

#include "archive/token_reader.hpp"
#include "countries/country_maintenance.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    fuzz::cartella_di_lavoro();
    if (n < 2) return 0;
    const int g = dati[0] & 1;
    const int j = dati[1] % 16;
    const std::string_view vecchio(reinterpret_cast<const char*>(dati + 2), n - 2);
    fuzz::scrivi("country.lst", vecchio);
    const auto prima = fuzz::token_di("country.lst");
    const std::string nome = "Nuovo_paese";
    const int e = countries::registra_new_country(j, nome, g);
    FUZZ_VERO(!fuzz::esiste("country.tmp"));
    if (e != 0) {
        FUZZ_VERO(fuzz::leggi("country.lst") == vecchio);
        return 0;
    }
    auto attesi = prima;
    const auto k = static_cast<std::size_t>(j);
    if (g == 0) {
        FUZZ_VERO(k >= 1 && k <= attesi.size());
        attesi[k - 1] = nome;
    } else {
        FUZZ_VERO(k >= 1 && k - 1 <= attesi.size());
        attesi.resize(k - 1);
        attesi.push_back(nome);
    }
    FUZZ_VERO(fuzz::token_di("country.lst") == attesi);
    return 0;
}

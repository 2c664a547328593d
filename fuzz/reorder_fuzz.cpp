// The re-ordering loader and sort on any <n>.cnt: the new file holds the
// same records, earliest first, equal keys in their old order, and no
// temporary file is left.
#include "fuzz_support.hpp"

#include "archive/token_reader.hpp"
#include "qso/reorder.hpp"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    fuzz::cartella_di_lavoro();
    const std::string_view vecchio(reinterpret_cast<const char*>(dati), n);
    fuzz::scrivi("1.cnt", vecchio);
    const auto prima = fuzz::token_di("1.cnt");
    FUZZ_VERO(qso::ordina_file_qso("1.cnt") == 0);
    FUZZ_VERO(!fuzz::esiste("qso.tmp"));
    if (prima.size() < 2) {
        FUZZ_VERO(fuzz::leggi("1.cnt") == vecchio); // left untouched
        return 0;
    }
    auto attesi = prima;
    std::stable_sort(attesi.begin(), attesi.end(), [](const std::string& a, const std::string& b) {
        return archive::chiave_di(a) < archive::chiave_di(b);
    });
    FUZZ_VERO(fuzz::token_di("1.cnt") == attesi);
    return 0;
}

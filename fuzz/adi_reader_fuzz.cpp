// The ADI reader on any bytes: it ends, every value it hands over is a
// piece of the input, and the import makes of each record either nothing
// or a record that goes out and comes back unchanged.
#include "exchange_fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    fuzz::cartella_di_lavoro();
    const std::string testo(reinterpret_cast<const char*>(dati), n);
    std::size_t record = 0;
    scambio::leggi_adi(testo, [&](const scambio::record_adif& r) {
        FUZZ_VERO(++record <= n / 5 + 1);
        for (std::size_t i = 0; i < r.quanti; ++i) {
            FUZZ_VERO(!r.campi[i].nome.empty());
            FUZZ_VERO(r.campi[i].valore.empty() || testo.find(r.campi[i].valore) != std::string::npos);
        }
        fuzz::controlla_record(r, scambio::formato_export::adi);
    });
    return 0;
}

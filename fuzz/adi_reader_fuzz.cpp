// The ADI reader on any bytes: it ends, every value it hands over is a
// piece of the input, the input read through small buffers and from a
// source that hands out a few bytes at a time gives what it gives in one
// buffer, and the import makes of each record either nothing or a record
// that goes out and comes back unchanged.
#include "exchange_fuzz_check.hpp"

#include "support/trickled_text.hpp"

#include <string>
#include <vector>

namespace {

// Each record as the text of its fields, for comparing two readings.
struct testi_dei_record final : exchange::record_in_costruzione {
    std::vector<std::string> record;
    std::string attuale;
    void campo(std::string_view nome, std::string_view valore) override {
        attuale.append(nome).append("=").append(valore).append("\n");
    }
    void fine(bool in_caratteri) override {
        record.push_back(attuale + (in_caratteri ? "c" : "b"));
        attuale.clear();
    }
    void scarta() override { attuale.clear(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    fuzz::cartella_di_lavoro();
    const std::string testo(reinterpret_cast<const char*>(dati), n);
    std::size_t record = 0;
    fuzz::raccolta r;
    r.ogni_campo = [&](std::string_view nome, std::string_view valore) {
        FUZZ_VERO(!nome.empty());
        FUZZ_VERO(valore.empty() || testo.find(valore) != std::string::npos);
    };
    r.ogni_record = [&](const exchange::campi_qso& c) {
        FUZZ_VERO(++record <= n / 5 + 1);
        fuzz::controlla_record(c, exchange::formato_export::adi);
    };
    const exchange::esito_lettura intera = exchange::leggi_adif(testo, r);

    // Through buffers of a few bytes, from reads of a few bytes: the same
    // records, the same fault.
    testi_dei_record tutti;
    FUZZ_VERO(exchange::leggi_adif(testo, tutti).errore == intera.errore);
    for (const std::size_t misura : {std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
        testi_dei_record a_pezzi;
        prova::a_sorsi s(testo, 1 + n % 5);
        FUZZ_VERO(exchange::leggi_adif(s, a_pezzi, misura).errore == intera.errore);
        FUZZ_VERO(a_pezzi.record == tutti.record);
    }
    return 0;
}

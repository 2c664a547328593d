// The ADI reader on any bytes: it ends, every value it hands over is a
// piece of the input, the input read in pieces from its <EOR>s (in the
// text, or each in a buffer of its own) gives what it gives whole, and the
// import makes of each record either nothing or a record that goes out
// and comes back unchanged.
#include "exchange_fuzz_check.hpp"

#include <algorithm>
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
    const exchange::esito_lettura intera = exchange::leggi_adi(testo, r);

    // In two pieces, the second from where the first stopped, cut at up
    // to eight "<EOR>" spread over the text: the same records, the same
    // fault.
    testi_dei_record tutti;
    const exchange::lettura_pezzo_adi tutto = exchange::leggi_pezzo_adi(testo, 0, n, tutti);
    if (!tutto.errore.empty()) FUZZ_VERO(intera.errore == tutto.errore);
    std::vector<std::size_t> tagli;
    for (std::size_t i = 0; i + 5 <= n; ++i)
        if (exchange::uguale_a(std::string_view(testo).substr(i, 5), "<EOR>")) tagli.push_back(i + 5);
    for (std::size_t k = 0; k < 8 && k < tagli.size(); ++k) {
        const std::size_t taglio = tagli[tagli.size() * k / std::min<std::size_t>(8, tagli.size())];
        testi_dei_record prima, dopo, parte, resto;
        const exchange::lettura_pezzo_adi p = exchange::leggi_pezzo_adi(testo, 0, taglio, prima);
        // The text up to the cut alone, as a part of it: read as far, or
        // left unread.
        const std::string_view fino_al_taglio = std::string_view(testo).substr(0, taglio);
        const exchange::lettura_pezzo_adi pp = exchange::leggi_pezzo_adi(fino_al_taglio, 0, taglio, parte, 0, true);
        if (!pp.incompleto) {
            FUZZ_VERO(pp.errore == p.errore);
            if (pp.errore.empty()) FUZZ_VERO(p.fine == taglio && pp.fine == taglio && parte.record == prima.record);
        }
        if (!p.errore.empty()) {
            FUZZ_VERO(p.errore == tutto.errore);
            continue;
        }
        FUZZ_VERO(p.fine >= taglio);
        const exchange::lettura_pezzo_adi d = exchange::leggi_pezzo_adi(testo, p.fine, n, dopo);
        // The rest as a text of its own, from its place in the file.
        const exchange::lettura_pezzo_adi dr =
            exchange::leggi_pezzo_adi(std::string_view(testo).substr(p.fine), 0, n - p.fine, resto, p.fine);
        FUZZ_VERO(dr.errore == d.errore && resto.record == dopo.record);
        FUZZ_VERO(d.errore == tutto.errore);
        if (!d.errore.empty()) continue;
        prima.record.insert(prima.record.end(), dopo.record.begin(), dopo.record.end());
        FUZZ_VERO(prima.record == tutti.record);
    }
    return 0;
}

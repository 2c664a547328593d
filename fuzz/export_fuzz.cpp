// The export on any three country files, in each form: every token is
// either exported or reported, and the ADIF readers find in the log each
// QSO exported, in order, with its date, time and frequency.
#include "exchange_fuzz_check.hpp"

#include "exchange/adif_reader.hpp"
#include "exchange/archive_export.hpp"
#include "exchange/log_writer.hpp"

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct esito {
    std::string log;
    std::vector<std::string> avvisi;
    exchange::conti_export conti;
};

esito esporta(exchange::formato_export forma) {
    static const std::vector<std::string> nomi = {"Italia", "Citt\x85_<&>", "Stati_\"Uniti\",_d'America"};
    esito e;
    const int fd = ::open("log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    FUZZ_VERO(fd >= 0);
    exchange::scrittore_log w(fd, forma, "PKT");
    w.inizio("20240101 000000");
    e.conti = exchange::esporta_paesi(w, nomi, 1, 3, [&](const std::string& a) { e.avvisi.push_back(a); });
    w.fine();
    ::close(fd);
    FUZZ_VERO(w.errore() == 0);
    e.log = fuzz::leggi("log");
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    // Room for a few blocks of the log; longer inputs only slow the search.
    if (n > 256 * 1024) return 0;
    fuzz::cartella_di_lavoro();
    const auto p = fuzz::parti(dati, n, 3);
    fuzz::scrivi_tre_file_qso(p[0], p[1], p[2]);
    std::vector<std::string> token;
    for (const char* f : {"1.cnt", "2.cnt", "3.cnt"})
        for (std::string& t : fuzz::token_di(f)) token.push_back(std::move(t));

    for (const auto forma : {exchange::formato_export::adi, exchange::formato_export::adx, exchange::formato_export::csv}) {
        const esito solo = esporta(forma);
        FUZZ_VERO(solo.conti.esportati + solo.conti.scartati == static_cast<long>(token.size()));
        FUZZ_VERO(solo.avvisi.size() == static_cast<std::size_t>(solo.conti.scartati));
        if (forma == exchange::formato_export::csv) continue;

        // The QSOs that go out, in their order: date, time and frequency.
        std::vector<std::string> attesi;
        for (const std::string& t : token) {
            archive::qso_letto q;
            if (!archive::leggi_record(t, q) || !exchange::data_per_adif(q)) continue;
            attesi.push_back(std::string(q.data_adif_anno) + std::string(q.data_adif_mese) +
                             std::string(q.data_adif_giorno) + " " + std::string(q.ore) + std::string(q.minuti) +
                             " " + std::string(q.khz.substr(0, 2)) + "." + std::string(q.khz.substr(2)));
        }
        FUZZ_VERO(static_cast<long>(attesi.size()) == solo.conti.esportati);
        std::size_t letti = 0;
        using c = exchange::campi_qso;
        fuzz::raccolta r;
        r.ogni_record = [&](const c& q) {
            FUZZ_VERO(q.visti[c::f_qso_date] && q.visti[c::f_time_on] && q.visti[c::f_freq] && letti < attesi.size());
            FUZZ_VERO(std::string(q[c::f_qso_date]) + " " + std::string(q[c::f_time_on]) + " " +
                          std::string(q[c::f_freq]) ==
                      attesi[letti]);
            ++letti;
        };
        const auto e = exchange::leggi_adif(solo.log, r);
        FUZZ_VERO(e.buono());
        FUZZ_VERO(letti == attesi.size());
    }
    return 0;
}

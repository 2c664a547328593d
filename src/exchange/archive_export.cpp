#include "exchange/archive_export.hpp"

#include "archive/country_list.hpp"
#include "archive/record_reading.hpp"
#include "archive/token_reader.hpp"
#include "command/command_support.hpp"
#include "exchange/qso_mapping.hpp"

#include <cerrno>

namespace exchange {

conti_export esporta_paesi(scrittore_log& w, const std::vector<std::string>& nomi, int primo, int ultimo,
                           const std::function<void(const std::string&)>& avviso) {
    conti_export c;
    const bool date_adif = w.formato() != formato_export::csv, ora_locale = w.ora_locale();
    // ADI takes the texts from the record itself.
    const auto leggi = w.formato() == formato_export::adi ? archive::controlla_record : archive::leggi_record;
    archive::qso_letto q;
    std::string perche;
    for (int n = primo; n <= ultimo; ++n) {
        const std::string file = archive::nome_del_file(n);
        const std::string_view nome = nomi[static_cast<std::size_t>(n - 1)];
        archive::lettore_token f(file);
        std::string_view t;
        long riga = 0, esportati = 0;
        while (f.prossimo(t)) {
            ++riga;
            // ADIF's date is the UTC one. No reason is made for a QSO
            // that has its date, which most have.
            perche.clear();
            if (!leggi(t, q)) perche = "non è un QSO valido";
            else if (const bool utc = !ora_locale || archive::in_utc(q); !utc || !ha_data(q, date_adif))
                perche = perche_senza_data(q, date_adif, ora_locale, utc);
            if (perche.empty()) {
                if (!w.qso(q, n, nome)) ++c.senza_nominativo;
                if (q.ora_ripetuta) ++c.ore_ripetute;
                ++esportati;
                continue;
            }
            ++c.scartati;
            avviso(file + ", record " + std::to_string(riga) + ": " + perche + ", non esportato");
        }
        c.esportati += esportati;
        if (esportati > 0) ++c.paesi;
        // A missing file is a country without QSOs.
        if (f.errore() && f.errore() != ENOENT) {
            c.errore_lettura = f.errore();
            avviso(file + ": " + command::causa(f.errore()));
        }
    }
    return c;
}

} // namespace exchange

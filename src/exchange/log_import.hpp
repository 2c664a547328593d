// The import itself: the records of each file judged against the
// archive, then appended to each country's file through one safe rewrite
// per file, and the report.
#pragma once

#include "exchange/qso_mapping.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace scambio {

class importazione {
public:
    // `nomi` the names of country.lst; `riserva` the country of a QSO that
    // names none of the list (0: such a QSO is refused).
    importazione(const std::vector<std::string>& nomi, int riserva);

    // Reads one file's text; the reason when it is not ADIF, else empty.
    std::string leggi(const std::string& nome_file, std::string_view testo);
    // Drops the duplicates and (unless `prova`) writes every country that
    // gets QSOs; false when a file could not be read or written (the
    // others are done, and a second run completes the rest).
    bool scrivi(bool prova);
    // The report: refused records on standard error, the counts on
    // standard output.
    void rapporto(bool prova) const;

    long rifiutati() const { return rifiutati_; }

private:
    struct paese_import {
        std::string nuovi; // the records taken, one after the other, in the order of the files
        long importati = 0;
        bool scritto = false;
    };
    const std::vector<std::string>& nomi_;
    paesi_import paesi_;
    std::vector<paese_import> per_paese_;
    std::vector<std::string> file_letti_; // "name: n record"
    long letti_ = 0, fuori_banda_ = 0, rifiutati_ = 0, doppi_ = 0;
    long tagliati_ = 0, adattati_ = 0, ssb_in_usb_ = 0;
};

} // namespace scambio

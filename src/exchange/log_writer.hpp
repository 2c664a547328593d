// The export's three forms: ADI, ADX and CSV, written QSO by QSO into a
// buffer that goes out in large blocks.
#pragma once

#include "exchange/qso_mapping.hpp"

#include <string>
#include <string_view>

namespace scambio {

enum class formato_export { adi, adx, csv };

class scrittore_log {
public:
    // `fd` the output; `digitale` the ADIF mode of DIG QSOs.
    scrittore_log(int fd, formato_export formato, std::string_view digitale);

    // The header; `adesso` is "YYYYMMDD HHMMSS" in UTC.
    void inizio(std::string_view adesso);
    void qso(const qso_letto& q, int numero_paese, std::string_view nome_paese);
    void fine();
    // 0, or the errno of the first write that failed.
    int errore() const { return errore_; }

private:
    void campo(std::string_view nome, std::string_view valore);
    void campo_numero(std::string_view nome, int n);
    void testo(std::string_view nome, std::string_view cp437);
    void csv(std::string_view valore, bool ultimo = false);
    void scarica();

    int fd_;
    formato_export formato_;
    std::string digitale_;
    std::string buf_;
    std::string appoggio_;
    int errore_ = 0;
};

} // namespace scambio

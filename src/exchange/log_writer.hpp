// The export's three forms: ADI, ADX and CSV, written QSO by QSO into a
// buffer that goes out in large blocks.
#pragma once

#include "exchange/qso_mapping.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace scambio {

enum class formato_export { adi, adx, csv };

// Fields written the same in many records: the text, and its first N
// bytes for a copy of fixed length.
template <std::size_t N>
struct pezzo_adi {
    std::size_t n = 0; // the text's length, beside its bytes
    char fisso[N];
    std::string testo;
};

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
    enum class testo_come { ascii, utf8 };
    void metti(std::string_view s);
    void metti(char c) { buf_[n_++] = c; }
    void metti_numero(long n);
    // Text as the format wants it: escaped in XML, quoted in CSV.
    void metti_testo(std::string_view byte, testo_come come);
    void elemento(std::string_view nome, std::string_view suffisso, std::string_view valore, testo_come come);
    void campo(std::string_view nome, std::string_view valore);
    void campo_numero(std::string_view nome, int n);
    void testo(std::string_view nome, std::string_view cp437);
    void csv(std::string_view valore, testo_come come); // after a comma
    void scarica();

    int fd_;
    formato_export formato_;
    std::string digitale_;
    std::unique_ptr<char[]> buf_;
    std::size_t n_ = 0;
    int errore_ = 0;
    pezzo_adi<128> coda_; // ADI: the country's fields, for the records that follow
    int paese_della_coda_ = 0;
    // ADI: the fields of each stored mode (by its digit) and of each QSL
    // state, written once here.
    pezzo_adi<32> qsl_adi_[3];
    pezzo_adi<48> modi_adi_[6];
};

} // namespace scambio

// The export's three forms: ADI, ADX and CSV. Each QSO's text is appended
// to the writer's buffer, which goes to the output in large blocks.
#pragma once

#include "exchange/qso_mapping.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace exchange {

enum class formato_export { adi, adx, csv };

// Text being made. Every append checks its room first and makes more when
// it is short, so nothing is ever written past the end; all of it inline,
// since a log is made of a few bytes at a time.
class testo_log {
public:
    testo_log() = default;
    testo_log(const testo_log&) = delete;
    testo_log& operator=(const testo_log&) = delete;

    void metti(std::string_view s) {
        if (s.size() > static_cast<std::size_t>(limite_ - fine_)) cresci(s.size());
        fine_ = std::copy(s.begin(), s.end(), fine_);
    }
    void metti(char c) {
        if (fine_ == limite_) cresci(1);
        *fine_++ = c;
    }
    // Each byte of `s` as `come` turns it, one byte for one.
    template <typename F> void metti_ciascuno(std::string_view s, F come) {
        if (s.size() > static_cast<std::size_t>(limite_ - fine_)) cresci(s.size());
        fine_ = std::transform(s.begin(), s.end(), fine_, come);
    }
    // Room for `n` more bytes, written straight from the pointer returned;
    // fino_a() then marks the end of what was written.
    char* posto(std::size_t n) {
        if (n > static_cast<std::size_t>(limite_ - fine_)) cresci(n);
        return fine_;
    }
    void fino_a(char* fine) { fine_ = fine; }
    std::string_view vista() const { return {dati_.get(), size()}; }
    std::size_t size() const { return static_cast<std::size_t>(fine_ - dati_.get()); }
    void svuota() { fine_ = dati_.get(); }

private:
    void cresci(std::size_t almeno);

    std::unique_ptr<char[]> dati_;
    char* fine_ = nullptr;
    char* limite_ = nullptr;
};

// The header, each QSO and the end of a log, as text in one form.
class forma_log {
public:
    // `digitale` the ADIF mode of DIG QSOs; `ora_locale` when the archive's
    // times are the station's local time (they go out in UTC, after
    // in_utc()).
    forma_log(formato_export formato, std::string_view digitale, bool ora_locale = false);

    formato_export formato() const { return formato_; }
    bool ora_locale() const { return ora_locale_; }
    // `adesso` is "YYYYMMDD HHMMSS" in UTC.
    void inizio(testo_log& fuori, std::string_view adesso) const;
    // False when the QSO went out without a call sign (its Qrz empty, as
    // the form allows): ADIF's CALL is missing then.
    bool qso(testo_log& fuori, const archive::qso_letto& q, int numero_paese, std::string_view nome_paese);
    void fine(testo_log& fuori) const;

private:
    // ADI, the form most exports take: the record's text in one pass.
    bool qso_adi(testo_log& f, const archive::qso_letto& q) const;
    enum class testo_come { ascii, utf8 };
    // Text as the form wants it: folded to ASCII or in UTF-8, escaped in
    // XML, quotes doubled in CSV.
    void metti_testo(testo_log& f, std::string_view cp437, testo_come come) const;
    void campo(testo_log& f, std::string_view nome, std::string_view valore) const;
    void elemento(testo_log& f, std::string_view nome, std::string_view suffisso, std::string_view cp437,
                  testo_come come) const;
    void testo(testo_log& f, std::string_view nome, std::string_view cp437) const;
    bool nominativo(testo_log& f, std::string_view cp437) const; // false for none
    void csv(testo_log& f, std::string_view cp437) const; // after a comma
    void segna_paese(int numero_paese, std::string_view nome_paese);

    formato_export formato_;
    bool ora_locale_;
    std::string digitale_;
    // What many records have the same, made once: the fields of each
    // stored mode (by its digit) and of each QSL state (Ok, Sn, --), and
    // the country's text (ADI, ADX: the record's end; CSV: its start).
    std::string modi_[6];
    std::string qsl_[3];
    std::string del_paese_;
    // The same for ADI in places of a fixed size, copied whole (a copy of
    // a size the compiler knows is a few moves, not a call); a longer one
    // is copied as it is.
    template <std::size_t misura> struct breve {
        std::array<char, misura> byte{};
        std::size_t n = 0;
    };
    breve<64> modi_adi_[6], qsl_adi_[3];
    breve<192> del_paese_adi_;
    int paese_ = 0; // the country del_paese_ is of; none yet (they count from 1)
};

class scrittore_log {
public:
    // `fd` the output.
    scrittore_log(int fd, formato_export formato, std::string_view digitale, bool ora_locale = false);
    scrittore_log(const scrittore_log&) = delete;
    scrittore_log& operator=(const scrittore_log&) = delete;

    formato_export formato() const { return forma_.formato(); }
    bool ora_locale() const { return forma_.ora_locale(); }
    void inizio(std::string_view adesso);
    // False when it went out without a call sign, as forma_log::qso().
    bool qso(const archive::qso_letto& q, int numero_paese, std::string_view nome_paese);
    void fine();
    // 0, or the errno of the first write that failed (nothing is written
    // after it).
    int errore() const { return errore_; }

private:
    void scrivi(std::string_view t);
    void scarica();

    int fd_;
    forma_log forma_;
    testo_log buf_;
    int errore_ = 0;
};

} // namespace exchange

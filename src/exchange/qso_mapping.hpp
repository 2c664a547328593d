// The QSO record to and from the fields of ADIF: the one place that knows
// which field carries what, and how a record read (archive::qso_letto)
// goes out in ADIF.
#pragma once

#include "archive/qso_record.hpp"
#include "archive/qso_rules.hpp"
#include "archive/record_reading.hpp"
#include "exchange/exchange_text.hpp"

#include <string>
#include <string_view>
#include <utility>

namespace exchange {

// The application fields of our own, so that a file read back gives what
// ADIF has no field for: the country's number, the DIG mode, a call sign
// that is not ASCII (ADX only), a call sign as stored when CALL (capitals,
// no blanks) is not that, and the stored date and time of a local time
// that the clocks jumped over, whose UTC reads back as another time.
inline constexpr std::string_view campo_numero_paese = "APP_QUIVO_COUNTRY_NUMBER";
inline constexpr std::string_view campo_modo = "APP_QUIVO_MODE";
inline constexpr std::string_view campo_call_intl = "APP_QUIVO_CALL_INTL";
inline constexpr std::string_view campo_call = "APP_QUIVO_CALL";
inline constexpr std::string_view campo_data_locale = "APP_QUIVO_LOCAL_DATE";
inline constexpr std::string_view campo_ora_locale = "APP_QUIVO_LOCAL_TIME";

// The years of the form's date field: from 1900 (archive::data_valida),
// four digits.
inline bool anno_del_modulo(int anno) { return anno >= 1900 && anno <= 9999; }

// A date of ADIF, which begins in 1930: what an export can write, and so
// all that an import takes.
inline bool data_adif(int giorno, int mese, int anno) {
    return anno >= 1930 && anno <= 9999 && archive::data_gregoriana(giorno, mese, anno);
}

// ADIF's dates begin in 1930 and know the Gregorian leap years only: a
// QSO of 29/02/1900 (the form takes it) or of 1925 has no ADIF date.
inline bool data_per_adif(const archive::qso_letto& q) { return data_adif(q.quando.giorno, q.quando.mese, q.quando.anno); }

// Whether a QSO read goes out with its date: in ADIF (`adif`) one of
// ADIF's, in CSV one the form takes. With the station's clock on local
// time, after in_utc(): a local time may turn into a year past 9999 (or
// before 1900), which has none.
inline bool ha_data(const archive::qso_letto& q, bool adif) {
    return anno_del_modulo(q.quando.anno) && (!adif || data_per_adif(q));
}
// Why it does not, or empty when it does. With `ora_locale` the date is
// the UTC one, which in_utc() made; `in_utc` is its answer (false: the
// stored date is no day of the calendar, and has no UTC).
std::string perche_senza_data(const archive::qso_letto& q, bool adif, bool ora_locale, bool in_utc);

// ADIF's MODE and SUBMODE of a stored mode (the DIG one is `digitale`).
struct modo_adif_di {
    std::string_view modo, sottomodo;
};
modo_adif_di modo_per_adif(std::string_view modo, std::string_view digitale);
// QSL_SENT and QSL_RCVD.
std::pair<char, char> qsl_per_adif(std::string_view qsl);

// ADIF's CALL of a stored call sign (as qso_letto has it): the station
// as archive::chiave_nominativo names it (capitals, no blank or '_'),
// folded to ASCII, written into `fuori`; `come_registrato` when that is
// the stored text byte for byte.
using nominativo_adif = char[archive::nominativo.larghezza];
inline std::string_view nominativo_per_adif(std::string_view cp437, nominativo_adif& fuori, bool& come_registrato) {
    // In one pass, with no branch on what a character is: '_' and a blank
    // fold to a blank, as does a sign without a look-alike that has none,
    // and a blank is not kept (each character is written where the next
    // goes); an accented letter folds to its plain one.
    const std::string_view testo = cp437.substr(0, sizeof fuori);
    // Most call signs are ADIF's CALL already: a look at each character,
    // and a copy.
    const auto& invariati = byte_di_call_invariati();
    bool come_e = true;
    for (const char c : testo) come_e &= invariati[static_cast<unsigned char>(c)];
    if (come_e) {
        std::copy(testo.begin(), testo.end(), fuori);
        come_registrato = true;
        return {fuori, testo.size()};
    }
    const auto& ascii = ascii_dei_byte();
    std::size_t k = 0;
    bool uguale = true;
    for (const char c : testo) {
        const char a = ascii[static_cast<unsigned char>(c)];
        const bool tieni = a != ' ';
        const char m = maiuscola(a);
        fuori[k] = m;
        uguale &= tieni & (m == c);
        k += tieni;
    }
    come_registrato = uguale;
    return {fuori, k};
}

} // namespace exchange

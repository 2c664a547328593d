// The QSO record to and from the fields of ADIF: the one place that knows
// which field carries what.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scambio {

// The application fields of our own, so that a file read back gives what
// ADIF has no field for: the country's number, the DIG mode, a call sign
// that is not ASCII (ADX only).
inline constexpr std::string_view campo_numero_paese = "APP_QUIVO_COUNTRY_NUMBER";
inline constexpr std::string_view campo_modo = "APP_QUIVO_MODE";
inline constexpr std::string_view campo_call_intl = "APP_QUIVO_CALL_INTL";

// A record of <n>.cnt cut into what ADIF wants.
struct qso_letto {
    std::string_view data_adif_giorno, data_adif_mese, data_adif_anno; // dd, mm, yyyy
    std::string_view ore, minuti;
    std::string_view khz;  // five digits
    std::string_view modo; // USB, LSB, AM_, FM_, CW_, DIG
    int cifra_modo = 0;    // the mode's digit (qso::codice_modo)
    std::string_view nominativo, nome, qth; // as typed: '_' for blanks, no fillers at the end
    std::string_view qsl;  // Ok, Sn, --
    // Each of the three texts begins a field of the record (16 bytes may
    // be read from its start); here for each, whether it is printable
    // ASCII ('_' for a blank).
    bool semplici[3] = {};
};
// False for a token that is not a QSO the program could have written.
bool leggi_record(std::string_view record, qso_letto& q);

// ADIF's dates begin in 1930 and know the Gregorian leap years only: a
// QSO of 29/02/1900 (the form takes it) or of 1925 has no ADIF date.
bool data_per_adif(const qso_letto& q);

// A date the form takes that was a day of the calendar (the form's leap
// years include 1900 and 2100), and one of ADIF, which begins in 1930:
// what an export can write and an import takes.
bool data_gregoriana(int giorno, int mese, int anno);
bool data_adif(int giorno, int mese, int anno);

// ADIF's MODE and SUBMODE of a stored mode (the DIG one is `digitale`).
struct modo_adif_di {
    std::string_view modo, sottomodo;
};
modo_adif_di modo_per_adif(std::string_view modo, std::string_view digitale);
// QSL_SENT and QSL_RCVD.
std::pair<char, char> qsl_per_adif(std::string_view qsl);

} // namespace scambio

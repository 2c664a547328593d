// A record of <n>.cnt read for the export: checked as the form checks a
// QSO, and cut into the pieces ADIF and CSV write.
#pragma once

#include "archive/qso_record.hpp"
#include "exchange/exchange_text.hpp"
#include "exchange/qso_mapping.hpp"
#include "exchange/station_clock.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace exchange {

// The pieces, as views into the record (or, once in_utc() has turned its
// date and time, into the QSO's own copy of them: a qso_letto is not
// copied).
struct qso_letto {
    qso_letto() = default;
    qso_letto(const qso_letto&) = delete;
    qso_letto& operator=(const qso_letto&) = delete;

    std::string_view data_adif_giorno, data_adif_mese, data_adif_anno; // dd, mm, yyyy
    std::string_view ore, minuti;
    std::string_view secondi; // two digits, when the time is not a whole minute; else empty
    momento quando;           // the same date and time as numbers
    std::string_view khz;  // five digits
    std::string_view modo; // USB, LSB, AM_, FM_, CW_, DIG
    int cifra_modo = 0;    // the mode's digit (archive::codice_modo)
    std::string_view nominativo, nome, qth; // as typed: '_' for blanks, no fillers at the end
    std::string_view qsl;  // Ok, Sn, --
    // After in_utc(), for a local time the clocks jumped over or one they
    // gave twice (going back): the stored date and time as ADIF writes
    // them (yyyymmdd, hhmm); else empty.
    std::string_view data_locale, ora_locale;
    std::string_view record; // the 73 characters themselves
    bool ora_ripetuta = false; // after in_utc(): given twice, out as the first

    char utc_[14];    // yyyymmddhhmmss
    char locale_[12]; // yyyymmddhhmm
};
// False for a token that is not a QSO the program could have written.
bool leggi_record(std::string_view record, qso_letto& q);
// The same check, with every piece but the three texts (left as they
// were): for what takes them from the record itself, or does not look at
// them.
bool controlla_record(std::string_view record, qso_letto& q);

// A QSO logged by the station's local clock, its date and time turned to
// UTC. False when its date is no day of the calendar (the form takes
// 29/02/1900), which has no UTC.
bool in_utc(qso_letto& q);

// ADIF's dates begin in 1930 and know the Gregorian leap years only: a
// QSO of 29/02/1900 (the form takes it) or of 1925 has no ADIF date.
inline bool data_per_adif(const qso_letto& q) { return data_adif(q.quando.giorno, q.quando.mese, q.quando.anno); }

// Why a QSO read goes out without a date, or empty when it has one: in
// ADIF (`adif`) one of ADIF's, in CSV one the form takes. With
// `ora_locale` the date is the UTC one, in_utc() done here: a local time
// may turn into a year past 9999 (or before 1900), which has none.
std::string perche_senza_data(qso_letto& q, bool adif, bool ora_locale);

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

// A record of <n>.cnt read for the export: checked as the form checks a
// QSO, and cut into the pieces ADIF and CSV write.
#pragma once

#include <string_view>
#include <utility>

namespace exchange {

// The pieces, as views into the record.
struct qso_letto {
    std::string_view data_adif_giorno, data_adif_mese, data_adif_anno; // dd, mm, yyyy
    std::string_view ore, minuti;
    std::string_view khz;  // five digits
    std::string_view modo; // USB, LSB, AM_, FM_, CW_, DIG
    int cifra_modo = 0;    // the mode's digit (archive::codice_modo)
    std::string_view nominativo, nome, qth; // as typed: '_' for blanks, no fillers at the end
    std::string_view qsl;  // Ok, Sn, --
};
// False for a token that is not a QSO the program could have written.
bool leggi_record(std::string_view record, qso_letto& q);

// ADIF's dates begin in 1930 and know the Gregorian leap years only: a
// QSO of 29/02/1900 (the form takes it) or of 1925 has no ADIF date.
bool data_per_adif(const qso_letto& q);

// ADIF's MODE and SUBMODE of a stored mode (the DIG one is `digitale`).
struct modo_adif_di {
    std::string_view modo, sottomodo;
};
modo_adif_di modo_per_adif(std::string_view modo, std::string_view digitale);
// QSL_SENT and QSL_RCVD.
std::pair<char, char> qsl_per_adif(std::string_view qsl);

} // namespace exchange

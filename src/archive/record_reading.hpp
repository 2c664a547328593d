// A record of <n>.cnt read: checked as the form checks a QSO, and cut
// into its pieces (for the export, the labels and the report).
#pragma once

#include "settings/station_clock.hpp"

#include <string_view>

namespace archive {

// The pieces, as views into the record (or, once in_utc() has turned its
// time, and its date where the day changed, into the QSO's own copy of
// them: a qso_letto is not copied).
struct qso_letto {
    qso_letto() = default;
    qso_letto(const qso_letto&) = delete;
    qso_letto& operator=(const qso_letto&) = delete;

    std::string_view data_adif_giorno, data_adif_mese, data_adif_anno; // dd, mm, yyyy
    std::string_view ore, minuti;
    std::string_view secondi; // two digits, when the time is not a whole minute; else empty
    settings::momento quando;           // the same date and time as numbers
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

} // namespace archive

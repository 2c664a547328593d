// The station's local clock against UTC, by the zone rules of this
// process (TZ, else the system's zone) as the C library gives them. The
// C library is asked a year at a time and its answers kept: once a year
// is known, a conversion is a look-up, with no system call.
#pragma once

#include <array>
#include <climits>
#include <string>
#include <string_view>

namespace settings {

// A moment of the calendar, to the second, in no zone.
struct momento {
    int anno = 0, mese = 0, giorno = 0, ore = 0, minuti = 0, secondi = 0;
    bool operator==(const momento&) const = default;
};

// The UTC of a local time (a day of the Gregorian calendar). A time that
// occurs twice (the clocks going back) is taken the first time; with
// `seconda`, that gets the UTC of its second time (else `utc` again).
// False for a time the clocks jumped over: `utc` is then the one the
// offset before the jump gives, and reads back as another local time.
bool da_locale_a_utc(const momento& locale, momento& utc, momento* seconda = nullptr);
momento da_utc_a_locale(const momento& utc);
// The same, and whether the clocks going back give that local time twice
// (`ripetuta`) and `utc` is the second of the two (`seconda`): what
// da_locale_a_utc of the local time tells, found from the tables alone on
// a day no change lies near.
momento da_utc_a_locale(const momento& utc, bool& ripetuta, bool& seconda);
// The one offset (seconds east of UTC) of every time of a local day, the
// one da_locale_a_utc() takes: false when the clocks change near that day.
bool scarto_del_giorno_locale(const momento& data, int& scarto);
// The day of the year of a date (0 for 1 January; a month of 1 to 12):
// the days before the month, one more from March in a leap year.
inline int giorno_dell_anno(const momento& m) {
    static constexpr int prima_del_mese[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool bisestile = m.anno % 4 == 0 && (m.anno % 100 != 0 || m.anno % 400 == 0);
    return prima_del_mese[m.mese - 1] + (bisestile && m.mese > 2) + m.giorno - 1;
}
// By day of a local year (giorno_dell_anno()), the one offset (seconds east
// of UTC) of every time of that day, the one da_locale_a_utc() takes;
// nessun_scarto_unico where the clocks change near the day. nullptr for a
// year the tables do not hold.
inline constexpr int nessun_scarto_unico = INT_MIN;
const std::array<int, 366>* scarti_dei_giorni_locali(int anno);

// yyyymmddhhmmss, as ADIF writes a date and a time (a year of more
// than four digits by its last four).
using cifre_momento = char[14];
void in_cifre(const momento& m, cifre_momento& fuori);

// The zone's name, for the export's header: TZ, else the zone the system
// is set to; printable ASCII, no '<', '>', '&' or "--".
std::string nome_del_fuso();

// Why the zone this process converts by is one the system does not know,
// or empty when it knows it. The C library takes a zone it can't find for
// UTC without a word; a zone is known when TZ names a zone file (under
// TZDIR, else /usr/share/zoneinfo, or a whole path) or is a rule of
// POSIX's own, such as CET-1CEST,M3.5.0,M10.5.0/3, that needs no file;
// without TZ, when the system's zone file /etc/localtime can be read, or
// is missing (UTC). `tz` stands for the value of TZ (nullptr: unset).
std::string fuso_sconosciuto(const char* tz);
// A rule of POSIX's own, such as CET-1CEST,M3.5.0,M10.5.0/3.
bool regola_posix(std::string_view tz);

} // namespace settings

// The chronological re-ordering of a country's QSO file: earliest date
// and time first, QSOs of equal date and time in their file order.
#pragma once

#include <string>
#include <string_view>

namespace qso {

// 1 when <po>.cnt can be opened for reading, else 0.
int esiste(int po);

// The characters sp[k1 .. k1+k2-1] read as a decimal number the way
// strtod reads it (leading blanks skipped, reading stopping where the
// number cannot go on, 0 without a number), cut toward zero. A slice
// beyond the end of a short record reads as far as the record goes.
int restituisce_il_valore(std::string_view sp, int k1, int k2);

// The sort key: year, month, day, hour, minute, compared in that order.
struct chiave_qso {
    int anno, mese, giorno, ora, minuto;
    auto operator<=>(const chiave_qso&) const = default;
};
chiave_qso chiave_di(std::string_view record);

// Sorts the QSO file `file` and rewrites it through `temporaneo`; a
// missing file or one of fewer than two QSOs is left untouched. 0, or the
// errno of a failed rewrite (the old file then unchanged). No screen.
int ordina_file_qso(const std::string& file, const char* temporaneo = "qso.tmp");

// The same for country p1's file.
int ordina_singolo_paese(int p1);

// The re-ordering command of the country list on country n.
void riordina_il_paese(int n);

} // namespace qso

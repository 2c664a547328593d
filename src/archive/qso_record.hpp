// The QSO record: 73 characters without a blank, fields at fixed places,
// '_' for every blank. One record a line in <n>.cnt, 75 bytes with CR LF.
#pragma once

#include <string>
#include <string_view>

namespace qso {

inline constexpr std::size_t lunghezza_record = 73;
inline constexpr std::size_t lunghezza_riga = 75; // the record and CR LF

struct campo {
    int inizio;
    int larghezza;
};
inline constexpr campo data{0, 10}, ora{11, 5}, frequenza{17, 5}, modo{23, 3};
inline constexpr campo nominativo{29, 13}, nome{43, 12}, qth{56, 13}, qsl{71, 2};

// The slice s[i1 .. i1+i2-1] as far as the record goes (a hand-made
// record may be short; nothing beyond its end is ever read).
std::string_view parte(std::string_view s1, int i1, int i2);

// With i6 1 writes the slice at the cursor, each '_' as a blank; returns
// the slice's first character as stored ('\0' when the record is shorter).
char stampa_parti_di_stringa(std::string_view s1, int i1, int i2, int i6);

// The QSL state a record's last two characters give.
bool confermato(std::string_view record); // "Ok"
bool in_attesa(std::string_view record);  // "Sn"

} // namespace qso

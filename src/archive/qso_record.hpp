// The QSO record: 73 characters without a blank, fields at fixed places,
// '_' for every blank. One record a line in <n>.cnt, 75 bytes with CR LF.
#pragma once

#include <string>
#include <string_view>

namespace archive {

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

// The mode codes by the digit typed (0 USB ... 5 DIG), and back from a
// stored code's first character; -1 for a digit or character not in use.
std::string_view codice_modo(int cifra);
int cifra_del_modo(char primo);

// The QSL codes by the digit typed (0 Sn, 1 Ok, 2 --), and back from the
// character at position 71.
std::string_view codice_qsl(int cifra);
int cifra_del_qsl(char primo);

// A text field in its stored form: at most `larghezza` characters, each
// blank as '_', filled with '_' to the full width.
std::string campo_di_testo(std::string_view valore, int larghezza);

// The record of eight field values already in their stored form (as the
// field entry returns them): date, time, frequency, mode, call sign,
// name, location, QSL, with the fillers between them.
std::string costruisci_record(std::string_view data, std::string_view ora,
                              std::string_view frequenza, std::string_view modo,
                              std::string_view nominativo, std::string_view nome,
                              std::string_view qth, std::string_view qsl);

// The station a call sign names, for comparing call signs: upper case,
// without the '_' fillers and blanks ("1at_123" and "1AT123" are one).
std::string chiave_nominativo(std::string_view testo);
// The same key written into `fuori` (room for testo.size() characters),
// for a scan that compares many records; returns its length.
std::size_t chiave_nominativo(std::string_view testo, char* fuori);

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

// The QSL state a record's last two characters give.
bool confermato(std::string_view record); // "Ok"
bool in_attesa(std::string_view record);  // "Sn"

} // namespace archive

// What a QSO's date, time and frequency must be, wherever a value comes
// from: typed on the entry screen or read from another log. Inline: a
// scan of the archive asks of every record.
#pragma once

namespace archive {

// Every year divisible by 4 is a leap year here, 1900 included.
constexpr bool data_valida(int giorno, int mese, int anno) {
    if (anno < 1900 || mese < 1 || mese > 12 || giorno < 1) return false;
    constexpr int giorni[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int massimo = mese == 2 && anno % 4 == 0 ? 29 : giorni[mese - 1];
    return giorno <= massimo;
}

// A date the form takes that was a day of the calendar: the form's leap
// years include 1900 and 2100.
constexpr bool data_gregoriana(int giorno, int mese, int anno) {
    return data_valida(giorno, mese, anno) &&
           (mese != 2 || giorno != 29 || (anno % 4 == 0 && (anno % 100 != 0 || anno % 400 == 0)));
}

constexpr bool ora_valida(int ore, int minuti) { return ore >= 0 && ore <= 23 && minuti >= 0 && minuti <= 59; }

// The 11-metre band, 25000 to 29000.
constexpr bool frequenza_valida(unsigned long khz) { return khz >= 25000 && khz <= 29000; }

} // namespace archive

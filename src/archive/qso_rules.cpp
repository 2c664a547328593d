/*
 * Plain range checks on numbers already converted, with no state kept.
 */
#include "archive/qso_rules.hpp"

namespace archive {

bool data_valida(int giorno, int mese, int anno) {
    if (anno < 1900 || mese < 1 || mese > 12 || giorno < 1) return false;
    static constexpr int giorni[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is already known to be 1 to 12, so the index is in range; February 2023 gives 28,
    // 2024 gives 29.
    const int massimo = mese == 2 && anno % 4 == 0 ? 29 : giorni[mese - 1];
    return giorno <= massimo;
}

bool ora_valida(int ore, int minuti) { return ore >= 0 && ore <= 23 && minuti >= 0 && minuti <= 59; }

bool frequenza_valida(unsigned long khz) { return khz >= 25000 && khz <= 29000; }

} // namespace archive

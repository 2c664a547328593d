// What a terminal sends for a key, turned into the PC's key codes. Every
// sequence is taken whole: one that means nothing here is dropped whole,
// so no part of it can reach a screen as letters.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// One key taken from the front of the input.
struct tasto {
    std::size_t consumati = 0; // code points taken; 0 while the key is not complete
    int codici[2] = {};        // one plain code, or 0 and a scan code
    int quanti = 0;            // 0: nothing to give, the input is dropped
};

// The key at the front of `ingresso` (characters as the terminal sent
// them). `scaduto` says that nothing more came within the escape delay,
// so an incomplete sequence stands as what it is so far: a lone ESC is
// ESC.
tasto decodifica(std::u32string_view ingresso, bool scaduto);

// How long, in milliseconds, an ESC waits for the rest of a sequence
// before it stands as ESC: the ESCDELAY environment variable (`valore`,
// null when unset) when it is a whole number of milliseconds, as curses
// programs read it. Otherwise 100 ms: a person does not notice so short a
// wait, and the bytes of one key are seldom that far apart even when a
// slow link splits them (a byte takes 33 ms at 300 baud).
inline constexpr int ritardo_esc_predefinito = 100;
int ritardo_esc(const char* valore);

} // namespace platform

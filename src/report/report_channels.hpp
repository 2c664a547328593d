// The CB band's 40 channels (26.965-27.405 MHz, with the gaps the
// channel plan has: 3 to 4, 7 to 8... and 23 above 24 and 25), and the
// report's QSOs per channel and mode.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace report {

inline constexpr int canali = 40;

// The channel of a frequency in kHz, 1 to 40; 0 for one off every channel.
int canale_di(int khz);
// The frequency of channel 1 to 40, in kHz.
int khz_del_canale(int canale);

// QSOs by channel (0: off channel) and by the mode's digit.
struct conta_canali {
    std::array<std::array<std::int64_t, 6>, canali + 1> qso{};

    // A QSO's five digits of kHz and its mode's digit.
    void aggiungi(std::string_view khz, int cifra_modo);
};

} // namespace report

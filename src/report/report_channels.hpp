// The CB band's 40 channels (26.965-27.405 MHz, with the gaps the
// channel plan has: 3 to 4, 7 to 8... and 23 above 24 and 25), and the
// report's QSOs per channel and mode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace report {

inline constexpr int canali = 40;

// The channel plan, in kHz from channel 1.
inline constexpr int frequenze_dei_canali[canali] = {
    26965, 26975, 26985, 27005, 27015, 27025, 27035, 27055, 27065, 27075, 27085, 27105, 27115, 27125,
    27135, 27155, 27165, 27175, 27185, 27205, 27215, 27225, 27255, 27235, 27245, 27265, 27275, 27285,
    27295, 27305, 27315, 27325, 27335, 27345, 27355, 27365, 27375, 27385, 27395, 27405};

// From 26965 kHz to 27405, kHz by kHz, the channel there (0: none): a
// look, not a search or a division, for every QSO.
inline constexpr int primo_khz = 26965, ultimo_khz = 27405;
inline constexpr std::array<std::uint8_t, ultimo_khz - primo_khz + 1> canale_per_khz = [] {
    std::array<std::uint8_t, ultimo_khz - primo_khz + 1> a{};
    for (int c = 0; c < canali; ++c)
        a[static_cast<std::size_t>(frequenze_dei_canali[c] - primo_khz)] = static_cast<std::uint8_t>(c + 1);
    return a;
}();

// The channel of a frequency in kHz, 1 to 40; 0 for one off every channel.
inline int canale_di(int khz) {
    // Below the band the difference wraps round to a large number.
    const auto i = static_cast<unsigned>(khz - primo_khz);
    return i < canale_per_khz.size() ? canale_per_khz[i] : 0;
}
// The frequency of channel 1 to 40, in kHz.
int khz_del_canale(int canale);

// QSOs by channel (0: off channel) and by the mode's digit.
struct conta_canali {
    std::array<std::array<std::int64_t, 6>, canali + 1> qso{};

    // A QSO's five digits of kHz and its mode's digit (here, to be
    // inlined in the loop over every QSO).
    void aggiungi(std::string_view khz, int cifra_modo) {
        const auto d = [&](std::size_t i) { return khz[i] - '0'; };
        const int n = (((d(0) * 10 + d(1)) * 10 + d(2)) * 10 + d(3)) * 10 + d(4);
        ++qso[static_cast<std::size_t>(canale_di(n))][static_cast<std::size_t>(cifra_modo)];
    }
};

} // namespace report

#include "report/report_channels.hpp"

namespace report {
namespace {

// The channel plan, in kHz from channel 1.
constexpr int frequenze[canali] = {26965, 26975, 26985, 27005, 27015, 27025, 27035, 27055, 27065, 27075,
                                   27085, 27105, 27115, 27125, 27135, 27155, 27165, 27175, 27185, 27205,
                                   27215, 27225, 27255, 27235, 27245, 27265, 27275, 27285, 27295, 27305,
                                   27315, 27325, 27335, 27345, 27355, 27365, 27375, 27385, 27395, 27405};

// From 26965 kHz to 27405, kHz by kHz, the channel there (0: none): a
// look, not a search or a division, for every QSO.
constexpr int primo_khz = 26965, ultimo_khz = 27405;
constexpr std::array<std::uint8_t, ultimo_khz - primo_khz + 1> per_khz = [] {
    std::array<std::uint8_t, ultimo_khz - primo_khz + 1> a{};
    for (int c = 0; c < canali; ++c) a[static_cast<std::size_t>(frequenze[c] - primo_khz)] = static_cast<std::uint8_t>(c + 1);
    return a;
}();

} // namespace

int canale_di(int khz) {
    // Below the band the difference wraps round to a large number.
    const auto i = static_cast<unsigned>(khz - primo_khz);
    return i < per_khz.size() ? per_khz[i] : 0;
}

int khz_del_canale(int canale) { return canale >= 1 && canale <= canali ? frequenze[canale - 1] : 0; }

void conta_canali::aggiungi(std::string_view khz, int cifra_modo) {
    // Five digits, as the record check found them.
    const auto d = [&](std::size_t i) { return khz[i] - '0'; };
    const int n = (((d(0) * 10 + d(1)) * 10 + d(2)) * 10 + d(3)) * 10 + d(4);
    ++qso[static_cast<std::size_t>(canale_di(n))][static_cast<std::size_t>(cifra_modo)];
}

} // namespace report

#include "report/report_channels.hpp"

namespace report {
namespace {

// The channel plan, in kHz from channel 1.
constexpr int frequenze[canali] = {26965, 26975, 26985, 27005, 27015, 27025, 27035, 27055, 27065, 27075,
                                   27085, 27105, 27115, 27125, 27135, 27155, 27165, 27175, 27185, 27205,
                                   27215, 27225, 27255, 27235, 27245, 27265, 27275, 27285, 27295, 27305,
                                   27315, 27325, 27335, 27345, 27355, 27365, 27375, 27385, 27395, 27405};

// From 26965 kHz in steps of 5, the channel there (0: none): a look, not
// a search, for every QSO.
constexpr int passi = (27405 - 26965) / 5 + 1;
constexpr std::array<std::uint8_t, passi> per_passo = [] {
    std::array<std::uint8_t, passi> a{};
    for (int c = 0; c < canali; ++c) a[static_cast<std::size_t>((frequenze[c] - 26965) / 5)] = static_cast<std::uint8_t>(c + 1);
    return a;
}();

} // namespace

int canale_di(int khz) {
    if (khz < 26965 || khz > 27405 || (khz - 26965) % 5 != 0) return 0;
    return per_passo[static_cast<std::size_t>((khz - 26965) / 5)];
}

int khz_del_canale(int canale) { return canale >= 1 && canale <= canali ? frequenze[canale - 1] : 0; }

void conta_canali::aggiungi(std::string_view khz, int cifra_modo) {
    int n = 0;
    for (const char c : khz) n = n * 10 + (c - '0');
    ++qso[static_cast<std::size_t>(canale_di(n))][static_cast<std::size_t>(cifra_modo)];
}

} // namespace report

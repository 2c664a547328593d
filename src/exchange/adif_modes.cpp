/*
 * Looks a mode name up in a fixed table, and tells from the same table whether a digital contact
 * may carry it.
 */
#include "exchange/adif_modes.hpp"

#include "exchange/exchange_text.hpp"

#include <array>

namespace exchange {
namespace {

// The size is written out: a name dropped without lowering 46 leaves an empty entry at the end.
constexpr std::array<std::string_view, 46> modi = {
    "AM",     "ARDOP",  "ATV",    "CHIP",   "CLO",    "CONTESTI", "CW",     "DIGITALVOICE",
    "DOMINO", "DYNAMIC", "FAX",   "FM",     "FSK441", "FT8",      "HELL",   "ISCAT",
    "JT4",    "JT6M",   "JT9",    "JT44",   "JT65",   "MFSK",     "MSK144", "MT63",
    "OLIVIA", "OPERA",  "PAC",    "PAX",    "PKT",    "PSK",      "PSK2K",  "Q15",
    "QRA64",  "ROS",    "RTTY",   "RTTYM",  "SSB",    "SSTV",     "T10",    "THOR",
    "THRB",   "TOR",    "V4",     "VOI",    "WINMOR", "WSPR",
};

} // namespace

std::span<const std::string_view> modi_adif() { return modi; }

bool modo_adif(std::string_view modo) {
    for (const auto m : modi_adif())
        if (uguale_a(modo, m)) return true;
    return false;
}

bool modo_digitale_adif(std::string_view modo) {
    // These four are in the table too, so they are turned away first: "SSB" stops here, "RTTY"
    // goes on to the lookup.
    for (const std::string_view voce : {"AM", "FM", "SSB", "CW"})
        if (uguale_a(modo, voce)) return false;
    return modo_adif(modo);
}

} // namespace exchange

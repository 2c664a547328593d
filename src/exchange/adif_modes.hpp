// The MODE enumeration of ADIF 3.1.4 (the modes a file may carry today;
// the import-only ones are left out).
#pragma once

#include <span>
#include <string_view>

namespace exchange {

inline constexpr std::string_view versione_adif = "3.1.4";

std::span<const std::string_view> modi_adif();
// A mode of the enumeration, in any case.
bool modo_adif(std::string_view modo);
// The modes a DIG QSO may be written with: all but the four that are
// QSO modes of their own (AM, FM, SSB, CW).
bool modo_digitale_adif(std::string_view modo);

} // namespace exchange

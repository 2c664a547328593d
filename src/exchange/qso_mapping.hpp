// The QSO record to and from the fields of ADIF: the one place that knows
// which field carries what.
#pragma once

#include <string_view>

namespace scambio {

// The application fields of our own, so that a file read back gives what
// ADIF has no field for: the country's number, the DIG mode, a call sign
// that is not ASCII (ADX only).
inline constexpr std::string_view campo_numero_paese = "APP_QUIVO_COUNTRY_NUMBER";
inline constexpr std::string_view campo_modo = "APP_QUIVO_MODE";
inline constexpr std::string_view campo_call_intl = "APP_QUIVO_CALL_INTL";

} // namespace scambio

#include "platform/clock.hpp"

#include <ctime>

namespace platform {

bool adesso(bool in_utc, data_e_ora& risultato) {
    const std::time_t t = std::time(nullptr);
    if (t == static_cast<std::time_t>(-1)) return false;
    std::tm tm {};
    // localtime_r need not look at TZ again by itself.
    if (!in_utc) ::tzset();
    if (!(in_utc ? ::gmtime_r(&t, &tm) : ::localtime_r(&t, &tm))) return false;
    risultato = {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min};
    return true;
}

} // namespace platform

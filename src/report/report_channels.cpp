#include "report/report_channels.hpp"

namespace report {

int khz_del_canale(int canale) { return canale >= 1 && canale <= canali ? frequenze_dei_canali[canale - 1] : 0; }

} // namespace report

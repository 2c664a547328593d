// The date and time of day, as the DOS machine's clock gave them: read
// from the system clock at the moment of the call.
#pragma once

namespace platform {

struct data_e_ora {
    int giorno = 0, mese = 0, anno = 0; // 1-31, 1-12, four digits
    int ora = 0, minuto = 0;            // 0-23, 0-59
};

// Now, in UTC or in local time by the system's zone rules (TZ read again
// at each call). False when the clock can't be read.
bool adesso(bool in_utc, data_e_ora& risultato);

} // namespace platform

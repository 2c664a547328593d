#include "exchange/qso_mapping.hpp"

#include <cstdio>

namespace exchange {

std::string perche_senza_data(archive::qso_letto& q, bool adif, bool ora_locale) {
    constexpr const char* non_adif =
        "la data non esiste in ADIF (prima del 1930 o 29 febbraio di un anno non bisestile)";
    if (ora_locale && !archive::in_utc(q))
        return adif ? non_adif
                    : "la data non esiste nel calendario (29 febbraio di un anno non bisestile) e non ha un'ora UTC";
    const settings::momento& m = q.quando;
    if (!anno_del_modulo(m.anno)) {
        char d[32];
        std::snprintf(d, sizeof d, "%02d/%02d/%d", m.giorno, m.mese, m.anno);
        return std::string("in UTC la data è il ") + d +
               (m.anno > 9999 ? ", oltre l'anno 9999" : ", prima dell'anno 1900") + ", dove le date non arrivano";
    }
    return adif && !data_per_adif(q) ? non_adif : "";
}

modo_adif_di modo_per_adif(std::string_view modo, std::string_view digitale) {
    // The stored codes differ in their first character.
    switch (modo.empty() ? 'D' : modo[0]) {
    case 'U': return {"SSB", "USB"};
    case 'L': return {"SSB", "LSB"};
    case 'A': return {"AM", {}};
    case 'F': return {"FM", {}};
    case 'C': return {"CW", {}};
    default: return {digitale, {}};
    }
}

std::pair<char, char> qsl_per_adif(std::string_view qsl) {
    if (qsl == "Ok") return {'Y', 'Y'};
    if (qsl == "Sn") return {'Y', 'N'};
    return {'N', 'N'};
}

} // namespace exchange

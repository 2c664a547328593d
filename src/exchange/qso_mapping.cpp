#include "exchange/qso_mapping.hpp"

#include <cstdio>

namespace exchange {

std::string perche_senza_data(const archive::qso_letto& q, bool adif, bool ora_locale, bool in_utc) {
    constexpr const char* non_adif =
        "la data non esiste in ADIF (prima del 1930 o 29 febbraio di un anno non bisestile)";
    if (ora_locale && !in_utc)
        return adif ? non_adif
                    : "la data non esiste nel calendario (29 febbraio di un anno non bisestile) e non ha un'ora UTC";
    const settings::momento& m = q.quando;
    // A date that the turn to UTC took out of reach is named: the stored
    // one may be well inside it.
    const auto in_utc_il = [&] {
        char d[32];
        std::snprintf(d, sizeof d, "%02d/%02d/%d", m.giorno, m.mese, m.anno);
        return std::string("in UTC la data è il ") + d;
    };
    if (!anno_del_modulo(m.anno))
        return in_utc_il() + (m.anno > 9999 ? ", oltre l'anno 9999" : ", prima dell'anno 1900") +
               ", dove le date non arrivano";
    if (ha_data(q, adif)) return "";
    // In local time the date was a day of the calendar: only the year can
    // be out of ADIF's.
    return ora_locale ? in_utc_il() + ", prima del 1930, dove le date ADIF non arrivano" : non_adif;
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

#include "exchange/qso_mapping.hpp"

#include "archive/qso_record.hpp"
#include "archive/qso_rules.hpp"
#include "exchange/exchange_text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <charconv>
#include <cstring>

namespace scambio {
namespace {

bool cifre(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

int numero(std::string_view s) {
    int n = 0;
    for (const char c : s) n = n * 10 + (c - '0');
    return n;
}

// The fields the import reads, found in one pass over the record.
enum indice : int {
    f_call, f_qso_date, f_time_on, f_freq, f_band, f_mode, f_submode, f_name, f_name_intl, f_qth, f_qth_intl,
    f_qsl_sent, f_qsl_rcvd, f_country, f_country_intl, f_numero_paese, f_modo, f_call_intl, f_cbcall, f_cbqso,
    f_quanti
};

constexpr std::string_view nomi_dei_campi[f_quanti] = {
    "CALL", "QSO_DATE", "TIME_ON", "FREQ", "BAND", "MODE", "SUBMODE", "NAME", "NAME_INTL", "QTH", "QTH_INTL",
    "QSL_SENT", "QSL_RCVD", "COUNTRY", "COUNTRY_INTL", campo_numero_paese, campo_modo, campo_call_intl,
    "APP_DRAGONLOG_CBCALL", "APP_DRAGONLOG_CBQSO",
};

// A field not in the record reads as empty; only the mask is cleared
// from record to record.
struct campi_noti {
    struct valore {
        const char* p;
        std::size_t n;
    } v[f_quanti];
    std::uint32_t visti = 0;
    bool visto(int i) const { return visti >> i & 1; }
    std::string_view operator[](indice i) const { return visto(i) ? std::string_view(v[i].p, v[i].n) : std::string_view{}; }
};

// The field a name is, by a hash of its length and three of its bytes
// that no two of the names above share (checked below): one compare per
// field of the record.
constexpr std::size_t dispersione(std::string_view n) {
    return (n.size() * 3 + static_cast<unsigned char>(n[0]) + static_cast<unsigned char>(n.back()) * 5 +
            static_cast<unsigned char>(n[n.size() / 2])) & 63;
}

constexpr std::array<signed char, 64> tabella_dei_campi = [] {
    std::array<signed char, 64> t{};
    t.fill(-1);
    for (int i = 0; i < f_quanti; ++i) {
        auto& posto = t[dispersione(nomi_dei_campi[i])];
        if (posto >= 0) throw "two field names share a place";
        posto = static_cast<signed char>(i);
    }
    return t;
}();

// Names are short: compared a few bytes at a time, by loads that
// overlap rather than a loop whose end is hard to foresee.
template <typename T> T carica(const char* p) {
    T x;
    std::memcpy(&x, p, sizeof x);
    return x;
}
template <typename T> bool stessi(const char* a, const char* b) { return carica<T>(a) == carica<T>(b); }
bool stesso_nome(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char *x = a.data(), *y = b.data();
    if (n >= 8)
        return stessi<std::uint64_t>(x, y) && stessi<std::uint64_t>(x + n - 8, y + n - 8) &&
               (n <= 16 || stessi<std::uint64_t>(x + 8, y + 8)) && (n <= 24 || a.substr(16) == b.substr(16));
    if (n >= 4) return stessi<std::uint32_t>(x, y) && stessi<std::uint32_t>(x + n - 4, y + n - 4);
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

// Each value with the blanks around it dropped; the first of a name counts.
void trova_campi(const record_adif& r, campi_noti& c) {
    for (std::size_t k = 0; k < r.quanti; ++k) {
        const std::string_view nome = r.campi[k].nome;
        if (nome.empty()) continue;
        const int i = tabella_dei_campi[dispersione(nome)];
        if (i < 0 || c.visto(i) || !stesso_nome(nomi_dei_campi[i], nome)) continue;
        c.visti |= std::uint32_t{1} << i;
        const std::string_view v = senza_blank(r.campi[k].valore);
        c.v[i] = {v.data(), v.size()};
    }
}

// A date the form takes that was a day of the calendar: the form's leap
// years include 1900 and 2100.
bool data_gregoriana(int giorno, int mese, int anno) {
    return qso::data_valida(giorno, mese, anno) &&
           (mese != 2 || giorno != 29 || (anno % 4 == 0 && (anno % 100 != 0 || anno % 400 == 0)));
}

// A date of ADIF, which begins in 1930: what an export can write.
bool data_adif(int giorno, int mese, int anno) { return anno >= 1930 && data_gregoriana(giorno, mese, anno); }

// MHz as written ("27.155", "27.1555", "27", "27,155" with a decimal
// comma) to kHz: the whole kHz, whether anything smaller follows, and
// whether that rounds up; false when it is not a plain decimal number.
bool khz_da_mhz(std::string_view s, long& khz, bool& resto, bool& in_su) {
    const std::size_t punto = s.find_first_of(".,");
    const std::string_view intera = s.substr(0, punto);
    const std::string_view frazione = punto == std::string_view::npos ? std::string_view{} : s.substr(punto + 1);
    if ((intera.empty() && frazione.empty()) || (!intera.empty() && !cifre(intera)) ||
        (!frazione.empty() && !cifre(frazione)) || intera.size() > 6)
        return false;
    khz = 0;
    for (const char c : intera) khz = khz * 10 + (c - '0');
    for (std::size_t i = 0; i < 3; ++i) khz = khz * 10 + (i < frazione.size() ? frazione[i] - '0' : 0);
    resto = frazione.size() > 3 && frazione.substr(3).find_first_not_of('0') != std::string_view::npos;
    in_su = resto && frazione[3] >= '5';
    return true;
}

// A text field in its stored form at `posto` of the record; notes a cut
// and a character changed.
void testo(std::string_view valore, qso::campo posto, qso_importato& q) {
    std::string& t = q.testo;
    if (da_esterno(valore, t) > 0) q.adattato = true;
    const auto larghezza = static_cast<std::size_t>(posto.larghezza);
    if (t.size() > larghezza) q.tagliato = true;
    std::memcpy(q.record.data() + posto.inizio, t.data(), std::min(t.size(), larghezza));
}

int paese_di(const campi_noti& c, paesi_import& paesi, std::string& nome_dato) {
    const std::string_view dati[3] = {c[f_country_intl], c[f_country], c[f_numero_paese]};
    if (paesi.ultimo >= 0 && dati[0] == paesi.ultimi[0] && dati[1] == paesi.ultimi[1] && dati[2] == paesi.ultimi[2]) {
        if (paesi.ultimo == 0) nome_dato = dati[0].empty() ? dati[1] : dati[0];
        return paesi.ultimo ? paesi.ultimo : paesi.riserva;
    }
    std::string chiavi[2];
    std::string t;
    int k = 0;
    for (int i = 0; i < 2; ++i) {
        if (dati[i].empty()) continue;
        if (nome_dato.empty()) nome_dato = dati[i];
        da_esterno(dati[i], t);
        chiavi[k++] = chiave_paese_cp437(t);
    }
    const int quanti = static_cast<int>(paesi.chiavi.size());
    int trovato = 0;
    const std::string_view n = dati[2];
    if (cifre(n) && n.size() < 6) {
        const int p = numero(n);
        if (p >= 1 && p <= quanti)
            for (int i = 0; i < k && !trovato; ++i)
                if (!chiavi[i].empty() && paesi.chiavi[p - 1] == chiavi[i]) trovato = p;
    }
    for (int i = 0; i < k && !trovato; ++i)
        for (int p = 1; p <= quanti && !trovato; ++p)
            if (!chiavi[i].empty() && paesi.chiavi[p - 1] == chiavi[i]) trovato = p;
    for (int i = 0; i < 3; ++i) paesi.ultimi[i] = dati[i];
    paesi.ultimo = trovato;
    return trovato ? trovato : paesi.riserva;
}

void due_cifre(char* p, std::string_view s) {
    p[0] = s[0];
    p[1] = s[1];
}

} // namespace

void da_adif(const record_adif& r, paesi_import& paesi, qso_importato& q) {
    q.esito = esito_qso::rifiutato;
    q.paese = 0;
    q.motivo.clear();
    q.record.clear();
    q.tagliato = q.adattato = q.ssb_in_usb = false;
    q.in_caratteri = r.in_caratteri;
    const auto rifiuta = [&](std::string motivo) {
        q.esito = esito_qso::rifiutato;
        q.motivo = std::move(motivo);
        q.record.clear();
    };
    campi_noti c;
    trova_campi(r, c);

    // The band first: a QSO of another band is no concern of a CB log.
    const std::string_view freq = c[f_freq], banda = c[f_band];
    // The CB-aware peer marks its CB QSOs, and in ADX writes no BAND
    // (ADIF has no 11-metre band): the mark names the band as well.
    const bool segnato_cb = uguale_a(c[f_cbqso], "Y");
    const bool banda_11m = uguale_a(banda, "11M") || segnato_cb;
    // A QSO that names another band is of that band, even on 28 MHz
    // (the 10-metre band runs inside the range the form accepts).
    if (!banda.empty() && !banda_11m) {
        q.esito = esito_qso::fuori_banda;
        return;
    }
    long khz = -1;
    bool resto = false, in_su = false;
    if (!freq.empty() && !khz_da_mhz(freq, khz, resto, in_su))
        return rifiuta("frequenza non valida: " + std::string(freq));
    // The band's limits hold for the exact value; inside them it is
    // rounded to the kHz the record keeps.
    const bool in_banda = khz >= 25000 && (khz < 29000 || (khz == 29000 && !resto));
    if (!in_banda) {
        if (!banda_11m) {
            q.esito = esito_qso::fuori_banda;
            return;
        }
        if (khz < 0) return rifiuta(uguale_a(banda, "11M") ? "banda 11M senza frequenza" : "QSO CB senza frequenza");
        return rifiuta("frequenza fuori dagli 11 metri: " + std::string(freq));
    }
    if (in_su) ++khz;

    std::string_view call = c[f_call_intl];
    if (call.empty()) call = c[f_call];
    if (call.empty()) call = c[f_cbcall];
    if (call.empty()) return rifiuta("manca il nominativo");

    const std::string_view data = c[f_qso_date];
    if (data.empty()) return rifiuta("manca la data");
    // Only what an export can give back: a day of the calendar, and one
    // that ADIF's dates reach.
    if (data.size() != 8 || !cifre(data) ||
        !data_gregoriana(numero(data.substr(6, 2)), numero(data.substr(4, 2)), numero(data.substr(0, 4))))
        return rifiuta("data non valida: " + std::string(data));
    if (!data_adif(numero(data.substr(6, 2)), numero(data.substr(4, 2)), numero(data.substr(0, 4))))
        return rifiuta("data prima del 1930, dove le date ADIF non arrivano: " + std::string(data));

    const std::string_view ora = c[f_time_on];
    if (ora.empty()) return rifiuta("manca l'ora");
    if ((ora.size() != 4 && ora.size() != 6) || !cifre(ora) ||
        !qso::ora_valida(numero(ora.substr(0, 2)), numero(ora.substr(2, 2))) ||
        (ora.size() == 6 && numero(ora.substr(4, 2)) > 59))
        return rifiuta("ora non valida: " + std::string(ora));

    std::string_view modo;
    const std::string_view m = c[f_mode], sm = c[f_submode];
    if (uguale_a(c[f_modo], "DIG")) modo = "DIG";
    else if (m.empty()) return rifiuta("manca il modo");
    else if (uguale_a(m, "SSB")) {
        if (uguale_a(sm, "LSB")) modo = "LSB";
        else {
            modo = "USB";
            q.ssb_in_usb = !uguale_a(sm, "USB");
        }
    } else if (uguale_a(m, "USB") || uguale_a(m, "LSB")) modo = uguale_a(m, "USB") ? "USB" : "LSB";
    else if (uguale_a(m, "AM")) modo = "AM_";
    else if (uguale_a(m, "FM")) modo = "FM_";
    else if (uguale_a(m, "CW")) modo = "CW_";
    else modo = "DIG"; // FT8, PSK31, RTTY, JS8...: every other mode is a digital one

    std::string nome_dato;
    q.paese = paese_di(c, paesi, nome_dato);
    if (q.paese == 0)
        return rifiuta(nome_dato.empty() ? std::string("nessun paese indicato")
                                         : "paese sconosciuto: " + nome_dato);

    const std::string_view ricevuta = c[f_qsl_rcvd], spedita = c[f_qsl_sent];
    const std::string_view qsl = uguale_a(ricevuta, "Y") || uguale_a(ricevuta, "V") ? "Ok"
                                 : uguale_a(spedita, "Y")                           ? "Sn"
                                                                                    : "--";
    // The record as the form builds it: every field at its place, '_'
    // in between.
    std::string& rec = q.record;
    rec.assign(qso::lunghezza_record, '_');
    char* p = rec.data();
    due_cifre(p + qso::data.inizio, data.substr(6, 2));
    p[qso::data.inizio + 2] = '/';
    due_cifre(p + qso::data.inizio + 3, data.substr(4, 2));
    p[qso::data.inizio + 5] = '/';
    std::memcpy(p + qso::data.inizio + 6, data.data(), 4);
    due_cifre(p + qso::ora.inizio, ora);
    p[qso::ora.inizio + 2] = ':';
    due_cifre(p + qso::ora.inizio + 3, ora.substr(2, 2));
    std::to_chars(p + qso::frequenza.inizio, p + qso::frequenza.inizio + 5, khz);
    std::memcpy(p + qso::modo.inizio, modo.data(), 3);
    std::memcpy(p + qso::qsl.inizio, qsl.data(), 2);
    testo(call, qso::nominativo, q);
    if (rec.compare(static_cast<std::size_t>(qso::nominativo.inizio), 1, "_") == 0)
        return rifiuta("manca il nominativo");
    testo(c[f_name_intl].empty() ? c[f_name] : c[f_name_intl], qso::nome, q);
    testo(c[f_qth_intl].empty() ? c[f_qth] : c[f_qth_intl], qso::qth, q);
    q.esito = esito_qso::importato;
}

} // namespace scambio

#include "exchange/qso_from_adif.hpp"

#include "archive/qso_record.hpp"
#include "archive/qso_rules.hpp"
#include "exchange/adif_reader.hpp"
#include "exchange/exchange_text.hpp"
#include "exchange/qso_mapping.hpp"
#include "platform/ascii.hpp"
#include "settings/station_clock.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace exchange {
using settings::cifre_momento;
using settings::da_locale_a_utc;
using settings::da_utc_a_locale;
using settings::in_cifre;
using settings::momento;
namespace {

using campo = campi_qso::campo;

using platform::solo_cifre;

// A field's digits, checked before (at most eight).
int numero(std::string_view s) { return static_cast<int>(platform::numero_di_cifre(s, 8)); }

// The field a name is: by its length, then by compares that the compiler
// makes of the length known.
constexpr campo campo_di(std::string_view n) {
    switch (n.size()) {
    case 3:
        if (n == "QTH") return campi_qso::f_qth;
        break;
    case 4:
        if (n == "CALL") return campi_qso::f_call;
        if (n == "FREQ") return campi_qso::f_freq;
        if (n == "MODE") return campi_qso::f_mode;
        if (n == "NAME") return campi_qso::f_name;
        if (n == "BAND") return campi_qso::f_band;
        if (n == "DXCC") return campi_qso::f_dxcc;
        break;
    case 7:
        if (n == "TIME_ON") return campi_qso::f_time_on;
        if (n == "SUBMODE") return campi_qso::f_submode;
        if (n == "COUNTRY") return campi_qso::f_country;
        break;
    case 8:
        if (n == "QSO_DATE") return campi_qso::f_qso_date;
        if (n == "QSL_SENT") return campi_qso::f_qsl_sent;
        if (n == "QSL_RCVD") return campi_qso::f_qsl_rcvd;
        if (n == "QTH_INTL") return campi_qso::f_qth_intl;
        break;
    case 9:
        if (n == "NAME_INTL") return campi_qso::f_name_intl;
        break;
    case 12:
        if (n == "COUNTRY_INTL") return campi_qso::f_country_intl;
        break;
    case campo_modo.size(): // and our call sign's
        if (n == campo_modo) return campi_qso::f_modo;
        if (n == campo_call) return campi_qso::f_call_quivo;
        break;
    case campo_call_intl.size(): // and the CB mark's
        if (n == campo_call_intl) return campi_qso::f_call_intl;
        if (n == "APP_DRAGONLOG_CBQSO") return campi_qso::f_cbqso;
        break;
    case 20: // and our local date's and time's
        if (n == "APP_DRAGONLOG_CBCALL") return campi_qso::f_cbcall;
        if (n == campo_data_locale) return campi_qso::f_data_locale;
        if (n == campo_ora_locale) return campi_qso::f_ora_locale;
        break;
    case campo_numero_paese.size():
        if (n == campo_numero_paese) return campi_qso::f_numero_paese;
        break;
    default: break;
    }
    return campi_qso::f_quanti;
}

// Every field has its name, and only one.
static_assert([] {
    constexpr std::string_view nomi[] = {
        "CALL", "QSO_DATE", "TIME_ON", "FREQ", "BAND", "MODE", "SUBMODE", "NAME", "NAME_INTL", "QTH", "QTH_INTL",
        "QSL_SENT", "QSL_RCVD", "COUNTRY", "COUNTRY_INTL", campo_numero_paese, campo_modo, campo_call_intl,
        "APP_DRAGONLOG_CBCALL", "APP_DRAGONLOG_CBQSO", campo_call, campo_data_locale, campo_ora_locale, "DXCC"};
    static_assert(std::size(nomi) == campi_qso::f_quanti);
    for (std::size_t i = 0; i < std::size(nomi); ++i)
        if (campo_di(nomi[i]) != static_cast<campo>(i)) return false;
    return campo_di("CALLS") == campi_qso::f_quanti && campo_di("") == campi_qso::f_quanti;
}());

// MHz as written ("27.155", "27.1555", "27", "27,155" with a decimal
// comma) to kHz: the whole kHz, whether anything smaller follows, and
// whether that rounds up; false when it is not a plain decimal number.
bool khz_da_mhz(std::string_view s, long& khz, bool& resto, bool& in_su) {
    // The decimal point or comma, by a plain look at each byte (the
    // library's search for either of two asks for each byte in turn).
    const std::size_t punto = static_cast<std::size_t>(
        std::find_if(s.begin(), s.end(), [](char c) { return c == '.' || c == ','; }) - s.begin());
    const std::string_view intera = s.substr(0, punto);
    const std::string_view frazione = punto == s.size() ? std::string_view{} : s.substr(punto + 1);
    if ((intera.empty() && frazione.empty()) || (!intera.empty() && !solo_cifre(intera)) ||
        (!frazione.empty() && !solo_cifre(frazione)) || intera.size() > 6)
        return false;
    khz = 0;
    for (const char c : intera) khz = khz * 10 + (c - '0');
    for (std::size_t i = 0; i < 3; ++i) khz = khz * 10 + (i < frazione.size() ? frazione[i] - '0' : 0);
    resto = frazione.size() > 3 && frazione.substr(3).find_first_not_of('0') != std::string_view::npos;
    in_su = resto && frazione[3] >= '5';
    return true;
}

// `testo` of the field's own width into the field `posto` of `record`: a
// copy of a size known when compiled.
template <int larghezza>
void metti_intero(std::span<char> record, archive::campo posto, const char (&testo)[larghezza]) {
    static_assert(larghezza > 0);
    std::memcpy(record.data() + posto.inizio, testo, larghezza);
}

// `testo` into the field `posto` of `record`, cut to the field.
void metti_nel_campo(std::span<char> record, archive::campo posto, std::string_view testo) {
    const auto campo_ =
        record.subspan(static_cast<std::size_t>(posto.inizio), static_cast<std::size_t>(posto.larghezza));
    std::copy_n(testo.begin(), std::min(testo.size(), campo_.size()), campo_.begin());
}

// A text field in its stored form; notes a cut and a character changed.
void testo(std::string_view valore, std::span<char> record, archive::campo posto, qso_importato& q) {
    // Text already in stored form goes straight into the record.
    const bool come_e = gia_in_forma(valore);
    if (!come_e && da_esterno(valore, q.testo) > 0) q.adattato = true;
    const std::string_view t = come_e ? valore : std::string_view(q.testo);
    if (t.size() > static_cast<std::size_t>(posto.larghezza)) q.tagliato = true;
    metti_nel_campo(record, posto, t);
}

// The station a call sign of a file names, as the export renders CALL:
// folded to ASCII, in capitals, without blanks.
std::string stazione_di(std::string_view esterno) {
    std::string cp437, ascii;
    da_esterno(esterno, cp437);
    in_ascii(cp437, ascii);
    return archive::chiave_nominativo(ascii);
}

// The call sign: our own fields' form as stored (ADX's exact text first,
// then the ASCII one) while it still names the station CALL names; CALL
// itself once it no longer does (the file was edited elsewhere), then the
// CB-aware peer's field when CALL is missing.
std::string_view nominativo_di(const campi_qso& c) {
    const std::string_view call = c[campi_qso::f_call];
    if (call.empty()) return c[campi_qso::f_cbcall];
    const std::string_view nostri[] = {c[campi_qso::f_call_intl], c[campi_qso::f_call_quivo]};
    if (nostri[0].empty() && nostri[1].empty()) return call;
    const std::string stazione = stazione_di(call);
    for (const std::string_view nostro : nostri)
        if (!nostro.empty() && stazione_di(nostro) == stazione) return nostro;
    return call;
}

// The local time of a UTC one of the file, and whether the clocks going
// back give it twice (and this UTC is the second time).
struct ora_del_file {
    momento locale;
    bool ripetuta = false, seconda = false;
    bool dall_archivio = false; // our own stored time given twice: either of the two
};

// Our own stored date and time come back while they give the file's UTC
// as the export turns them: a time the clocks jumped over, or one they
// gave twice, which the export sends as the first and which may be
// either.
ora_del_file in_ora_locale(const campi_qso& c, const momento& utc) {
    ora_del_file f;
    momento prima, seconda;
    const std::string_view d = c[campi_qso::f_data_locale], o = c[campi_qso::f_ora_locale];
    if (d.size() == 8 && solo_cifre(d) && o.size() == 4 && solo_cifre(o)) {
        f.locale = {numero(d.substr(0, 4)), numero(d.substr(4, 2)), numero(d.substr(6, 2)),
                    numero(o.substr(0, 2)), numero(o.substr(2, 2)), 0};
        if (archive::data_gregoriana(f.locale.giorno, f.locale.mese, f.locale.anno) &&
            archive::ora_valida(f.locale.ore, f.locale.minuti)) {
            const bool esiste = da_locale_a_utc(f.locale, prima, &seconda);
            f.ripetuta = f.dall_archivio = !(seconda == prima);
            if ((!esiste || f.ripetuta) && prima == utc) return f;
        }
    }
    f = {};
    f.locale = da_utc_a_locale(utc, f.ripetuta, f.seconda);
    return f;
}

} // namespace

campo campi_qso::di(std::string_view n) { return campo_di(n); }

namespace {

// The field of each of the reader's frequent names.
constexpr auto campo_dei_frequenti = [] {
    std::array<campo, std::size(nomi_frequenti)> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = campo_di(nomi_frequenti[i]);
    return t;
}();

} // namespace

void campi_qso::metti(std::string_view nome, std::string_view valore) {
    const campo c = di(nome);
    // The first field of a name wins, even when its value is blank; a later one of the same name,
    // or a name not known, is passed over.
    if (c == f_quanti || visti[c]) return;
    visti.set(c);
    valori[c] = senza_blank(valore);
}

void campi_qso::metti_frequente(std::size_t noto, std::string_view valore) {
    const campo c = campo_dei_frequenti[noto];
    if (c == f_quanti || visti[c]) return;
    visti[c] = true;
    valori[c] = senza_blank(valore);
}

void da_adif(const campi_qso& c, paesi_import& paesi, std::span<std::string> per_paese, qso_importato& q,
             bool ora_locale) {
    q.esito = esito_qso::rifiutato;
    q.paese = 0;
    q.motivo.clear();
    q.record = {};
    q.tagliato = q.adattato = q.ssb_in_usb = q.ora_ripetuta = q.seconda_volta = q.dall_archivio = false;
    q.in_caratteri = c.in_caratteri;
    const auto rifiuta = [&](std::string motivo) {
        q.esito = esito_qso::rifiutato;
        q.motivo = std::move(motivo);
        q.record = {};
    };

    // The band first: a QSO of another band is no concern of a CB log.
    const std::string_view freq = c[campi_qso::f_freq], banda = c[campi_qso::f_band];
    // The CB-aware peer marks its CB QSOs, and in ADX writes no BAND
    // (ADIF has no 11-metre band): the mark names the band as well.
    const bool segnato_cb = uguale_a(c[campi_qso::f_cbqso], "Y");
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

    // A QSO of our own export keeps what the form allows: an empty Qrz,
    // which goes out without CALL. Every record of ours has our country
    // number; another logbook's record needs a call sign.
    const bool nostro = !c[campi_qso::f_numero_paese].empty();
    const std::string_view call = nominativo_di(c);
    if (call.empty() && !nostro) return rifiuta("manca il nominativo");

    const std::string_view data = c[campi_qso::f_qso_date];
    if (data.empty()) return rifiuta("manca la data");
    // Only what an export can give back: a day of the calendar, and one
    // that ADIF's dates reach.
    if (data.size() != 8 || !solo_cifre(data))
        return rifiuta("data non valida: " + std::string(data));
    std::string_view anno = data.substr(0, 4), mese = data.substr(4, 2), giorno = data.substr(6, 2);
    const int del_anno = numero(anno), del_mese = numero(mese), del_giorno = numero(giorno);
    if (!archive::data_gregoriana(del_giorno, del_mese, del_anno)) return rifiuta("data non valida: " + std::string(data));
    if (!data_adif(del_giorno, del_mese, del_anno))
        return rifiuta("data prima del 1930, dove le date ADIF non arrivano: " + std::string(data));

    const std::string_view ora = c[campi_qso::f_time_on];
    if (ora.empty()) return rifiuta("manca l'ora");
    if ((ora.size() != 4 && ora.size() != 6) || !solo_cifre(ora) ||
        !archive::ora_valida(numero(ora.substr(0, 2)), numero(ora.substr(2, 2))) ||
        (ora.size() == 6 && numero(ora.substr(4, 2)) > 59))
        return rifiuta("ora non valida: " + std::string(ora));
    // The record's date and time; turned from UTC, the local ones.
    cifre_momento locale;
    std::string_view ore = ora.substr(0, 2), minuti = ora.substr(2, 2);
    if (ora_locale) {
        const momento utc{del_anno,    del_mese,       del_giorno,
                          numero(ore), numero(minuti), ora.size() == 6 ? numero(ora.substr(4, 2)) : 0};
        const ora_del_file f = in_ora_locale(c, utc);
        const momento& l = f.locale;
        // A year of more than four digits (or before the form's) is no
        // date of the archive.
        if (!anno_del_modulo(l.anno)) {
            char d[32];
            std::snprintf(d, sizeof d, "%02d/%02d/%d", l.giorno, l.mese, l.anno);
            return rifiuta(std::string("in ora locale la data sarebbe il ") + d +
                           (l.anno > 9999 ? ", oltre l'anno 9999" : ", prima dell'anno 1900") +
                           ", dove le date dell'archivio non arrivano: " + std::string(data));
        }
        // The clocks going back give the same local time twice: the UTC
        // tells which of the two this is, the archive can't.
        q.ora_ripetuta = f.ripetuta;
        q.seconda_volta = f.seconda;
        q.dall_archivio = f.dall_archivio;
        if (l.anno == del_anno && l.mese == del_mese && l.giorno == del_giorno) {
            // The same day (most times): the file's date digits stay.
            locale[8] = static_cast<char>('0' + l.ore / 10);
            locale[9] = static_cast<char>('0' + l.ore % 10);
            locale[10] = static_cast<char>('0' + l.minuti / 10);
            locale[11] = static_cast<char>('0' + l.minuti % 10);
        } else {
            in_cifre(l, locale);
            anno = {locale, 4};
            mese = {locale + 4, 2};
            giorno = {locale + 6, 2};
        }
        ore = {locale + 8, 2};
        minuti = {locale + 10, 2};
    }

    std::string_view modo;
    const std::string_view m = c[campi_qso::f_mode], sm = c[campi_qso::f_submode];
    if (uguale_a(c[campi_qso::f_modo], "DIG")) modo = "DIG";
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

    std::string perche;
    q.paese = paese_del_qso(paesi, c[campi_qso::f_country_intl], c[campi_qso::f_country],
                            c[campi_qso::f_numero_paese], c[campi_qso::f_dxcc], perche);
    if (q.paese == 0) return rifiuta(std::move(perche));

    const std::string_view ricevuta = c[campi_qso::f_qsl_rcvd], spedita = c[campi_qso::f_qsl_sent];
    const std::string_view qsl = uguale_a(ricevuta, "Y") || uguale_a(ricevuta, "V") ? "Ok"
                                 : uguale_a(spedita, "Y")                           ? "Sn"
                                                                                    : "--";
    // The record as the form builds it, at the end of its country's:
    // every field at its place, '_' in between.
    std::string& uscita = per_paese[static_cast<std::size_t>(q.paese - 1)];
    const std::size_t inizio = uscita.size();
    uscita.append(archive::lunghezza_record, '_');
    const std::span<char> rec(uscita.data() + inizio, archive::lunghezza_record);
    const char data_del_record[] = {giorno[0], giorno[1], '/', mese[0], mese[1], '/',
                                    anno[0],   anno[1],   anno[2], anno[3]};
    static_assert(sizeof data_del_record == archive::data.larghezza);
    metti_intero(rec, archive::data, data_del_record);
    const char ora_del_record[] = {ore[0], ore[1], ':', minuti[0], minuti[1]};
    static_assert(sizeof ora_del_record == archive::ora.larghezza);
    metti_intero(rec, archive::ora, ora_del_record);
    const auto frequenza = rec.subspan(static_cast<std::size_t>(archive::frequenza.inizio),
                                       static_cast<std::size_t>(archive::frequenza.larghezza));
    std::to_chars(frequenza.data(), frequenza.data() + frequenza.size(), khz);
    // Every mode code and QSL state fills its field.
    const char modo_del_record[] = {modo[0], modo[1], modo[2]};
    static_assert(sizeof modo_del_record == archive::modo.larghezza);
    metti_intero(rec, archive::modo, modo_del_record);
    const char qsl_del_record[] = {qsl[0], qsl[1]};
    static_assert(sizeof qsl_del_record == archive::qsl.larghezza);
    metti_intero(rec, archive::qsl, qsl_del_record);
    testo(call, rec, archive::nominativo, q);
    if (rec[static_cast<std::size_t>(archive::nominativo.inizio)] == '_' && !nostro) {
        uscita.resize(inizio);
        return rifiuta("manca il nominativo");
    }
    testo(c[campi_qso::f_name_intl].empty() ? c[campi_qso::f_name] : c[campi_qso::f_name_intl], rec, archive::nome, q);
    testo(c[campi_qso::f_qth_intl].empty() ? c[campi_qso::f_qth] : c[campi_qso::f_qth_intl], rec, archive::qth, q);
    q.record = std::string_view(rec.data(), rec.size());
    q.esito = esito_qso::importato;
}

} // namespace exchange

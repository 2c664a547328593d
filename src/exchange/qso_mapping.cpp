#include "exchange/qso_mapping.hpp"

#include "archive/qso_record.hpp"
#include "exchange/exchange_text.hpp"
#include "qso/field_entry.hpp"

#include <cstdio>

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

char maiuscola(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool uguale_a(std::string_view s, std::string_view maiuscolo) {
    if (s.size() != maiuscolo.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (maiuscola(s[i]) != maiuscolo[i]) return false;
    return true;
}

std::string_view senza_blank(std::string_view s) {
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The value of a field, blanks around it dropped; empty when absent.
std::string_view campo(const record_adif& r, std::string_view nome) {
    const std::string* v = r.valore(nome);
    return v ? senza_blank(*v) : std::string_view{};
}

// MHz as written ("27.155", "27.1555", "27") to kHz: the whole kHz, and
// whether anything smaller follows; false when it is not a plain decimal
// number.
bool khz_da_mhz(std::string_view s, long& khz, bool& resto) {
    const std::size_t punto = s.find('.');
    const std::string_view intera = s.substr(0, punto);
    const std::string_view frazione = punto == std::string_view::npos ? std::string_view{} : s.substr(punto + 1);
    if ((intera.empty() && frazione.empty()) || (!intera.empty() && !cifre(intera)) ||
        (!frazione.empty() && !cifre(frazione)) || intera.size() > 6)
        return false;
    khz = 0;
    for (const char c : intera) khz = khz * 10 + (c - '0');
    for (std::size_t i = 0; i < 3; ++i) khz = khz * 10 + (i < frazione.size() ? frazione[i] - '0' : 0);
    resto = frazione.size() > 3 && frazione.substr(3).find_first_not_of('0') != std::string_view::npos;
    return true;
}

// A text field to its stored form; notes a cut and a character changed.
std::string testo(std::string_view valore, int larghezza, qso_importato& q) {
    std::string t;
    if (da_esterno(valore, t) > 0) q.adattato = true;
    if (t.size() > static_cast<std::size_t>(larghezza)) {
        t.resize(static_cast<std::size_t>(larghezza));
        q.tagliato = true;
    }
    return qso::campo_di_testo(t, larghezza);
}

int paese_di(const record_adif& r, const paesi_import& paesi, std::string& nome_dato) {
    std::string chiavi[2];
    std::string t;
    int k = 0;
    for (const std::string_view nome : {"COUNTRY_INTL", "COUNTRY"}) {
        const std::string_view v = campo(r, nome);
        if (v.empty()) continue;
        if (nome_dato.empty()) nome_dato = v;
        da_esterno(v, t);
        chiavi[k++] = chiave_paese_cp437(t);
    }
    const int quanti = static_cast<int>(paesi.chiavi.size());
    const std::string_view n = campo(r, campo_numero_paese);
    if (cifre(n) && n.size() < 6) {
        const int p = numero(n);
        if (p >= 1 && p <= quanti)
            for (int i = 0; i < k; ++i)
                if (!chiavi[i].empty() && paesi.chiavi[p - 1] == chiavi[i]) return p;
    }
    for (int i = 0; i < k; ++i)
        for (int p = 1; p <= quanti; ++p)
            if (!chiavi[i].empty() && paesi.chiavi[p - 1] == chiavi[i]) return p;
    return paesi.riserva;
}

} // namespace

bool leggi_record(std::string_view r, qso_letto& q) {
    if (r.size() != qso::lunghezza_record) return false;
    const auto parte = [&](qso::campo c) { return r.substr(c.inizio, c.larghezza); };
    const std::string_view data = parte(qso::data), ora = parte(qso::ora);
    q.data_adif_giorno = data.substr(0, 2);
    q.data_adif_mese = data.substr(3, 2);
    q.data_adif_anno = data.substr(6, 4);
    q.ore = ora.substr(0, 2);
    q.minuti = ora.substr(3, 2);
    if (data[2] != '/' || data[5] != '/' || ora[2] != ':' || !cifre(q.data_adif_giorno) ||
        !cifre(q.data_adif_mese) || !cifre(q.data_adif_anno) || !cifre(q.ore) || !cifre(q.minuti))
        return false;
    if (!qso::data_valida(numero(q.data_adif_giorno), numero(q.data_adif_mese), numero(q.data_adif_anno)) ||
        !qso::ora_valida(numero(q.ore), numero(q.minuti)))
        return false;
    q.khz = parte(qso::frequenza);
    if (!cifre(q.khz) || !qso::frequenza_valida(static_cast<unsigned long>(numero(q.khz)))) return false;
    q.modo = parte(qso::modo);
    if (qso::cifra_del_modo(q.modo[0]) < 0 || qso::codice_modo(qso::cifra_del_modo(q.modo[0])) != q.modo)
        return false;
    q.nominativo = senza_riempitivi(parte(qso::nominativo));
    q.nome = senza_riempitivi(parte(qso::nome));
    q.qth = senza_riempitivi(parte(qso::qth));
    q.qsl = parte(qso::qsl);
    return true;
}

bool data_per_adif(const qso_letto& q) {
    const int anno = numero(q.data_adif_anno);
    if (anno < 1930) return false;
    const bool bisestile = anno % 4 == 0 && (anno % 100 != 0 || anno % 400 == 0);
    return bisestile || q.data_adif_mese != "02" || q.data_adif_giorno != "29";
}

modo_adif_di modo_per_adif(std::string_view modo, std::string_view digitale) {
    if (modo == "USB") return {"SSB", "USB"};
    if (modo == "LSB") return {"SSB", "LSB"};
    if (modo == "AM_") return {"AM", {}};
    if (modo == "FM_") return {"FM", {}};
    if (modo == "CW_") return {"CW", {}};
    return {digitale, {}};
}

std::pair<char, char> qsl_per_adif(std::string_view qsl) {
    if (qsl == "Ok") return {'Y', 'Y'};
    if (qsl == "Sn") return {'Y', 'N'};
    return {'N', 'N'};
}

void da_adif(const record_adif& r, const paesi_import& paesi, qso_importato& q) {
    q = qso_importato{};
    const auto rifiuta = [&](std::string motivo) {
        q.esito = esito_qso::rifiutato;
        q.motivo = std::move(motivo);
    };

    // The band first: a QSO of another band is no concern of a CB log.
    const std::string_view freq = campo(r, "FREQ");
    const bool banda_11m = uguale_a(campo(r, "BAND"), "11M");
    long khz = -1;
    bool resto = false;
    if (!freq.empty() && !khz_da_mhz(freq, khz, resto))
        return rifiuta("frequenza non valida: " + std::string(freq));
    // The band's limits hold for the exact value; inside them it is
    // rounded to the kHz the record keeps.
    const bool in_banda = khz >= 25000 && (khz < 29000 || (khz == 29000 && !resto));
    if (!in_banda) {
        if (!banda_11m) {
            q.esito = esito_qso::fuori_banda;
            return;
        }
        if (khz < 0) return rifiuta("banda 11M senza frequenza");
        return rifiuta("frequenza fuori dagli 11 metri: " + std::string(freq));
    }
    if (resto && freq[freq.find('.') + 4] >= '5') ++khz;

    std::string_view call = campo(r, campo_call_intl);
    if (call.empty()) call = campo(r, "CALL");
    if (call.empty()) call = campo(r, "APP_DRAGONLOG_CBCALL");
    if (call.empty()) return rifiuta("manca il nominativo");

    const std::string_view data = campo(r, "QSO_DATE");
    if (data.empty()) return rifiuta("manca la data");
    if (data.size() != 8 || !cifre(data) ||
        !qso::data_valida(numero(data.substr(6, 2)), numero(data.substr(4, 2)), numero(data.substr(0, 4))))
        return rifiuta("data non valida: " + std::string(data));

    const std::string_view ora = campo(r, "TIME_ON");
    if (ora.empty()) return rifiuta("manca l'ora");
    if ((ora.size() != 4 && ora.size() != 6) || !cifre(ora) ||
        !qso::ora_valida(numero(ora.substr(0, 2)), numero(ora.substr(2, 2))) ||
        (ora.size() == 6 && numero(ora.substr(4, 2)) > 59))
        return rifiuta("ora non valida: " + std::string(ora));

    std::string_view modo;
    const std::string_view m = campo(r, "MODE"), sm = campo(r, "SUBMODE");
    if (uguale_a(campo(r, campo_modo), "DIG")) modo = "DIG";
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
    q.paese = paese_di(r, paesi, nome_dato);
    if (q.paese == 0)
        return rifiuta(nome_dato.empty() ? std::string("nessun paese indicato")
                                         : "paese sconosciuto: " + nome_dato);

    const std::string_view ricevuta = campo(r, "QSL_RCVD"), spedita = campo(r, "QSL_SENT");
    const std::string_view qsl = uguale_a(ricevuta, "Y") || uguale_a(ricevuta, "V") ? "Ok"
                                 : uguale_a(spedita, "Y")                           ? "Sn"
                                                                                    : "--";
    const std::string nominativo = testo(call, qso::nominativo.larghezza, q);
    if (senza_riempitivi(nominativo).empty()) return rifiuta("manca il nominativo");
    const std::string_view nome_intl = campo(r, "NAME_INTL"), qth_intl = campo(r, "QTH_INTL");
    const std::string nome = testo(nome_intl.empty() ? campo(r, "NAME") : nome_intl, qso::nome.larghezza, q);
    const std::string qth = testo(qth_intl.empty() ? campo(r, "QTH") : qth_intl, qso::qth.larghezza, q);
    char d[11], o[6], f[24];
    std::snprintf(d, sizeof d, "%.2s/%.2s/%.4s", data.data() + 6, data.data() + 4, data.data());
    std::snprintf(o, sizeof o, "%.2s:%.2s", ora.data(), ora.data() + 2);
    std::snprintf(f, sizeof f, "%05ld", khz);
    q.record = qso::costruisci_record(d, o, f, modo, nominativo, nome, qth, qsl);
    q.esito = esito_qso::importato;
}

} // namespace scambio

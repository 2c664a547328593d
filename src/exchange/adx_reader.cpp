// ADX: the XML form. <ADX><HEADER>...</HEADER><RECORDS><RECORD> fields
// as elements, <APP PROGRAMID=".." FIELDNAME="..">value</APP> for the
// application fields. A small reader of just what ADX needs: elements,
// attributes, character and entity references, CDATA, comments,
// declarations. Anything unclosed at the end is an unterminated document.
// The reader keeps its place between the buffers of a file: what it
// decodes of a record is its own, so a step may end anywhere outside a
// markup, and a markup cut by the buffer's end is read whole in the next.
#include "exchange/adif_reader.hpp"

#include "exchange/exchange_text.hpp"
#include "platform/cp437.hpp"

#include <deque>
#include <vector>

namespace exchange {
namespace {

// The texts of the record being read: a field's name and value, decoded,
// last until the record ends; the strings are reused from record to
// record (a deque: a text never moves).
class testi_del_record {
public:
    std::string& nuovo() {
        if (usati_ == testi_.size()) testi_.emplace_back();
        std::string& s = testi_[usati_++];
        s.clear();
        return s;
    }
    void svuota() { usati_ = 0; }

private:
    std::deque<std::string> testi_;
    std::size_t usati_ = 0;
};

using platform::in_maiuscolo;

bool spazio(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The longest reference understood, '&' and ';' left out: a number of
// up to nine characters ("#x10FFFF", "#00000233").
constexpr std::size_t lunghezza_riferimento = 9;

// Character data with its references resolved; an unknown reference
// stays as it is written.
void testo_xml(std::string_view s, std::string& fuori) {
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '&') {
            const std::size_t e = s.find('&', i);
            const std::size_t fine = e == std::string_view::npos ? s.size() : e;
            fuori.append(s.substr(i, fine - i));
            i = fine;
            continue;
        }
        // A reference is short: its ';' is looked for only that far, so a
        // text of many '&' is not searched to its end for each.
        const std::size_t pv = s.substr(0, i + 2 + lunghezza_riferimento).find(';', i);
        const std::string_view rif = pv == std::string_view::npos ? std::string_view{} : s.substr(i + 1, pv - i - 1);
        if (rif == "lt") fuori += '<';
        else if (rif == "gt") fuori += '>';
        else if (rif == "amp") fuori += '&';
        else if (rif == "quot") fuori += '"';
        else if (rif == "apos") fuori += '\'';
        else if (rif.size() > 1 && rif[0] == '#' && rif.size() <= lunghezza_riferimento) {
            const bool esa = rif[1] == 'x' || rif[1] == 'X';
            const std::string_view cifre = rif.substr(esa ? 2 : 1);
            unsigned long u = 0;
            bool buono = !cifre.empty();
            for (const char c : cifre) {
                const int v = c >= '0' && c <= '9' ? c - '0'
                              : esa && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : esa && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (v < 0) buono = false;
                u = u * (esa ? 16 : 10) + static_cast<unsigned long>(v < 0 ? 0 : v);
            }
            if (!buono) {
                fuori += '&';
                ++i;
                continue;
            }
            if (u == 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
            char b[4];
            fuori.append(b, platform::codifica_utf8(static_cast<char32_t>(u), b));
        } else {
            fuori += '&';
            ++i;
            continue;
        }
        i = pv + 1;
    }
}

std::string attributo(std::string_view attributi, std::string_view nome) {
    std::size_t i = 0;
    while (i < attributi.size()) {
        while (i < attributi.size() && spazio(attributi[i])) ++i;
        const std::size_t inizio = i;
        while (i < attributi.size() && attributi[i] != '=' && !spazio(attributi[i])) ++i;
        const std::string_view n = attributi.substr(inizio, i - inizio);
        while (i < attributi.size() && spazio(attributi[i])) ++i;
        if (i >= attributi.size() || attributi[i] != '=') return {};
        ++i;
        while (i < attributi.size() && spazio(attributi[i])) ++i;
        if (i >= attributi.size() || (attributi[i] != '"' && attributi[i] != '\'')) return {};
        const char q = attributi[i++];
        const std::size_t fine = attributi.find(q, i);
        if (fine == std::string_view::npos) return {};
        if (in_maiuscolo(n) == nome) {
            std::string v;
            testo_xml(attributi.substr(i, fine - i), v);
            return v;
        }
        i = fine + 1;
    }
    return {};
}

} // namespace

struct lettore_adx::stato {
    explicit stato(record_in_costruzione& r_) : r(r_) {}
    record_in_costruzione& r;
    std::vector<std::string> aperti; // element names, upper case
    testi_del_record testi;
    std::size_t campi = 0;                   // handed over in this record
    const std::string* nome_campo = nullptr; // the field element open in a record
    std::string* campo = nullptr;            // and its value so far
    bool radice_vista = false, radice_chiusa = false;

    // The field open is whole: its text so far is its value.
    void consegna() {
        r.campo(*nome_campo, *campo);
        ++campi;
        campo = nullptr;
    }
};

lettore_adx::lettore_adx(record_in_costruzione& r) : s_(std::make_unique<stato>(r)) {}
lettore_adx::~lettore_adx() = default;

passo_lettura lettore_adx::passo(std::string_view testo, std::size_t da, bool parziale) {
    stato& s = *s_;
    passo_lettura esito;
    const auto errore = [&](std::string perche) {
        esito.errore = std::move(perche);
        return esito;
    };
    const std::string non_terminato = "il documento ADX non è terminato";
    // Of a part, a thing that goes on past it is read whole in the next
    // step; the text before it is read.
    const auto piu_testo = [&](std::size_t da_qui) {
        esito.ripresa = da_qui;
        return esito;
    };
    // What makes a markup's kind known: "<![CDATA[".
    constexpr std::size_t inizio_piu_lungo = 9;
    std::size_t i = da;
    while (i < testo.size()) {
        const std::size_t lt = testo.find('<', i);
        if (lt == std::string_view::npos && parziale)
            // Character data may go on; outside a field it is nothing.
            return piu_testo(s.campo ? i : testo.size());
        const std::size_t fine_testo = lt == std::string_view::npos ? testo.size() : lt;
        if (s.campo) testo_xml(testo.substr(i, fine_testo - i), *s.campo);
        if (lt == std::string_view::npos) break;
        i = lt;
        const std::string_view resto = testo.substr(lt);
        if (parziale && resto.size() < inizio_piu_lungo) return piu_testo(lt);
        if (resto.starts_with("<?")) {
            const std::size_t e = testo.find("?>", lt + 2);
            if (e == std::string_view::npos) return parziale ? piu_testo(lt) : errore(non_terminato);
            i = e + 2;
        } else if (resto.starts_with("<!--")) {
            const std::size_t e = testo.find("-->", lt + 4);
            if (e == std::string_view::npos) return parziale ? piu_testo(lt) : errore(non_terminato);
            i = e + 3;
        } else if (resto.starts_with("<![CDATA[")) {
            const std::size_t e = testo.find("]]>", lt + 9);
            if (e == std::string_view::npos) return parziale ? piu_testo(lt) : errore(non_terminato);
            if (s.campo) s.campo->append(testo.substr(lt + 9, e - lt - 9));
            i = e + 3;
        } else if (resto.starts_with("<!")) {
            const std::size_t e = testo.find('>', lt + 2);
            if (e == std::string_view::npos) return parziale ? piu_testo(lt) : errore(non_terminato);
            i = e + 1;
        } else {
            const std::size_t gt = testo.find('>', lt + 1);
            if (gt == std::string_view::npos) return parziale ? piu_testo(lt) : errore(non_terminato);
            std::string_view tag = testo.substr(lt + 1, gt - lt - 1);
            i = gt + 1;
            if (tag.starts_with("/")) {
                std::string_view nome = tag.substr(1);
                while (!nome.empty() && spazio(nome.back())) nome.remove_suffix(1);
                if (s.aperti.empty() || in_maiuscolo(nome) != s.aperti.back())
                    return errore("il documento ADX è malformato: </" + std::string(nome) + "> fuori posto");
                s.aperti.pop_back();
                if (s.aperti.size() == 3 && s.campo) {
                    s.consegna();
                } else if (s.aperti.size() == 2 && in_maiuscolo(nome) == "RECORD") {
                    if (s.campi) s.r.fine(false);
                    s.campi = 0;
                    s.testi.svuota();
                } else if (s.aperti.empty()) {
                    s.radice_chiusa = true;
                    break;
                }
                continue;
            }
            const bool vuoto = tag.ends_with("/");
            if (vuoto) tag.remove_suffix(1);
            std::size_t k = 0;
            while (k < tag.size() && !spazio(tag[k])) ++k;
            const std::string nome = in_maiuscolo(tag.substr(0, k));
            if (nome.empty()) return errore("il documento ADX è malformato");
            if (!s.radice_vista) {
                if (nome != "ADX") return errore("non è un file ADIF (il documento XML non è ADX)");
                s.radice_vista = true;
            }
            // ADX, RECORDS, RECORD: a field is the fourth level down.
            if (s.aperti.size() == 3 && s.aperti[1] == "RECORDS" && s.aperti[2] == "RECORD") {
                std::string& n = s.testi.nuovo();
                if (nome == "APP")
                    n = "APP_" + in_maiuscolo(attributo(tag.substr(k), "PROGRAMID")) + "_" +
                        in_maiuscolo(attributo(tag.substr(k), "FIELDNAME"));
                else if (nome == "USERDEF")
                    n = "USERDEF_" + in_maiuscolo(attributo(tag.substr(k), "FIELDNAME"));
                else
                    n = nome;
                s.nome_campo = &n;
                s.campo = &s.testi.nuovo();
                if (vuoto) s.consegna();
            } else if (s.aperti.size() > 3 && s.campo) {
                // Markup inside a field is not ADX: the text so far stays.
                s.consegna();
            }
            if (!vuoto) s.aperti.push_back(nome);
            else if (s.aperti.empty()) {
                s.radice_chiusa = true;
                break;
            }
        }
    }
    if (s.radice_chiusa) {
        esito.finito = true;
        esito.ripresa = testo.size();
        return esito;
    }
    if (parziale) return piu_testo(testo.size());
    if (!s.radice_vista) return errore("non è un file ADIF (nessun elemento ADX)");
    return errore(non_terminato);
}

} // namespace exchange

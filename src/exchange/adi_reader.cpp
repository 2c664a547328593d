// ADI: an optional header up to <EOH>, then fields <NAME:LENGTH[:TYPE]>
// followed by exactly LENGTH bytes of data, each record ended by <EOR>.
// Anything between fields is text and ignored.
#include "exchange/adif_reader.hpp"

#include <cstring>

namespace scambio {
namespace {

char maiuscola(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool uguale_a(std::string_view s, std::string_view maiuscolo) {
    if (s.size() != maiuscolo.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (maiuscola(s[i]) != maiuscolo[i]) return false;
    return true;
}

bool nome_di_campo(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

std::string_view senza_blank(std::string_view s) {
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::string al_byte(std::size_t pos) { return " (al byte " + std::to_string(pos + 1) + ")"; }

} // namespace

esito_lettura leggi_adi(std::string_view testo, const per_record& ciascuno) {
    record_adif r;
    bool segni = false; // a field, <EOH> or <EOR> was seen
    const char* const inizio = testo.data();
    const std::size_t n = testo.size();
    std::size_t pos = 0;
    while (pos < n) {
        // Fields mostly follow one another within a few bytes, and a tag
        // is short: a plain look before the library's search.
        const char* a = inizio + pos;
        const char* const fine = inizio + n;
        while (a < fine && a < inizio + pos + 8 && *a != '<') ++a;
        if (a == fine || *a != '<') a = static_cast<const char*>(std::memchr(a, '<', static_cast<std::size_t>(fine - a)));
        if (!a) break;
        const std::size_t apre = static_cast<std::size_t>(a - inizio);
        const char* c = a + 1;
        while (c < fine && c < a + 40 && *c != '>') ++c;
        if (c == fine || *c != '>') c = static_cast<const char*>(std::memchr(c, '>', static_cast<std::size_t>(fine - c)));
        if (!c) {
            // A tag cut off by the end of the file: only plain text may end so.
            const std::string_view resto = testo.substr(apre + 1);
            if (resto.find(':') != std::string_view::npos && nome_di_campo(resto.substr(0, resto.find(':'))))
                return {"un campo è interrotto dalla fine del file" + al_byte(apre)};
            break;
        }
        const std::size_t chiude = static_cast<std::size_t>(c - inizio);
        const std::string_view dentro = testo.substr(apre + 1, chiude - apre - 1);
        std::size_t duepunti = 0;
        while (duepunti < dentro.size() && dentro[duepunti] != ':') ++duepunti;
        pos = chiude + 1;
        if (duepunti == dentro.size()) {
            const std::string_view nome = senza_blank(dentro);
            if (uguale_a(nome, "EOH")) {
                r.svuota(); // the header's fields
                segni = true;
            } else if (uguale_a(nome, "EOR")) {
                if (r.quanti) ciascuno(r);
                r.svuota();
                segni = true;
            }
            continue;
        }
        const std::string_view nome = dentro.substr(0, duepunti);
        if (!nome_di_campo(nome)) continue; // a '<' in free text
        // The length, up to the type or the end; blanks around it allowed.
        std::size_t i = duepunti + 1;
        while (i < dentro.size() && dentro[i] == ' ') ++i;
        std::size_t l = 0, cifre = 0;
        for (; i < dentro.size() && dentro[i] >= '0' && dentro[i] <= '9'; ++i, ++cifre)
            if (l <= n) l = l * 10 + static_cast<std::size_t>(dentro[i] - '0');
        while (i < dentro.size() && dentro[i] == ' ') ++i;
        if (cifre == 0 || (i < dentro.size() && dentro[i] != ':'))
            return {"la lunghezza del campo " + std::string(nome) + " non è un numero" + al_byte(apre)};
        if (l > n - pos) return {"il campo " + std::string(nome) + " va oltre la fine del file" + al_byte(apre)};
        campo_adif& f = r.nuovo();
        f.nome.assign(nome);
        for (char& ch : f.nome) ch = maiuscola(ch);
        f.valore.assign(testo.substr(pos, l));
        pos += l;
        segni = true;
    }
    // A last record that lost its <EOR> to a cut file is still a QSO.
    if (r.valore("CALL") || r.valore("QSO_DATE")) ciascuno(r);
    if (!segni) return {"non è un file ADIF (nessun campo)"};
    return {};
}

} // namespace scambio

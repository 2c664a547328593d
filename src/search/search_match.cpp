#include "search/search_match.hpp"

#include "archive/qso_record.hpp"
#include "archive/token_reader.hpp"

namespace search {
namespace {

struct titoli {
    std::string_view schermo, stampa;
};
constexpr titoli per_tipo[] = {
    {"Ricerca per CALL", "\n\rRicerca per CALL\n\r"},
    {"Ricerca per NOME", "\n\rRicerca per NOME\n\r"},
    {"Ricerca per QSL non ricevute", "\n\rRicerca per QSL non ricevute\n\r"},
    {"Ricerca nominativi per CLUB", "\n\rRicerca nominativi per CLUB\n\r"},
};

const titoli& di(int tipo) { return per_tipo[tipo >= 0 && tipo <= 3 ? tipo : 0]; }

bool lettera(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

std::string_view titolo_schermo(int tipo) { return di(tipo).schermo; }
std::string_view titolo_stampa(int tipo) { return di(tipo).stampa; }

bool club_corrisponde(std::string_view nominativo, std::string_view codice) {
    const std::size_t dove = nominativo.find(codice);
    if (dove == std::string_view::npos) return false;
    const std::size_t dopo = dove + codice.size();
    return dopo >= nominativo.size() || !lettera(nominativo[dopo]);
}

bool corrisponde(std::string_view record, std::string_view s1, int a1, int a2, int a3) {
    const std::string_view parte = archive::parte(record, a1, a2);
    return a3 == per_club ? club_corrisponde(parte, s1) : parte == s1;
}

errore_scansione scandisci(punt pl1, std::string_view s1, int a1, int a2, int a3, const esito_trovato& trovato) {
    int n = 0;
    for (punt p = pl1; p; p = p->next) {
        archive::lettore_token f(archive::nome_del_file(++n));
        std::string_view t;
        while (f.prossimo(t))
            if (corrisponde(t, s1, a1, a2, a3) && !trovato(t, *p)) return {};
        if (f.errore()) return {f.errore(), n};
    }
    return {};
}

std::vector<corrispondenza> trova(punt pl1, std::string_view s1, int a1, int a2, int a3,
                                  errore_scansione* errore) {
    std::vector<corrispondenza> v;
    const errore_scansione e = scandisci(pl1, s1, a1, a2, a3, [&](std::string_view r, const record_lista& paese) {
        v.push_back({std::string(r), &paese});
        return true;
    });
    if (errore) *errore = e;
    return v;
}

} // namespace search

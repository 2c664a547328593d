#include "search/call_history.hpp"

#include "archive/country_list.hpp"
#include "archive/qso_record.hpp"
#include "archive/token_reader.hpp"
#include "platform/ascii.hpp"

namespace search {
namespace {

using platform::maiuscola;

// The station of the record's call sign field (13 characters at most)
// is the one of `chiave`. Most records differ in their first character:
// only the others build the whole key.
bool stessa_stazione(std::string_view campo, std::string_view chiave) {
    for (const char c : campo) {
        if (c == '_' || c == ' ') continue;
        if (maiuscola(c) != chiave.front()) return false;
        char k[archive::nominativo.larghezza];
        return std::string_view(k, archive::chiave_nominativo(campo, k)) == chiave;
    }
    return false;
}

} // namespace

storia_nominativo storia_del_nominativo(archive::punt lista, std::string_view nominativo, int paese,
                                        std::string_view data, std::string_view ora) {
    storia_nominativo s;
    const std::string chiave = archive::chiave_nominativo(nominativo);
    if (chiave.empty()) {
        s.completa = true;
        return s;
    }
    archive::chiave_qso piu_recente{};
    int n = 0;
    for (archive::punt p = lista; p; p = p->next) {
        archive::lettore_token f(archive::nome_del_file(++n));
        std::string_view t;
        while (f.prossimo(t)) {
            if (!stessa_stazione(archive::parte(t, archive::nominativo.inizio, archive::nominativo.larghezza), chiave))
                continue;
            ++s.qso;
            const archive::chiave_qso quando = archive::chiave_di(t);
            if (s.ultimo.empty() || quando >= piu_recente) {
                piu_recente = quando;
                s.ultimo.assign(t);
                s.paese_ultimo = p;
            }
            if (n == paese && archive::parte(t, archive::data.inizio, archive::data.larghezza) == data &&
                archive::parte(t, archive::ora.inizio, archive::ora.larghezza) == ora)
                s.doppio.assign(t);
        }
        // A file that opened and then failed to read: its QSOs are not all
        // known.
        if (f.aperto() && f.errore()) return s;
    }
    s.completa = true;
    return s;
}

} // namespace search

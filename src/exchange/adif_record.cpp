#include "exchange/adif_reader.hpp"

#include <cstring>

namespace scambio {
namespace {

bool inizia_con(std::string_view s, std::string_view prefisso) {
    if (s.size() < prefisso.size()) return false;
    for (std::size_t i = 0; i < prefisso.size(); ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != prefisso[i]) return false;
    }
    return true;
}

} // namespace

const std::string* record_adif::valore(std::string_view nome) const {
    for (std::size_t i = 0; i < quanti; ++i)
        if (campi[i].nome == nome) return &campi[i].valore;
    return nullptr;
}

campo_adif& record_adif::nuovo() {
    if (quanti == campi.size()) campi.emplace_back();
    return campi[quanti++];
}

formato riconosci(std::string_view testo) {
    if (testo.starts_with("\xEF\xBB\xBF")) testo.remove_prefix(3);
    const std::size_t i = testo.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos) return formato::adi;
    testo.remove_prefix(i);
    return inizia_con(testo, "<?XML") || inizia_con(testo, "<ADX") ? formato::adx : formato::adi;
}

esito_lettura leggi_adif(std::string_view testo, const per_record& ciascuno) {
    if (testo.find_first_not_of(" \t\r\n") == std::string_view::npos) return {"il file è vuoto"};
    if (std::memchr(testo.data(), '\0', testo.size())) return {"è un file binario, non un file ADIF"};
    return riconosci(testo) == formato::adx ? leggi_adx(testo, ciascuno) : leggi_adi(testo, ciascuno);
}

} // namespace scambio

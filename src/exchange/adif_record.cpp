/*
 * Finds a record's fields by name, lends it strings to build text in, and reads a whole text
 * through the ADI or ADX reader.
 */
#include "exchange/adif_reader.hpp"

#include "exchange/exchange_text.hpp"

#include <cstring>

namespace scambio {
const std::string_view* record_adif::valore(std::string_view nome) const {
    // The first field of that name wins, in exactly that case; null means absent, unlike a pointer
    // to an empty value.
    for (std::size_t i = 0; i < quanti; ++i)
        if (campi[i].nome == nome) return &campi[i].valore;
    return nullptr;
}

std::string& record_adif::spazio() {
    // The first usati_ strings are taken; a new one is made only when none is left over, and a
    // reused one is emptied first.
    if (usati_ == testi_.size()) testi_.emplace_back();
    std::string& s = testi_[usati_++];
    s.clear();
    return s;
}

formato riconosci(std::string_view testo) {
    if (testo.starts_with("\xEF\xBB\xBF")) testo.remove_prefix(3);
    const std::size_t i = testo.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos) return formato::adi;
    testo.remove_prefix(i);
    return uguale_a(testo.substr(0, 5), "<?XML") || uguale_a(testo.substr(0, 4), "<ADX") ? formato::adx : formato::adi;
}

esito_lettura leggi_adif(std::string_view testo, const per_record& ciascuno) {
    // Both refusals return before `ciascuno` is passed on.
    if (testo.find_first_not_of(" \t\r\n") == std::string_view::npos) return {"il file è vuoto"};
    if (std::memchr(testo.data(), '\0', testo.size())) return {"è un file binario, non un file ADIF"};
    return riconosci(testo) == formato::adx ? leggi_adx(testo, ciascuno) : leggi_adi(testo, ciascuno);
}

} // namespace scambio

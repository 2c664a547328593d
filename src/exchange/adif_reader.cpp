/*
 * Tells the two ADIF forms apart by how the text begins and passes it to the matching reader, once
 * blank and binary texts are refused.
 */
#include "exchange/adif_reader.hpp"

#include "exchange/exchange_text.hpp"

#include <cstring>

namespace exchange {

formato riconosci(std::string_view testo) {
    // The mark goes first, as it would end the skipping of blanks: with "\n<adx>" after it, "<adx"
    // is what gets compared.
    if (testo.starts_with("\xEF\xBB\xBF")) testo.remove_prefix(3);
    const std::size_t i = testo.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos) return formato::adi;
    testo.remove_prefix(i);
    return uguale_a(testo.substr(0, 5), "<?XML") || uguale_a(testo.substr(0, 4), "<ADX") ? formato::adx : formato::adi;
}

bool con_nul(std::string_view parte) { return std::memchr(parte.data(), '\0', parte.size()) != nullptr; }

std::string non_adif(std::string_view testo, bool binario) {
    if (testo.find_first_not_of(" \t\r\n") == std::string_view::npos) return "il file è vuoto";
    if (binario) return std::string(file_binario);
    return {};
}

esito_lettura leggi_adif(std::string_view testo, record_in_costruzione& r) {
    // An empty reason lets the reading go on; a refusal returns before `r` is handed anything.
    if (std::string perche = non_adif(testo, con_nul(testo)); !perche.empty()) return {std::move(perche)};
    return riconosci(testo) == formato::adx ? leggi_adx(testo, r) : leggi_adi(testo, r);
}

} // namespace exchange

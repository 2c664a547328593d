#include "base/parent_folder.hpp"

namespace base {

std::string cartella_di(const std::string& percorso) {
    const std::size_t barra = percorso.rfind('/');
    return barra == std::string::npos ? "." : barra == 0 ? "/" : percorso.substr(0, barra);
}

std::string nome_in_cartella(const std::string& percorso) {
    const std::size_t barra = percorso.rfind('/');
    return barra == std::string::npos ? percorso : percorso.substr(barra + 1);
}

} // namespace base

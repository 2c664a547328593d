/*
 * Takes fingerprints of country.lst and the countries' files with stat alone, never opening them,
 * so that two vectors taken at different times can be compared to detect a rewrite.
 */
#include "cluster/archive_watch.hpp"

#include "archive/country_list.hpp"

namespace cluster {

impronta impronta_di(const std::string& nome) {
    struct stat st {};
    if (::stat(nome.c_str(), &st) != 0) return {};
    return {st.st_ino, st.st_size, st.st_mtim};
}

std::vector<impronta> impronte(int paesi) {
    std::vector<impronta> v;
    v.reserve(static_cast<std::size_t>(paesi) + 1);
    v.push_back(impronta_di("country.lst"));
    for (int n = 1; n <= paesi; ++n) v.push_back(impronta_di(archive::nome_del_file(n)));
    return v;
}

} // namespace cluster

#include "archive/qso_record.hpp"

#include "platform/conio.hpp"

namespace qso {

std::string_view parte(std::string_view s1, int i1, int i2) {
    if (i1 < 0 || i2 <= 0 || static_cast<std::size_t>(i1) >= s1.size()) return {};
    return s1.substr(static_cast<std::size_t>(i1), static_cast<std::size_t>(i2));
}

char stampa_parti_di_stringa(std::string_view s1, int i1, int i2, int i6) {
    const std::string_view p = parte(s1, i1, i2);
    if (i6 == 1)
        for (char c : p) conio::putch(c == '_' ? ' ' : static_cast<unsigned char>(c));
    return p.empty() ? '\0' : p.front();
}

bool confermato(std::string_view record) { return record.size() >= 2 && record.ends_with("Ok"); }
bool in_attesa(std::string_view record) { return record.size() >= 2 && record.ends_with("Sn"); }

} // namespace qso

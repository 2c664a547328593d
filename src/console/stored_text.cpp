#include "console/stored_text.hpp"

#include "platform/conio.hpp"

#include <algorithm>

namespace console {

void farscrivi(std::string_view ss, int lc) {
    for (char c : ss) platform::putch(c == '_' ? ' ' : static_cast<unsigned char>(c));
    if (lc == 0)
        for (std::size_t i = ss.size(); i < 39; ++i) platform::putch(' ');
}

char stampa_parti_di_stringa(std::string_view s1, int i1, int i2, int i6) {
    const std::string_view p = s1.substr(std::min(static_cast<std::size_t>(i1), s1.size()),
                                         static_cast<std::size_t>(std::max(i2, 0)));
    if (i6 == 1) farscrivi(p, 1);
    return p.empty() ? '\0' : p.front();
}

} // namespace console

#include "console/stored_text.hpp"

#include "platform/conio.hpp"

namespace console {

void farscrivi(std::string_view ss, int lc) {
    for (char c : ss) conio::putch(c == '_' ? ' ' : static_cast<unsigned char>(c));
    if (lc == 0)
        for (std::size_t i = ss.size(); i < 39; ++i) conio::putch(' ');
}

} // namespace console

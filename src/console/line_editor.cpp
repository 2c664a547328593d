#include "console/line_editor.hpp"

#include "platform/conio.hpp"

#include <algorithm>

namespace console {

bool carattere_accettato(int c, bool primo) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (primo) return false;
    static constexpr int altri[] = {' ', '!', '"', '$', '%', '\'', '(', ')', '*', '+', ',',
                                    '-', '.', '/', ':', ';', '<', '=', '>', '?',
                                    130, 133, 138, 141, 149, 151, 156, 248};
    return std::find(std::begin(altri), std::end(altri), c) != std::end(altri);
}

std::string legge_riga(int lunghezza, int elim) {
    const auto massimo = static_cast<std::size_t>(std::clamp(lunghezza, 0, static_cast<int>(LNC)));
    std::string valore;
    for (;;) {
        const int t = platform::getch();
        if (t == 0) {
            platform::getch(); // the second code of an extended key: dropped
            continue;
        }
        if (t == platform::tasti::invio) break;
        if (t == platform::tasti::backspace) {
            if (!valore.empty()) {
                const int x = platform::wherex() - 1;
                const int y = platform::wherey();
                platform::gotoxy(x, y);
                platform::putch(' ');
                platform::gotoxy(x, y);
                valore.pop_back();
            }
            continue;
        }
        if (!carattere_accettato(t, valore.empty()) || valore.size() >= massimo) continue;
        platform::putch(static_cast<unsigned char>(t));
        valore += t == ' ' ? '_' : static_cast<char>(t);
    }
    if (elim == 0) valore.resize(massimo, '_');
    return valore;
}

} // namespace console

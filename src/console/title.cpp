#include "console/title.hpp"

#include "console/window.hpp"
#include "platform/conio.hpp"

namespace console {

void titolo() {
    finestra(1, 4, 4, 14);
    conio::gotoxy(10, 2);
    conio::cputs("QUIVO * Quinzaretto Log * Quaderno di stazione per gli 11 metri");
    conio::gotoxy(10, 3);
    // Exactly 63 characters, as the line above.
    conio::cputs("QUIVO 1.0 per Linux (dic. 2026) - gli autori - licenza GPL-3.0+");
}

} // namespace console

// The movement commands of the country list. Each changes the window
// state and repaints as little as it can; the loop highlights afterwards.
#pragma once

#include "browser/window_state.hpp"

namespace browser {

void riga_giu(finestra_paesi& f);
void riga_su(finestra_paesi& f);
void pagina_giu(finestra_paesi& f);
void pagina_su(finestra_paesi& f);
void all_inizio(finestra_paesi& f);
void salta_al_numero(finestra_paesi& f);

} // namespace browser

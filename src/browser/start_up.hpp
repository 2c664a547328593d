#pragma once

#include <string_view>

namespace browser {

// The whole program on the console's installed backend: start-up, the
// main loop, shutdown. Returns the exit code. `se_manca_la_lista` goes on
// the normal screen below the error box when there is no country list.
int avvio(std::string_view se_manca_la_lista = {});

} // namespace browser

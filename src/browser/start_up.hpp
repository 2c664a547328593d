#pragma once

#include <string_view>

namespace browser {

// The whole program on the console's installed backend: start-up, the
// main loop, shutdown. Returns the exit code. `se_manca_la_lista` goes on
// the normal screen below the error box when there is no country list.
// `archivio_nuovo`, when not empty, is the archive this first start has
// just made: a notice says where it is and waits for ENTER.
int avvio(std::string_view se_manca_la_lista = {}, std::string_view archivio_nuovo = {});

} // namespace browser

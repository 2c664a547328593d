// F6 on the country list, with `cluster` in quivo.conf: the latest
// 11-metre spots, newest at the top, each with what the archive knows of
// its call; the arrows choose, INVIO takes the spot into a new QSO, ESC
// goes back. The list and the connection's state follow the node while
// the screen waits for keys.
#pragma once

#include "archive/country_list.hpp"
#include "cluster/spot.hpp"
#include "cluster/verdict_index.hpp"

#include <optional>
#include <string>

namespace cluster {

// The spot rows: ten, rows 10 to 19.
inline constexpr int prima_riga_spot = 10, spot_per_pagina = 10;

// The verdict in the list's column (at most 22 characters).
std::string verdetto_breve(const verdetto& v);

// The screen until ESC or INVIO: the spot chosen with INVIO, or nothing.
std::optional<spot> schermo_degli_spot();

// F6: the screen, then for a spot chosen the new-QSO form in its
// country, ENTER on the empty frequency and call sign taking the spot's.
// A spot whose country can't be told comes back, for the operator to
// choose the country on the list (modulo_dallo_spot then).
std::optional<spot> comando_spot(archive::punt plist_inizio);

// The new-QSO form of country n with the values of `s` for ENTER.
void modulo_dallo_spot(archive::punt plist_inizio, int n, const spot& s);

} // namespace cluster

// One page of the country list: twelve rows of number, name and status,
// and the highlight of the current country.
#pragma once

#include "archive/country_list.hpp"

namespace browser {

// The status text (26 characters) and its colour.
const char* testo_stato(int qsl);
int colore_stato(int qsl);

// Draws the page from country p (number n); returns the country on row 12,
// or nullptr when the list ends before it.
punt vedi(int n, punt p);
// Highlights page row na; nb and p_aux are the number and country of row 1.
void evidenzia(int na, int nb, punt p_aux);
void non_evidenzia(int na, int nb, punt p_aux);

} // namespace browser

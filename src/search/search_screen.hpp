// F5: the search of the whole archive on screen, ten matches a page, and
// its printout.
#pragma once

#include "archive/country_list.hpp"

#include <string>

namespace search {

// The search text on row 23: a1 characters at most; a2 0 CALL, 1 NOME,
// 2 CLUB; a3 0 fills the text with '_' to a1, 1 leaves it as typed.
std::string immetti_dato(int a1, int a2, int a3);

// The results window of page cp1 for kind cp2.
void riscrive_finestra_2(int cp1, int cp2);

// Lists the matches: 1 when the operator asks for the printout, 0 when
// not (or after ESC at a page prompt), -1 when nothing matched.
int ricerca_e_stampa(punt pl1, const std::string& s1, int a1, int a2, int a3);

// The same matches on paper, after the printer dialogue.
void stampa_dati_ricerca(punt pl1, const std::string& s1, int a1, int a2, int a3);

// F5: the kind's key, the prompt, the listing and the printout.
void comando_ricerca(punt pl1);

} // namespace search

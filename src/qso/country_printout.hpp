// A country's QSOs on paper: the page header, the country, every record of
// its file and the totals the QSO pages show. Runs the printer dialogue
// itself and prints only when the printer is ready.
#pragma once

#include "archive/country_list.hpp"

namespace qso {

// q1 records, q2 of them confirmed ("Ok"), q3 awaiting ("Sn"): the counts
// the view took from the file.
void stampa_qso_del_paese(int numero_country, const record_lista* pl, int q1, int q2, int q3);

} // namespace qso

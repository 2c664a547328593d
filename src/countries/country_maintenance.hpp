// Renaming the current country and appending a new one at the end, with
// country.lst and the list in memory changed together: the list changes
// only once the file has been rewritten.
#pragma once

#include "archive/country_list.hpp"

#include <string>
#include <string_view>

namespace countries {

// The typed name (blanks as '_'), at most a1 characters, unfilled.
std::string immetti_country(int a1);

// Rewrites country.lst through country.tmp: g1 0 replaces the name at
// position j1, otherwise js is appended as position j1 (the number of
// countries + 1). Returns 0, or the errno of what failed (EINVAL when
// the file no longer holds the countries the list has).
int registra_new_country(int j1, std::string_view js, int g1);

// Rename country p1 after "Confermi la modifica...": file first, then
// the node's name; its status stays.
void modifica_paese(punt pl1, int p1, const std::string& s1);
// Appends s1 as country N + 1, with the status its file (if one is
// already there) gives it.
void aggiungi_nuovo_paese(elenco_paesi& elenco, const std::string& s1);

// F3: m rename country n, i append, s print the country list, ESC back.
void comando_paesi(elenco_paesi& elenco, int n);

} // namespace countries

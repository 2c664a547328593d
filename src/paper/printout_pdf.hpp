// A printout as the printer port receives it (code page 437, lines ended
// LF CR), laid out on pages as a line printer would print it and drawn as
// a PDF: 80 columns of DejaVu Sans Mono across the page.
#pragma once

#include "paper/pdf_document.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace paper {

inline constexpr int colonne = 80;

// One printed page: its lines as code page 437 bytes, no control byte left.
using pagina_stampata = std::vector<std::string>;

// The pages of the bytes: LF goes to a new line and CR back to its start
// (what follows prints over it), a tab to the next multiple of 8, a form
// feed to a new page; a line longer than 80 columns goes on on the next
// one. A page holds `righe` lines, and each page header (the empty line,
// the header line and its rule) starts a new page, so that two printouts
// never share one. Other control bytes print as the glyphs the screen
// shows for them.
std::vector<pagina_stampata> impagina(std::string_view byte, int righe);

// The PDF of the bytes on pages of the given size: 0, or the errno. A
// printout with nothing on it gives no page and ENODATA.
int pdf_della_stampa(std::string_view byte, formato_pagina formato, std::string& pdf);

} // namespace paper

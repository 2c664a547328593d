// The printer dialogue and the helpers every printout shares. A caller
// runs messaggio_stampante() and prints only when it returns 0; printouts
// start with stampa_titolo() and end on screen with stampa_eseguita().
#pragma once

#include <cstdint>
#include <string_view>

namespace print {

// Asks for the printer, reads its status once: 0 ready ("Stampa in
// corso....." stays on screen), 1 printer fault, 2 out of paper.
// `genere` names the printout in the PDF's file name when the settings
// send printouts to a folder.
int messaggio_stampante(std::string_view genere = "stampa");
// What a status byte means to the dialogue: 0 ready, 1 fault (I/O error,
// acknowledge and not busy all set), 2 out of paper (I/O error and out of
// paper; it wins over the fault).
int classifica_stato(std::uint8_t stato);
// The print-done box: 4 s, then "Premi INVIO per ritornare ai prefissi".
void stampa_eseguita();
// 0 when another accompanying sheet is wanted, 1 when not.
int messaggio_ancora();
// The three-line page header.
void stampa_titolo();
// A stored string to the printer, each '_' as a blank; lc 0 ends the line.
void scrivi_stampa(std::string_view ss, int lc);
// Bytes to the printer exactly as given ("\n\r" ends a printed line).
void invia(std::string_view byte);
// The slice of a record to the printer, each '_' as a blank.
void stampa_parti_di_stringa2(std::string_view ks1, int ki1, int ki2);

} // namespace print

// Typing a whole QSO on the entry screen, key by key as an operator does.
#pragma once

#include "support/tmux_session.hpp"

#include <string>

namespace prova {

// The date, time and frequency as their numbers (each ended by ENTER),
// the mode digit, call sign, name and location (each ended by ENTER) and
// the QSL digit: 05/03/1998 14:07 27155 kHz, as in the manual's example.
inline void digita_qso(sessione_tmux& t, const std::string& modo, const std::string& nominativo,
                       const std::string& nome, const std::string& qth, const std::string& qsl) {
    for (const char* campo : {"5", "3", "1998", "14", "7", "27155"}) {
        t.testo(campo);
        t.tasti({"Enter"});
    }
    t.testo(modo);
    for (const std::string& testo : {nominativo, nome, qth}) {
        t.testo(testo);
        t.tasti({"Enter"});
    }
    t.testo(qsl);
}

} // namespace prova

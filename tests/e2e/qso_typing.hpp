// Typing a whole QSO on the entry screen, key by key as an operator does.
#pragma once

#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace prova {

// From the country list, F4: the new QSO form of the current country on
// screen (ASSERT_TRUE it: a failure shows the screen).
inline ::testing::AssertionResult apri_il_modulo(sessione_tmux& t) {
    t.tasti({"F4"});
    if (!t.aspetta("Legenda")) return ::testing::AssertionFailure() << t.schermo();
    return ::testing::AssertionSuccess();
}

// From the country list, the current country's QSOs (`totali` of them),
// `e` and ENTER: its first QSO in the editor, which asks for the field.
inline ::testing::AssertionResult apri_il_primo_qso(sessione_tmux& t, int totali) {
    t.tasti({"Enter"});
    if (!t.aspetta("QSO totali: " + std::to_string(totali))) return ::testing::AssertionFailure() << t.schermo();
    t.testo("e");
    if (!t.aspetta("per selezionare il QSO")) return ::testing::AssertionFailure() << t.schermo();
    t.tasti({"Enter"});
    if (!t.aspetta("per scegliere il campo da modificare")) return ::testing::AssertionFailure() << t.schermo();
    return ::testing::AssertionSuccess();
}

// The date, time and frequency as their numbers, each ended by ENTER:
// 05/03/1998 14:07 27155 kHz, as in the manual's example.
inline void digita_data_ora_frequenza(sessione_tmux& t) {
    for (const char* campo : {"5", "3", "1998", "14", "7", "27155"}) {
        t.testo(campo);
        t.tasti({"Enter"});
    }
}

// The date, time and frequency as above, the mode digit, call sign, name
// and location (each ended by ENTER) and the QSL digit.
inline void digita_qso(sessione_tmux& t, const std::string& modo, const std::string& nominativo,
                       const std::string& nome, const std::string& qth, const std::string& qsl) {
    digita_data_ora_frequenza(t);
    t.testo(modo);
    for (const std::string& testo : {nominativo, nome, qth}) {
        t.testo(testo);
        t.tasti({"Enter"});
    }
    t.testo(qsl);
}

} // namespace prova

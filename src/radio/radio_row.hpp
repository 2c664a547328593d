// A row of a screen that shows what the radio says, so that the operator
// sees what ENTER on the frequency will take: kept up to date beside the
// key wait for as long as the object lives. Without a radio in quivo.conf
// it writes nothing and asks nothing.
#pragma once

#include "platform/conio.hpp"
#include "radio/radio_reading.hpp"

#include <string>
#include <string_view>

namespace radio {

// Where the text starts, and how wide it may be: the row's columns 4 to 79.
inline constexpr int colonna_della_riga = 4, larghezza_della_riga = 76;
// On the black row: a frequency the form takes, one it refuses, none.
inline constexpr platform::colore colore_letta = platform::colore::ciano_chiaro,
                                 colore_fuori_banda = platform::colore::giallo,
                                 colore_muta = platform::colore::rosso_chiaro;

// The row for a reading of the daemon `demone` ("rigctld localhost:4532"):
// its text (plain ASCII, at most larghezza_della_riga) and colour.
struct testo_riga {
    std::string testo;
    platform::colore colore = colore_letta;
};
testo_riga testo_della_riga(const lettura& l, std::string_view demone);

class riga_della_radio {
public:
    explicit riga_della_radio(int riga);
    ~riga_della_radio();
    riga_della_radio(const riga_della_radio&) = delete;
    riga_della_radio& operator=(const riga_della_radio&) = delete;

private:
    int riga_prima_ = 0;
    bool attiva_ = false;
};

} // namespace radio

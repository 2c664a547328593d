#include "help/help.hpp"
#include "platform/conio.hpp"
#include "platform/cp437.hpp"

#include "support/scripted_console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using platform::cp437;
using prova::cella;
using prova::testo;

constexpr int menu = -1, uscito = -2;

// The blue window's solid fill.
bool fondo(const platform::cella& z) { return z.car == 219 && z.testo == 1; }
// A cell a person sees as empty.
bool vuota(const platform::cella& z) { return z.car == ' ' || fondo(z); }

// The text from (x, y) for n cells, empty cells as blanks.
std::string visibile(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += vuota(cella(x + i, y)) ? ' ' : static_cast<char>(cella(x + i, y).car);
    return s;
}

const char* const titoli[help::numero_pagine] = {
    "CHE COSA E' IL QUIVO",
    "COME INSERIRE UN NUOVO QSO",
    "COME CONSULTARE I QSO GIA' PRESENTI",
    "COME CAMBIARE I DATI DI UN COLLEGAMENTO",
    "STATISTICHE DI COUNTRIES OPPURE QSO",
    "COME RICERCARE UN DATO PRESENTE IN ARCHIVIO",
    "COME MODIFICARE, AGGIUNGERE O STAMPARE UN COUNTRY NELLA LISTA",
    "OPZIONE RIOR, RIORDINA L'ARCHIVIO RELATIVO AD UN COUNTRY",
    "OPZIONE ALTRO, ALTRE POSSIBILITA' OFFERTE DAL QUIVO",
    "NOTE CIRCA L'AUTORE DEL PROGRAMMA",
};

// The body rows each page must fill.
const std::pair<int, int> corpo[help::numero_pagine] = {
    {9, 21}, {9, 20}, {9, 21}, {9, 21}, {9, 17}, {8, 21}, {9, 19}, {9, 17}, {9, 20}, {9, 20}};

// Which screen the help shows once the keys have run out: the menu, a
// page, or `uscito` when the visit ended.
int dove(prova::console_scriptata& c, const std::string& tasti) {
    platform::azzera_schermo();
    c.dimentica_eventi();
    c.premi(tasti);
    try {
        help::help();
        EXPECT_FALSE(c.tasti_rimasti()) << tasti << ": keys left after the help ended";
        return uscito;
    } catch (const prova::tasti_finiti&) {
    }
    if (testo(10, 11, 5) == "Tasto") return menu;
    for (int k = 0; k < help::numero_pagine; ++k)
        if (testo(5, 7, static_cast<int>(std::string(titoli[k]).size())) == titoli[k]) return k;
    ADD_FAILURE() << tasti << ": neither the menu nor a page\n" << prova::schermata();
    return uscito;
}

TEST(Help, Transizioni) {
    prova::console_scriptata c;
    const std::string cinque = " SPACE SPACE SPACE SPACE SPACE";
    struct caso {
        std::string tasti;
        int schermo;
        int beep;
    };
    const std::vector<caso> casi = {
        {"", menu, 1},
        {"ESC", uscito, 1},
        {"SPACE a A ENTER F2 BS", menu, 1},
        {"0", 0, 2},
        {"7", 7, 2},
        {"0x00 0x33", 3, 2}, // an extended key whose second code is '3'
        {"4" + cinque, 9, 7},
        {"4" + cinque + " SPACE SPACE", 9, 7},
        {"9 SPACE", 9, 2},
        {"2 a x F1 UP", 2, 2},
        {"3 ENTER", menu, 3},
        {"3 ENTER 8", 8, 4},
        {"9 ENTER ESC", uscito, 3},
        {"5 ESC", uscito, 2},
        {"4" + cinque + " ESC", uscito, 7},
        {"1 SPACE ENTER 6 SPACE ENTER ESC", uscito, 7},
    };
    for (const caso& k : casi) {
        EXPECT_EQ(dove(c, k.tasti), k.schermo) << k.tasti;
        EXPECT_EQ(c.beep(), k.beep) << k.tasti;
    }
}

TEST(Help, IngressoDisegnaLaBandaDelTitoloEIlMenu) {
    prova::console_scriptata c;
    ASSERT_EQ(dove(c, ""), menu);
    EXPECT_EQ(testo(10, 2, 5), "QUIVO");
    EXPECT_EQ(cella(1, 6), (platform::cella{201, 11, 1}));
    EXPECT_EQ(cella(1, 23), (platform::cella{200, 11, 1}));
    EXPECT_EQ(testo(26, 7, 29), "Benvenuti nell'HELP del QUIVO");
    EXPECT_EQ(cella(26, 7).testo, 2);
    EXPECT_EQ(cella(11, 8).testo, 15);
    EXPECT_EQ(cella(10, 11), (platform::cella{'T', 3, 1}));
    for (int k = 0; k < help::numero_pagine; ++k) {
        EXPECT_EQ(cella(12, 12 + k), (platform::cella{static_cast<std::uint8_t>('0' + k), 14, 1}));
        EXPECT_EQ(cella(18, 12 + k).testo, 15);
    }
    EXPECT_EQ(testo(18, 12, 19), cp437("Che cosa è il QUIVO").vista());
    EXPECT_EQ(testo(18, 18, 61), "Come modificare, aggiungere o stampare un country nella lista");
    EXPECT_EQ(testo(18, 20, 50), cp437("Opzione ALTRO, altre possibilità offerte dal QUIVO").vista());
    EXPECT_EQ(testo(9, 22, 63), "Premi un tasto da 0 a 9 , ESC per ritornare al countries prefix");
    EXPECT_EQ(cella(9, 22).testo, 2);
}

// Every page in the layout of the help window, drawn on a blank screen.
TEST(Help, ImpaginazioneDiOgniPagina) {
    prova::console_scriptata c;
    for (int k = 0; k < help::numero_pagine; ++k) {
        SCOPED_TRACE("page " + std::to_string(k));
        platform::azzera_schermo();
        help::pagine[k]();
        const std::string schermo = prova::schermata();
        const std::string titolo = titoli[k];
        EXPECT_EQ(testo(5, 7, static_cast<int>(titolo.size())), titolo) << schermo;
        EXPECT_EQ(cella(5, 7).testo, 14);
        EXPECT_EQ(visibile(2, 7, 3), "   ");
        for (int r : {1, 5, 24, 25}) EXPECT_EQ(prova::riga(r), std::string(80, ' ')) << r;
        for (int r = 6; r <= 23; ++r) {
            EXPECT_EQ(cella(80, r).testo, 11) << "frame overwritten on row " << r << "\n" << schermo;
            for (int x = 1; x <= 80; ++x)
                EXPECT_TRUE(fondo(cella(x, r)) || cella(x, r).sfondo == 1) << x << "," << r;
        }
        const auto [primo, ultimo] = corpo[k];
        EXPECT_NE(visibile(4, primo, 76), std::string(76, ' ')) << "row " << primo << " empty";
        EXPECT_NE(visibile(4, ultimo, 76), std::string(76, ' ')) << "row " << ultimo << " empty";
        bool frecce = false;
        for (int r = 8; r <= 21; ++r) {
            EXPECT_EQ(visibile(2, r, 2), "  ") << "text left of column 4 on row " << r;
            if (r < primo || r > ultimo) {
                EXPECT_EQ(visibile(2, r, 78), std::string(78, ' ')) << "text outside the body on row " << r;
            }
            for (int x = 4; x <= 79; ++x) {
                const platform::cella& z = cella(x, r);
                // A UTF-8 literal that missed its conversion shows up as
                // box-drawing bytes.
                EXPECT_TRUE(vuota(z) || z.car < 176 || z.car > 223) << x << "," << r << "\n" << schermo;
                if (z.car == 24 || z.car == 25) frecce = true;
            }
        }
        EXPECT_EQ(frecce, k == 0 || k == 2 || k == 3) << schermo;
        const bool ultima = k == help::numero_pagine - 1;
        const std::string piede =
            ultima ? std::string(cp437("Premi INVIO per ritornare al menù, ESC per ritornare al "
                                       "countries prefix").vista())
                   : std::string(cp437("Premi INVIO per il menù, SPAZIO per pag successiva, ESC "
                                       "per uscire dall'help").vista());
        const int x = ultima ? 5 : 4;
        EXPECT_EQ(testo(x, 22, static_cast<int>(piede.size())), piede) << schermo;
        EXPECT_EQ(cella(x, 22).testo, 2);
    }
}

// Colours of the body: white, but for the words each page draws apart.
TEST(Help, ColoriDelCorpo) {
    prova::console_scriptata c;
    const std::string argomento_2 = std::string(cp437("Come consultare i QSO già presenti").vista());
    for (int k = 0; k < help::numero_pagine; ++k) {
        SCOPED_TRACE("page " + std::to_string(k));
        platform::azzera_schermo();
        help::pagine[k]();
        std::string marroni, neri, gialli;
        for (int r = 8; r <= 21; ++r)
            for (int x = 4; x <= 79; ++x) {
                const platform::cella& z = cella(x, r);
                if (vuota(z)) continue;
                if (z.testo == 6) marroni += static_cast<char>(z.car);
                else if (z.testo == 0) neri += static_cast<char>(z.car);
                else if (z.testo == 14) gialli += static_cast<char>(z.car);
                else EXPECT_EQ(z.testo, 15) << x << "," << r;
            }
        EXPECT_EQ(marroni, k == 2 ? "Sn" : "");
        EXPECT_EQ(neri, k == 3 ? "\x10\x11" : "");
        std::string senza_spazi;
        for (char ch : argomento_2)
            if (ch != ' ') senza_spazi += ch;
        EXPECT_EQ(gialli, k == 3 ? senza_spazi : "");
    }
}

// Page 0, the country list's, names F6 for the cluster's spots.
TEST(Help, LaPagina0NominaF6) {
    prova::console_scriptata c;
    platform::azzera_schermo();
    help::pagina_0();
    EXPECT_EQ(visibile(4, 21, 76), "quivo.conf, F6 mostra gli spot del DX cluster; INVIO su uno apre il suo QSO.")
        << prova::schermata();
    EXPECT_TRUE(prova::mostra("Con un cluster in")) << prova::schermata();
}

// Page 1 tells how each field of the form ends, as the form reads it: the
// date and the time as numbers each closed by INVIO, mode and QSL as one
// key alone.
TEST(Help, LaPagina1DiceComeFinisceOgniCampo) {
    prova::console_scriptata c;
    platform::azzera_schermo();
    help::pagina_1();
    // The body as one text, a row's end as a blank.
    std::string corpo_1;
    for (int r = 9; r <= 20; ++r) {
        const std::string riga = visibile(4, r, 76);
        corpo_1 += riga.substr(0, riga.find_last_not_of(' ') + 1) + " ";
    }
    for (const char* detto : {"tre numeri (giorno, mese, anno)", "chiuso da INVIO", "un tasto solo"})
        EXPECT_NE(corpo_1.find(detto), std::string::npos) << detto << "\n" << prova::schermata();
    EXPECT_EQ(corpo_1.find("ognuno con INVIO"), std::string::npos) << prova::schermata();
}

TEST(Help, LaPagina9ParlaDelProgetto) {
    prova::console_scriptata c;
    platform::azzera_schermo();
    help::pagina_9();
    EXPECT_TRUE(prova::mostra("GPL-3.0-or-later")) << prova::schermata();
    EXPECT_TRUE(prova::mostra("issue tracker")) << prova::schermata();
    EXPECT_TRUE(prova::mostra("lpt1.prn")) << prova::schermata();
    EXPECT_TRUE(prova::mostra("quaderno di stazione per gli operatori CB")) << prova::schermata();
    // QUIVO on its own terms, not measured against another program.
    for (const char* altro : {"DOS", "stesse", "stessi", "adattamenti", "originale"})
        EXPECT_FALSE(prova::mostra(altro)) << altro << "\n" << prova::schermata();
}

} // namespace

// Tokens longer than the screens show, put there by hand: a copy made by
// any change writes every token it does not change byte for byte.
#include "browser/start_up.hpp"
#include "platform/conio.hpp"

#include "support/scripted_console.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The keys of one QSO typed at F4 (confirmed with "e" after them).
const std::string un_qso = "5 ENTER 3 ENTER 1998 ENTER 14 ENTER 7 ENTER 27155 ENTER 0 "
                           "AB SPACE 12 ENTER XY ENTER ZZ SPACE ZZ ENTER 1 ";

std::string record(const char* data, const char* qsl) {
    std::string r = std::string(data) + "_12:00_27125_AM____IZ1ABC";
    r.resize(71, '_');
    return r + qsl;
}

struct caso {
    const char* nome;
    std::string file;  // the file the change rewrites
    std::string tasti; // the change, from the country list
};

TEST(TokenLunghi, OgniCopiaLiScriveInteri) {
    const std::string qso_lungo = record("01/01/2001", "__________") + std::string(10, 'q') + "Ok";
    const std::string paese_lungo = std::string(80, 'P') + "_del_Nord_Est";
    ASSERT_EQ(qso_lungo.size(), 93u);
    const caso casi[] = {
        {"new QSO", "2.cnt", "DOWN F4 " + un_qso + "e"},
        {"another QSO edited", "2.cnt", "DOWN ENTER e ENTER DOWN DOWN DOWN DOWN DOWN DOWN DOWN ENTER 1 ESC"},
        {"another QSO deleted", "2.cnt", "DOWN ENTER e ENTER BS s ESC"},
        {"re-ordering", "2.cnt", "DOWN r SPACE"},
        {"another country renamed", "country.lst", "DOWN F3 m Nuovo ENTER s"},
        {"a country appended", "country.lst", "F3 i Ultimo ENTER"},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        prova::cartella_temporanea dir;
        prova::console_scriptata c;
        prova::scrivi_file("country.lst", prova::file_archivio({paese_lungo, "Due", "Tre"}));
        prova::scrivi_file("2.cnt", prova::file_archivio({record("09/09/2009", "Sn"), qso_lungo,
                                                          record("02/02/2002", "Sn")}));
        const std::string prima = prova::leggi_file(k.file);
        c.premi(k.tasti);
        try {
            browser::avvio();
        } catch (const prova::tasti_finiti&) {
        }
        const std::string dopo = prova::leggi_file(k.file);
        EXPECT_NE(dopo, prima) << "the change was made";
        const std::string& lungo = k.file == "2.cnt" ? qso_lungo : paese_lungo;
        EXPECT_NE(("\n" + dopo).find("\n" + lungo + "\r\n"), std::string::npos) << dopo;
        if (k.file == "2.cnt") {
            EXPECT_EQ(prova::leggi_file("country.lst"), prova::file_archivio({paese_lungo, "Due", "Tre"}));
        }
    }
}

} // namespace

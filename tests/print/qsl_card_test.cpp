/*
 * Prints QSL cards from 73-character records and compares the captured printer bytes with a card
 * drawn as UTF-8 text. A test calls print::stampa_della_qsl, then prova::stampato closes the port
 * and returns the capture, which righe cuts into lines for the checks of width and position. The
 * drawing goes through in_cp437 first, because the capture holds one byte per character.
 */
#include "print/qsl_card.hpp"

#include "platform/cp437.hpp"
#include "printout.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A UTF-8 text as the code page 437 bytes the printer gets.
std::string in_cp437(std::string_view utf8) {
    std::string s;
    for (std::size_t i = 0; i < utf8.size();) {
        // decodifica_utf8 moves i past the character it reads, so the loop has no step of its own.
        const char32_t u = platform::decodifica_utf8(utf8, i);
        s += static_cast<char>(u < 128 ? static_cast<int>(u) : platform::byte_di(u));
    }
    return s;
}

// Cuts at LF CR and drops the pair. An empty line stays in the result as an empty string, so the
// indices match the printed rows.
std::vector<std::string> righe(const std::string& stampa) {
    std::vector<std::string> v;
    std::size_t i = 0, j;
    while ((j = stampa.find("\n\r", i)) != std::string::npos) {
        v.push_back(stampa.substr(i, j - i));
        i = j + 2;
    }
    EXPECT_EQ(i, stampa.size()) << "every line ends with LF CR, nothing follows";
    return v;
}

std::string cartolina(const char* chiusura) {
    return in_cp437(R"(╔════════════════════════════════════════╤══════════════════════╗
║ QSL n.                                 │                      ║
║ Dear friend, I'm very happy to confirm │                      ║
║ nice QSO date 05/03/1998 at 14:07      │                      ║
║ mode USB on frequency 27155 KHz.       │                      ║
║ Your signal was R =    and S =     db  │                      ║
║ with QRM QRN QSB                       │                      ║
╟────────────────────────────────────────┤                      ║
║ TX-RX                                  │                      ║
║ AMPL                                   │ TO: AB 12            ║
║ MIC                                    │                      ║
║ ANT                                    │     XY               ║
╟────────────────────────────────────────┤                      ║
║ I hope to meet you again on the air.   │     ZZ ZZ            ║
║ Good DX, 73+51+55+88 to you and your   │                      ║
║ family from                            │  ___________________ ║
║                                        │                      ║
║                                        │  ___________________ ║
║                                )" + std::string(chiusura) +
                    R"( QSL │                      ║
╚════════════════════════════════════════╧══════════════════════╝
)");
}

class Qsl : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
    // Runs before the fixture's members are destroyed, so the port is closed while dir still
    // exists.
    void TearDown() override { platform::chiudi_porta(); }
};

// The first 71 characters of a record; the test adds the two of the QSL field. The fields have
// fixed widths and are filled with _.
const std::string esempio = "05/03/1998_14:07_27155_USB___AB_12_________XY___________ZZ_ZZ__________";

TEST_F(Qsl, LaCartolinaRigaPerRiga) {
    struct caso {
        const char* qsl;
        const char* chiusura;
    };
    // Only Ok closes the card with TNX; Sn and -- both give PSE.
    for (const caso& k : {caso{"Ok", "TNX"}, caso{"Sn", "PSE"}, caso{"--", "PSE"}}) {
        const std::string record = esempio + k.qsl;
        ASSERT_EQ(record.size(), 73u);
        print::stampa_della_qsl(record);
        const std::string carta = prova::stampato();
        // Without the old capture, the next case can't read the previous card by mistake.
        std::filesystem::remove(platform::nome_porta);

        ASSERT_TRUE(carta.starts_with(prova::intestazione + "\n\r")) << "the header, then an empty line";
        std::string corpo = carta.substr(prova::intestazione.size() + 2);
        std::string atteso = cartolina(k.chiusura);
        std::string atteso_dos;
        // The drawing has bare line feeds, so each becomes the LF CR that the printer gets.
        for (char ch : atteso) atteso_dos += ch == '\n' ? std::string("\n\r") : std::string(1, ch);
        EXPECT_EQ(corpo, atteso_dos) << k.qsl;
        const auto v = righe(corpo);
        EXPECT_EQ(v.size(), 20u);
        for (const auto& r : v) EXPECT_EQ(r.size(), 65u) << r;
        // Fixed numbers for the corner and the junctions: unlike the expected card, they don't
        // depend on platform::byte_di.
        EXPECT_EQ(static_cast<unsigned char>(v[0][0]), 201);
        EXPECT_EQ(static_cast<unsigned char>(v[0][41]), 209);
        EXPECT_EQ(static_cast<unsigned char>(v[19][41]), 207);
        EXPECT_EQ(static_cast<unsigned char>(v[7][41]), 180);
    }
}

TEST_F(Qsl, CampiPieniEModoDiDueLettere) {
    const std::string record =
        "31/12/2025_23:59_29000_AM____ABCDEFGHIJKLM_Nome_Lungo12_Citt\x85_di_Mare__--";
    ASSERT_EQ(record.size(), 73u);
    print::stampa_della_qsl(record);
    const auto v = righe(prova::stampato());
    ASSERT_EQ(v.size(), 24u);
    // The card starts at index 4, after the three lines of the page header and an empty one.
    for (std::size_t i = 4; i < v.size(); ++i) EXPECT_EQ(v[i].size(), 65u) << i << ": " << v[i];
    EXPECT_EQ(v[8].substr(1, 37), " mode AM  on frequency 29000 KHz.    ");
    EXPECT_EQ(v[13].substr(42), " TO: ABCDEFGHIJKLM    " + in_cp437("║"));
    EXPECT_EQ(v[15].substr(42, 20), "     Nome Lungo12   ");
    // Byte 0x85 is à in code page 437: it must arrive as it is in the record, while each _ becomes
    // a blank.
    EXPECT_EQ(v[17].substr(42, 22), "     Citt\x85 di Mare    ");
    EXPECT_EQ(v[22].substr(33, 3), "PSE");
}

} // namespace

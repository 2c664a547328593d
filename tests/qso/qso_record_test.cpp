#include "archive/qso_record.hpp"
#include "console/stored_text.hpp"
#include "platform/conio.hpp"

#include "support/scripted_console.hpp"

#include <gtest/gtest.h>

namespace {

const std::string esempio = "05/03/1998_14:07_27155_USB___AB_12_________XY___________ZZ_ZZ__________Ok";

TEST(RecordQso, EsempioCostruitoCampoPerCampo) {
    const std::string r = archive::costruisci_record("05/03/1998", "14:07", "27155", "USB", "AB 12", "XY",
                                                 "ZZ ZZ", "Ok");
    EXPECT_EQ(r, esempio);
    ASSERT_EQ(r.size(), archive::lunghezza_record);
    const struct {
        archive::campo c;
        const char* valore;
    } campi[] = {{archive::data, "05/03/1998"}, {archive::ora, "14:07"}, {archive::frequenza, "27155"},
                 {archive::modo, "USB"}, {archive::nominativo, "AB_12________"},
                 {archive::nome, "XY__________"}, {archive::qth, "ZZ_ZZ________"}, {archive::qsl, "Ok"}};
    for (const auto& k : campi) EXPECT_EQ(archive::parte(r, k.c.inizio, k.c.larghezza), k.valore);
    // Every character outside a field is the filler.
    for (std::size_t i : {10u, 16u, 22u, 26u, 27u, 28u, 42u, 55u, 69u, 70u}) EXPECT_EQ(r[i], '_') << i;

    // Shown from column 4, the fields stand at their columns.
    prova::console_scriptata c;
    platform::gotoxy(4, 10);
    console::stampa_parti_di_stringa(r, 0, 73, 1);
    EXPECT_EQ(prova::testo(4, 10, 73),
              "05/03/1998 14:07 27155 USB   AB 12         XY           ZZ ZZ          Ok");
}

TEST(RecordQso, CampiDiTestoVuotiEConBlanchi) {
    const std::string vuoto = archive::costruisci_record("01/01/2000", "00:00", "27000", "AM_", "", "", "", "--");
    EXPECT_EQ(archive::parte(vuoto, 43, 12), std::string(12, '_'));
    EXPECT_EQ(archive::campo_di_testo("A B", 12), "A_B_________");
    EXPECT_EQ(archive::campo_di_testo("ABCDEFGHIJKLMNOP", 13), "ABCDEFGHIJKLM");

    prova::console_scriptata c;
    platform::gotoxy(1, 5);
    EXPECT_EQ(console::stampa_parti_di_stringa(vuoto, 43, 12, 1), '_'); // the stored first character
    EXPECT_EQ(prova::testo(1, 5, 12), std::string(12, ' '));
    platform::gotoxy(1, 6);
    console::stampa_parti_di_stringa(vuoto, 23, 3, 1);
    EXPECT_EQ(prova::testo(1, 6, 4), "AM  ");
    // Switch 0: nothing written, the first character returned.
    platform::gotoxy(1, 7);
    EXPECT_EQ(console::stampa_parti_di_stringa(vuoto, 71, 1, 0), '-');
    EXPECT_EQ(platform::wherex(), 1);
    EXPECT_FALSE(archive::confermato(vuoto));
    EXPECT_FALSE(archive::in_attesa(vuoto));
}

TEST(RecordQso, TabelleDiModoEQsl) {
    const char* modi[] = {"USB", "LSB", "AM_", "FM_", "CW_", "DIG"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(archive::codice_modo(i), modi[i]);
        EXPECT_EQ(archive::cifra_del_modo(modi[i][0]), i);
    }
    const char* qsl[] = {"Sn", "Ok", "--"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(archive::codice_qsl(i), qsl[i]);
        EXPECT_EQ(archive::cifra_del_qsl(qsl[i][0]), i);
    }
    EXPECT_EQ(archive::codice_modo(6), "");
    EXPECT_EQ(archive::codice_qsl(-1), "");
    EXPECT_EQ(archive::cifra_del_modo('X'), -1);
}

TEST(RecordQso, UnTokenCortoNonVieneLettoOltreLaFine) {
    prova::console_scriptata c;
    const std::string corto = "05/03/1998_14";
    platform::gotoxy(1, 3);
    EXPECT_EQ(console::stampa_parti_di_stringa(corto, 11, 5, 1), '1');
    EXPECT_EQ(prova::testo(1, 3, 3), "14 ");
    EXPECT_EQ(platform::wherex(), 3);
    EXPECT_EQ(console::stampa_parti_di_stringa(corto, 71, 2, 1), '\0');
    EXPECT_EQ(platform::wherex(), 3);
}

TEST(RecordQso, ChiaveDelNominativo) {
    const struct {
        const char* nominativo;
        const char* chiave;
    } casi[] = {
        {"1at123", "1AT123"}, {"1AT_123", "1AT123"}, {"1AT_123______", "1AT123"},
        {" 1 at 123 ", "1AT123"}, {"", ""}, {"\x8a\xe9z", "\x8a\xe9Z"},
    };
    for (const auto& c : casi) EXPECT_EQ(archive::chiave_nominativo(c.nominativo), c.chiave) << c.nominativo;
}

} // namespace

#include "qso/reorder.hpp"
#include "archive/qso_record.hpp"
#include "archive/write_error.hpp"
#include "platform/conio.hpp"

#include "support/scripted_console.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using prova::testo;

// A QSO at the date and time given, told apart by its call sign.
std::string qso_a(const char* data, const char* ora, const std::string& qrz) {
    return archive::costruisci_record(data, ora, "27155", "USB", qrz, "", "", "--");
}

// The selection the re-ordering is defined by: again and again the first
// record whose key is strictly smaller than every one before it.
std::vector<std::string> selezione(std::vector<std::string> v) {
    std::vector<std::string> fuori;
    std::vector<archive::chiave_qso> k;
    for (const auto& r : v) k.push_back(archive::chiave_di(r));
    while (!v.empty()) {
        std::size_t min = 0;
        for (std::size_t i = 1; i < v.size(); ++i) {
            const auto& a = k[i];
            const auto& b = k[min];
            if (a.anno < b.anno || (a.anno == b.anno && a.mese < b.mese) ||
                (a.anno == b.anno && a.mese == b.mese && a.giorno < b.giorno) ||
                (a.anno == b.anno && a.mese == b.mese && a.giorno == b.giorno && a.ora < b.ora) ||
                (a.anno == b.anno && a.mese == b.mese && a.giorno == b.giorno && a.ora == b.ora &&
                 a.minuto < b.minuto))
                min = i;
        }
        fuori.push_back(v[min]);
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(min));
        k.erase(k.begin() + static_cast<std::ptrdiff_t>(min));
    }
    return fuori;
}

std::string file_di(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& r : v) s += r + "\r\n";
    return s + "#FINE";
}

TEST(Riordino, ValoreDiUnaParte) {
    const struct {
        const char* testo;
        int k1, k2, valore;
    } casi[] = {
        {"05/03/1998", 0, 2, 5}, {"05/03/1998", 3, 2, 3}, {"05/03/1998", 6, 4, 1998},
        {"__/__/____", 6, 4, 0},  {"ab", 0, 2, 0},          {" 7", 0, 2, 7},
        {"1_", 0, 2, 1},          {"-3", 0, 2, -3},         {"2.9", 0, 3, 2},
        {"-2.9", 0, 4, -2},       {"1e", 0, 2, 1},          {"1e2x", 0, 4, 100},
        {"0x1A", 0, 4, 26},       {"9e99", 0, 4, INT_MAX},  {"nan", 0, 3, 0},
        {"12", 1, 5, 2},          {"12", 5, 2, 0},  // short records: as far as they go
    };
    for (const auto& k : casi)
        EXPECT_EQ(archive::restituisce_il_valore(k.testo, k.k1, k.k2), k.valore) << k.testo << " " << k.k1;
}

TEST(Riordino, LaChiaveLeggeOgniParteComeRestituisceIlValore) {
    // Digits alone take a shorter way; every other slice must read the same.
    for (const char* r : {"05/03/1998_14:07", "5_/0x/19e1_1.:-7", " 5/ 3/ 998_ 4: 7", "05/03/1998_14:0",
                          "0x/1e/nan__-1:2.", "05/03"}) {
        const archive::chiave_qso k = archive::chiave_di(r);
        const archive::chiave_qso attesa{archive::restituisce_il_valore(r, 6, 4), archive::restituisce_il_valore(r, 3, 2),
                                     archive::restituisce_il_valore(r, 0, 2), archive::restituisce_il_valore(r, 11, 2),
                                     archive::restituisce_il_valore(r, 14, 2)};
        EXPECT_EQ(k, attesa) << r;
    }
}

class RiordinoFile : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
};

TEST_F(RiordinoFile, CasiDellOrdine) {
    const std::string a = qso_a("12/03/1998", "10:15", "A"), b = qso_a("01/01/1997", "23:59", "B"),
                      c = qso_a("12/03/1998", "09:00", "C"), d = qso_a("31/12/1997", "23:59", "D"),
                      e = qso_a("01/01/1998", "00:00", "E"), f = qso_a("12/03/1998", "10:15", "F"),
                      g = qso_a("12/03/1998", "10:15", "G");
    const struct {
        std::vector<std::string> prima, dopo;
    } casi[] = {
        {{a, b, c}, {b, c, a}},
        {{e, d}, {d, e}},                      // year before month before day
        {{g, a, f}, {g, a, f}},                // equal keys keep their order
        {{a, b, f, c, g}, {b, c, a, f, g}},
        {{b, c, a}, {b, c, a}},                // already in order: rewritten the same
    };
    for (const auto& k : casi) {
        prova::scrivi_file("5.cnt", file_di(k.prima));
        EXPECT_EQ(qso::ordina_singolo_paese(5), 0);
        EXPECT_EQ(prova::leggi_file("5.cnt"), file_di(k.dopo));
        EXPECT_FALSE(prova::esiste("qso.tmp"));
    }
    // A file that lost "#FINE", in another layout: sorted and completed.
    prova::scrivi_file("5.cnt", a + "\n" + b + " " + c);
    EXPECT_EQ(qso::ordina_singolo_paese(5), 0);
    EXPECT_EQ(prova::leggi_file("5.cnt"), file_di({b, c, a}));
}

TEST_F(RiordinoFile, UnoONessunQsoRestanoComeSono) {
    const std::string uno = qso_a("01/01/2000", "10:00", "A");
    for (const std::string& contenuto : {std::string("#FINE"), uno + "\n#FINE", uno + "\r\n#FINE\r\n", std::string(""),
                                         uno}) {
        prova::scrivi_file("5.cnt", contenuto);
        EXPECT_EQ(qso::ordina_singolo_paese(5), 0);
        EXPECT_EQ(prova::leggi_file("5.cnt"), contenuto);
    }
    std::filesystem::remove("5.cnt");
    EXPECT_EQ(qso::ordina_singolo_paese(5), 0);
    EXPECT_FALSE(prova::esiste("5.cnt"));
    EXPECT_EQ(qso::esiste(5), 0);
}

TEST_F(RiordinoFile, UgualeAllaSelezioneSuUnFileRimescolato) {
    // Few distinct keys for many QSOs, so that most keys are shared, plus
    // hand-made records without digits and short tokens.
    std::mt19937 caso(1998);
    const char* date[] = {"01/01/2000", "31/12/1999", "01/02/2000", "15/06/1995", "__/__/____", "01/01/2000"};
    const char* ore[] = {"00:00", "23:59", "12:30", "__:__", "12:30"};
    std::vector<std::string> v;
    for (int i = 0; i < 1500; ++i)
        v.push_back(qso_a(date[caso() % 6], ore[caso() % 5], "Q" + std::to_string(i)));
    v.push_back("X");
    v.push_back("1998");
    v.push_back("01/01/2000_12");
    std::shuffle(v.begin(), v.end(), caso);
    prova::scrivi_file("9.cnt", file_di(v));
    EXPECT_EQ(qso::ordina_singolo_paese(9), 0);
    EXPECT_EQ(prova::leggi_file("9.cnt"), file_di(selezione(v)));
}

TEST_F(RiordinoFile, RiscritturaFallitaLasciaIlFile) {
    const std::string vecchio = file_di({qso_a("12/03/1998", "10:15", "A"), qso_a("01/01/1997", "23:59", "B")});
    prova::scrivi_file("5.cnt", vecchio);
    std::filesystem::create_directory("qso.tmp");
    EXPECT_EQ(qso::ordina_singolo_paese(5), EISDIR);
    EXPECT_EQ(prova::leggi_file("5.cnt"), vecchio);
}

TEST_F(RiordinoFile, UnFileCheNonSiLeggeNonERiscritto) {
    // A directory opens but every read of it fails: the error is told,
    // never taken for the end of an empty file.
    std::filesystem::create_directory("6.cnt");
    EXPECT_EQ(qso::ordina_singolo_paese(6), EISDIR);
    EXPECT_FALSE(prova::esiste("qso.tmp"));
}

class ComandoRiordino : public RiordinoFile {
protected:
    prova::console_scriptata c;
};

TEST_F(ComandoRiordino, FileMancante) {
    c.premi("r ENTER F1 SPACE");
    qso::riordina_il_paese(5);
    EXPECT_FALSE(c.tasti_rimasti());
    EXPECT_EQ(c.beep(), 1);
    EXPECT_TRUE(c.pause().empty());
    EXPECT_EQ(testo(3, 22, 75), "Impossibile il riordinamento, il file relativo al country scelto non esiste");
    EXPECT_EQ(testo(3, 23, 75), "               Premi SPAZIO per ritornare al countries prefix              ");
    EXPECT_EQ(prova::cella(3, 22), (platform::cella{'I', 10, 6}));
    EXPECT_FALSE(prova::esiste("5.cnt"));
}

TEST_F(ComandoRiordino, FattoEAttese) {
    const std::string a = qso_a("12/03/1998", "10:15", "A"), b = qso_a("01/01/1997", "23:59", "B");
    for (const std::vector<std::string>& prima : {std::vector<std::string>{a, b}, std::vector<std::string>{a}}) {
        prova::scrivi_file("5.cnt", file_di(prima));
        c.dimentica_eventi();
        c.premi("x SPACE");
        qso::riordina_il_paese(5);
        EXPECT_FALSE(c.tasti_rimasti());
        EXPECT_EQ(c.eventi(), (std::vector<prova::evento>{{prova::evento::suono},
                                                          {prova::evento::pausa, 1000},
                                                          {prova::evento::suono}}));
        EXPECT_EQ(testo(3, 22, 75), "          Riordinamento del file in atto. Attendere per favore...          ");
        EXPECT_EQ(testo(3, 23, 75), "          Fatto!   Premi SPAZIO per ritornare al countries prefix          ");
        EXPECT_EQ(prova::cella(13, 23), (platform::cella{'F', 10, 6}));
    }
    EXPECT_EQ(prova::leggi_file("5.cnt"), file_di({a}));
    c.premi("SPACE");
    prova::scrivi_file("5.cnt", file_di({a, b}));
    qso::riordina_il_paese(5);
    EXPECT_EQ(prova::leggi_file("5.cnt"), file_di({b, a}));
}

TEST_F(ComandoRiordino, RiscritturaFallitaDetta) {
    const std::string vecchio = file_di({qso_a("12/03/1998", "10:15", "A"), qso_a("01/01/1997", "23:59", "B")});
    prova::scrivi_file("5.cnt", vecchio);
    std::filesystem::create_directory("qso.tmp");
    c.premi("SPACE");
    qso::riordina_il_paese(5);
    EXPECT_EQ(prova::leggi_file("5.cnt"), vecchio);
    const std::string messaggio = archive::messaggio_errore(EISDIR, "5.cnt");
    EXPECT_EQ(testo(3, 22, 75), messaggio + std::string(75 - messaggio.size(), ' '));
    EXPECT_EQ(testo(3, 23, 75), "               Premi SPAZIO per ritornare al countries prefix              ");
    EXPECT_EQ(c.beep(), 2);
}

} // namespace

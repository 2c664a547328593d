// The DX cluster in the logbook, the real binary in a real terminal
// against a loopback DXSpider node: F6 on the country list shows the
// spots with what the archive knows of each, INVIO takes one into a new
// QSO, a new country is said on the list's free row, and a node that is
// down is retried while every key still answers.
#include "e2e/exchange_support.hpp"

#include "archive/qso_record.hpp"
#include "support/cluster_node.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using prova::sessione_tmux;

std::string qso(std::string_view data, std::string_view call, std::string_view qsl) {
    return archive::costruisci_record(data, "18:00", "27555", "USB", archive::campo_di_testo(call, 13),
                                      archive::campo_di_testo("Mario", 12), archive::campo_di_testo("", 13), qsl) +
           "\r\n";
}

// Three countries: 1 with 1AT001 (its card back) and 1AT002, 2 with
// 14AT5, 3 never worked; a quivo.conf of the test's own.
struct stazione {
    prova::cartella_temporanea dir;
    stazione() {
        prova::scrivi_file(dir.percorso() / "country.lst", prova::lista_di(3));
        prova::scrivi_file(dir.percorso() / "1.cnt",
                           qso("01/02/2024", "1AT001", "Ok") + qso("03/03/2025", "1AT002", "Sn") + "#FINE");
        prova::scrivi_file(dir.percorso() / "2.cnt", qso("07/07/2026", "14AT5", "Sn") + "#FINE");
    }
    void impostazioni(const std::string& testo) const {
        fs::create_directories(dir.percorso() / "config/quivo");
        prova::scrivi_file(dir.percorso() / "config/quivo/quivo.conf", testo);
    }
    std::string programma() const {
        return "env HOME=" + dir.percorso().string() + " XDG_CONFIG_HOME=" + (dir.percorso() / "config").string() +
               " " + QUIVO_BINARY;
    }
};

// The node's spots, in DXSpider's layout: a confirmed call, a worked one,
// a new one of a worked country, one outside the band, a new country.
prova::copione_nodo cinque_spot() {
    prova::copione_nodo c = prova::accesso("1AT009");
    c.push_back(prova::invia(prova::riga_dx("1AT010", 27555.0, "1AT001", "cq dx", "1830Z", "JN54") +
                             prova::riga_dx("1AT010", 27455.0, "1AT002", "59 tnx", "1831Z") +
                             prova::riga_dx("1AT011", 27025.0, "14AT9", "", "1832Z") +
                             prova::riga_dx("1AT011", 14074.0, "EA1AHA", "FT8", "1833Z") +
                             prova::riga_dx("1AT012", 26965.0, "161AT5", "qrz?", "1834Z")));
    c.push_back(prova::pausa(60'000));
    return c;
}

// The logbook on the station's archive, its clock in UTC, connected to a
// node that sends the five spots.
struct logbook_col_nodo {
    stazione s;
    prova::nodo_dxspider nodo{s.dir.percorso(), {cinque_spot()}};
    bool impostato =
        (s.impostazioni("orario = utc\nnominativo = 1AT009\ncluster = 127.0.0.1:" + std::to_string(nodo.porta()) + "\n"),
         true);
    sessione_tmux t{s.dir.percorso(), s.programma()};
};

// On the form opened from a spot: the date and time from the clock, ENTER
// on the frequency takes the spot's, the mode typed, ENTER on the call
// sign takes the spot's.
::testing::AssertionResult dallo_spot(sessione_tmux& t, const std::string& khz, const std::string& modo,
                                      const std::string& call) {
    t.tasti({"Enter", "Enter", "Enter"});
    if (!t.aspetta_formato("#{cursor_x},#{cursor_y}", "9,13") ||
        t.riga(13).find("Frq███" + khz + "█KHz") == std::string::npos)
        return ::testing::AssertionFailure() << "no frequency " << khz << "\n" << t.schermo();
    t.testo(modo);
    t.tasti({"Enter"});
    if (!t.aspetta("Qrz███" + call)) return ::testing::AssertionFailure() << "no call " << call << "\n" << t.schermo();
    return ::testing::AssertionSuccess();
}

TEST(ClusterE2E, F6MostraGliSpotConIlVerdettoEInvioApreIlModulo) {
    logbook_col_nodo l;
    sessione_tmux& t = l.t;
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    // The new country is said once on the list's free row.
    ASSERT_TRUE(t.aspetta("Cluster: NUOVO PAESE 161AT5 su 26965.0 kHz alle 18:34, F6 gli spot")) << t.schermo();
    EXPECT_NE(t.riga(20).find("Cluster: NUOVO PAESE 161AT5"), std::string::npos) << t.schermo();
    t.tasti({"F6"});
    ASSERT_TRUE(t.aspetta("Spot del DX cluster")) << t.schermo();
    ASSERT_TRUE(t.aspetta("Collegato a 127.0.0.1:" + std::to_string(l.nodo.porta()) + " come 1AT009")) << t.schermo();
    // Newest at the top; the spot outside the band is not among them.
    EXPECT_NE(t.riga(10).find("18:34 26965.0 161AT5       1AT012    qrz?            NUOVO PAESE"),
              std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(11).find("18:32 27025.0 14AT9        1AT011                    NUOVO"), std::string::npos)
        << t.schermo();
    EXPECT_NE(t.riga(12).find("18:31 27455.0 1AT002       1AT010    59 tnx          1 QSO, 03/03/2025"),
              std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(13).find("18:30 27555.0 1AT001       1AT010    cq dx           CONFERMATO, 1 QSO"),
              std::string::npos) << t.schermo();
    EXPECT_EQ(t.schermo().find("EA1AHA"), std::string::npos) << t.schermo();
    EXPECT_NE(t.schermo().find("4 spot"), std::string::npos) << t.schermo();
    // The chosen one whole in the command window.
    EXPECT_NE(t.riga(22).find("161AT5: NUOVO PAESE - qrz?"), std::string::npos) << t.schermo();
    // Down twice: 1AT002, worked in country 1; INVIO opens its form.
    t.tasti({"Down", "Down"});
    ASSERT_TRUE(t.aspetta("1AT002: LAVORATO 1 QSO, ultimo 03/03/2025 - 59 tnx")) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Country : Paese 1")) << t.schermo();
    ASSERT_TRUE(dallo_spot(t, "27455", "1", "1AT002"));
    t.tasti({"Enter", "Enter"});
    t.testo("0");
    ASSERT_TRUE(t.aspetta("E = Confermi e ritorni ai prefissi")) << t.schermo();
    t.testo("e");
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    const std::string file = prova::leggi_file(l.s.dir.percorso() / "1.cnt");
    EXPECT_NE(file.find("_27455_LSB___1AT002_______"), std::string::npos) << file;
    // The verdict follows the QSO just logged; the notice said once is
    // not said again.
    EXPECT_EQ(t.riga(20).find("NUOVO PAESE"), std::string::npos) << t.schermo();
    t.tasti({"F6"});
    ASSERT_TRUE(t.aspetta("Spot del DX cluster")) << t.schermo();
    ASSERT_TRUE(t.aspetta("2 QSO, ")) << t.schermo();
    t.tasti({"Escape"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_EQ(t.esci(), 0) << t.schermo();
    EXPECT_EQ(l.nodo.ricevuto(), "1AT009\r\n");
}

// A spot whose country can't be told: INVIO goes back to the country
// list, which asks for it; F4 on the country chosen opens its form with
// the spot's frequency and call.
TEST(ClusterE2E, SenzaPaeseSiSceglieSullaLista) {
    logbook_col_nodo l;
    sessione_tmux& t = l.t;
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"F6"});
    ASSERT_TRUE(t.aspetta("161AT5: NUOVO PAESE")) << t.schermo();
    t.tasti({"Enter"});
    ASSERT_TRUE(t.aspetta("Scegli il paese di 161AT5 e premi F4")) << t.schermo();
    t.tasti({"Down", "Down", "F4"});
    ASSERT_TRUE(t.aspetta("Country : Paese 3")) << t.schermo();
    ASSERT_TRUE(dallo_spot(t, "26965", "0", "161AT5"));
    t.tasti({"Escape"});
}

// Without the setting F6 is a key like any other on the list: nothing
// opens, nothing connects.
TEST(ClusterE2E, SenzaImpostazioneF6NonFaNulla) {
    stazione s;
    s.impostazioni("nominativo = 1AT009\n");
    sessione_tmux t(s.dir.percorso(), s.programma());
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    const std::string prima = t.schermo();
    t.tasti({"F6"});
    t.testo("@");
    // A key that is a command shows the keys before it were taken and gone.
    t.tasti({"Down"});
    ASSERT_TRUE(t.aspetta("►█Lavorato ma non confermato")) << t.schermo();
    EXPECT_NE(t.riga(8).find("►"), std::string::npos) << t.schermo();
    EXPECT_EQ(t.schermo().find("Spot del DX cluster"), std::string::npos) << t.schermo();
    EXPECT_EQ(t.riga(20).find_first_not_of(' '), std::string::npos) << t.schermo();
    EXPECT_EQ(t.esci(), 0) << t.schermo();
}

// A node where nothing listens: the spot screen says so and counts down
// to the next try, and the keys answer at once meanwhile.
TEST(ClusterE2E, UnNodoGiuSiRiprovaEITastiRispondono) {
    stazione s;
    const int porta = prova::porta_chiusa();
    s.impostazioni("nominativo = 1AT009\ncluster = 127.0.0.1:" + std::to_string(porta) + "\n");
    sessione_tmux t(s.dir.percorso(), s.programma());
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    t.tasti({"F6"});
    ASSERT_TRUE(t.aspetta("Nodo 127.0.0.1:" + std::to_string(porta) + " giù: connessione rifiutata; riprovo fra"))
        << t.schermo();
    ASSERT_TRUE(t.aspetta("Nessuno spot degli 11 metri, per ora.")) << t.schermo();
    const auto t0 = std::chrono::steady_clock::now();
    t.tasti({"Escape"});
    ASSERT_TRUE(t.aspetta("Exit to DOS", 2000)) << t.schermo();
    t.tasti({"F6"});
    ASSERT_TRUE(t.aspetta("Spot del DX cluster", 2000)) << t.schermo();
    t.tasti({"Escape"});
    ASSERT_TRUE(t.aspetta("Exit to DOS", 2000)) << t.schermo();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(t.esci(), 0) << t.schermo();
}

} // namespace

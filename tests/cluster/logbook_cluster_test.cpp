// The cluster while the logbook runs, on the scripted console: a new
// country said once on the country list's row, and the verdicts kept
// current by the QSOs the form stores and by any other change of the
// archive's files.
#include "cluster/logbook_cluster.hpp"

#include "archive/country_list.hpp"
#include "archive/qso_record.hpp"
#include "cluster/spot_screen.hpp"
#include "platform/conio.hpp"
#include "qso/new_qso.hpp"
#include "settings/settings_file.hpp"
#include "support/scripted_console.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

std::string qso(std::string_view data, std::string_view call, std::string_view qsl) {
    return archive::costruisci_record(data, "18:00", "27555", "USB", archive::campo_di_testo(call, 13),
                                      archive::campo_di_testo("Mario", 12), archive::campo_di_testo("", 13), qsl) +
           "\r\n";
}

cluster::spot spot_di(const std::string& call, const std::string& ora = "1834Z") {
    // DXSpider's layout, as the node's lines come.
    char riga[128];
    std::snprintf(riga, sizeof riga, "DX de 1AT012:    26965.0  %-12.12s qrz?%26s %s", call.c_str(), "", ora.c_str());
    const auto s = cluster::leggi_spot(riga);
    EXPECT_TRUE(s) << riga;
    return s.value_or(cluster::spot{});
}

std::string riga_del_cluster() {
    std::string r;
    for (int x = 1; x <= platform::colonne; ++x)
        r += static_cast<char>(platform::stato().a(x, cluster::riga_del_cluster).car);
    return r.substr(0, r.find_last_not_of(' ') + 1);
}

class ClusterDelLogbook : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
    prova::console_scriptata c;
    archive::elenco_paesi elenco;
    archive::punt pl = nullptr;

    void SetUp() override {
        prova::scrivi_file("country.lst", prova::lista_di(3));
        prova::scrivi_file("1.cnt", qso("01/02/2024", "1AT001", "Ok") + "#FINE");
        prova::scrivi_file("2.cnt", qso("07/07/2026", "14AT5", "Sn") + "#FINE");
        pl = archive::crea_lista(elenco);
        settings::impostazioni i = settings::correnti();
        i.nominativo = "1AT009";
        // Port 1 of loopback: nothing of the test answers there, and no
        // turn of the test waits for it.
        i.cluster = settings::nodo_cluster{"127.0.0.1", 1};
        settings::imposta(i);
    }
    void TearDown() override {
        settings::impostazioni i = settings::correnti();
        i.cluster.reset();
        i.nominativo.clear();
        settings::imposta(i);
    }
};

TEST_F(ClusterDelLogbook, UnNuovoPaeseSiDiceUnaVoltaSulSuoRigo) {
    const cluster::cluster_del_logbook corsa(pl);
    ASSERT_TRUE(cluster::attivo());
    // Said at once while the list is in view, in yellow on black.
    cluster::elenco_in_vista(true);
    cluster::accogli(spot_di("161AT5"));
    EXPECT_EQ(riga_del_cluster(), "   Cluster: NUOVO PAESE 161AT5 su 26965.0 kHz alle 18:34, F6 gli spot");
    EXPECT_EQ(platform::stato().a(4, cluster::riga_del_cluster).testo, 14);
    EXPECT_EQ(platform::stato().a(4, cluster::riga_del_cluster).sfondo, 0);
    // The row cleared (a command redrew the screen): the same call
    // spotted again is not said again; another new country is.
    platform::clrscr();
    cluster::accogli(spot_di("161at5", "1840Z"));
    EXPECT_EQ(riga_del_cluster(), "");
    cluster::accogli(spot_di("14AT9"));
    EXPECT_EQ(riga_del_cluster(), "") << "a new call of a worked country is no new country";
    // Out of view, a notice waits for the list.
    cluster::elenco_in_vista(false);
    cluster::accogli(spot_di("171AB2"));
    EXPECT_EQ(riga_del_cluster(), "");
    cluster::elenco_in_vista(true);
    EXPECT_EQ(riga_del_cluster(), "   Cluster: NUOVO PAESE 171AB2 su 26965.0 kHz alle 18:34, F6 gli spot");
    EXPECT_EQ(cluster::spot_recenti().size(), 4u);
}

// A QSO the form stores counts at once; a file changed by any other
// command (an edit, a wipe) is read again after the command.
TEST_F(ClusterDelLogbook, IVerdettiSeguonoIQsoRegistrati) {
    const cluster::cluster_del_logbook corsa(pl);
    const cluster::spot s = spot_di("14AT9");
    EXPECT_EQ(cluster::giudica(s).esito, cluster::giudizio::nuovo);
    EXPECT_EQ(cluster::giudica(s).paese, 2);
    // The form of country 2 with the spot's values: the date and time
    // typed, ENTER for the spot's frequency, the mode, ENTER for its call.
    // Counted as the form stores it, with no reading of the archive.
    c.premi("1 ENTER 1 ENTER 2026 ENTER 10 ENTER 0 ENTER ENTER 0 ENTER ENTER ENTER 1 e");
    qso::nuovo_qso(pl, 2, {cluster::khz(s), cluster::nominativo_per_il_modulo(s)});
    EXPECT_FALSE(c.tasti_rimasti());
    EXPECT_EQ(prova::leggi_file("2.cnt"),
              qso("07/07/2026", "14AT5", "Sn") +
                  archive::costruisci_record("01/01/2026", "10:00", "26965", "USB", archive::campo_di_testo("14AT9", 13),
                                             archive::campo_di_testo("", 12), archive::campo_di_testo("", 13), "Ok") +
                  "\r\n#FINE");
    cluster::verdetto v = cluster::giudica(s);
    EXPECT_EQ(v.esito, cluster::giudizio::confermato);
    EXPECT_EQ(v.qso, 1);
    EXPECT_EQ(v.ultima_data, "01/01/2026");
    // Country 3 gets a QSO of 161AT5 behind the index's back.
    prova::scrivi_file("3.cnt", qso("05/05/2026", "161AT5", "Sn") + "#FINE");
    pl->next->next->qsl = 1;
    EXPECT_EQ(cluster::giudica(spot_di("161AT5")).qso, 0);
    cluster::dopo_un_comando();
    v = cluster::giudica(spot_di("161AT5"));
    EXPECT_EQ(v.esito, cluster::giudizio::lavorato);
    EXPECT_EQ(v.paese, 3);
}

// The spot screen on twelve spots: newest at the top, ten a page; the
// arrows and the page keys choose, INVIO gives the spot chosen, ESC none.
TEST_F(ClusterDelLogbook, LoSchermoDegliSpotSceglieConFrecceEPagine) {
    const cluster::cluster_del_logbook corsa(pl);
    for (int i = 0; i < 12; ++i) cluster::accogli(spot_di("1AT1" + std::to_string(10 + i), "18" + std::to_string(10 + i) + "Z"));
    const struct {
        const char* tasti;
        const char* scelto; // empty: none
    } casi[] = {
        {"ENTER", "1AT121"},         {"DOWN ENTER", "1AT120"},   {"DOWN DOWN UP ENTER", "1AT120"},
        {"PGDN ENTER", "1AT111"},    {"PGDN PGDN ENTER", "1AT110"}, {"PGDN HOME ENTER", "1AT121"},
        {"UP ENTER", "1AT121"},      {"ESC", ""},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.tasti);
        c.premi(k.tasti);
        const std::optional<cluster::spot> s = cluster::schermo_degli_spot();
        EXPECT_FALSE(c.tasti_rimasti());
        EXPECT_EQ(s ? s->nominativo : "", k.scelto);
    }
    // The last screen drawn: the newest at the top, the state of the node.
    EXPECT_NE(prova::riga(10).find("18:21 26965.0 1AT121"), std::string::npos) << prova::schermata();
    EXPECT_NE(prova::riga(19).find("18:12 26965.0 1AT112"), std::string::npos) << prova::schermata();
    EXPECT_NE(prova::riga(7).find(" 12 spot"), std::string::npos) << prova::schermata();
}

// Without the setting nothing runs: no turn, no spots, F6's screen has
// nothing to follow.
TEST(ClusterDelLogbookSenza, SenzaImpostazioneNulla) {
    prova::cartella_temporanea dir;
    prova::scrivi_file("country.lst", prova::lista_di(1));
    archive::elenco_paesi elenco;
    const cluster::cluster_del_logbook corsa(archive::crea_lista(elenco));
    EXPECT_FALSE(cluster::attivo());
    EXPECT_EQ(platform::turni_in_attesa(), 0u);
}

// The call as the form takes it: the characters its editor accepts, at
// most 13; the verdict in the list's column.
TEST(ClusterDelLogbookSenza, IlNominativoPerIlModuloEIlVerdettoBreve) {
    const struct {
        const char* call;
        const char* modulo;
    } casi[] = {{"1AT001", "1AT001"}, {"/14AT5#", "14AT5"}, {"IK4ABC-11/P", "IK4ABC-11/P"},
                {"161AT1234567890", "161AT12345678"}};
    for (const auto& k : casi) {
        cluster::spot s;
        s.nominativo = k.call;
        EXPECT_EQ(cluster::nominativo_per_il_modulo(s), k.modulo) << k.call;
    }
    cluster::verdetto v;
    EXPECT_EQ(cluster::verdetto_breve(v), "NUOVO");
    v.esito = cluster::giudizio::nuovo_paese;
    EXPECT_EQ(cluster::verdetto_breve(v), "NUOVO PAESE");
    v = {cluster::giudizio::lavorato, 123456, "12/05/2026", 1};
    EXPECT_EQ(cluster::verdetto_breve(v), "123456 QSO, 12/05/2026");
    v.esito = cluster::giudizio::confermato;
    EXPECT_EQ(cluster::verdetto_breve(v), "CONFERMATO, 123456 QSO");
}

} // namespace

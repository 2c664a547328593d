// The telnet client against a loopback node that speaks as DXSpider does,
// and against nodes that misbehave.
#include "cluster/cluster_client.hpp"

#include "support/cluster_node.hpp"
#include "support/silent_nameserver.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <poll.h>

namespace {

using namespace prova;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Short deadlines, so that a test sees a retry in well under a second.
cluster::tempi_cluster veloci() {
    cluster::tempi_cluster t;
    t.connessione_ms = 2'000;
    t.saluto_ms = 400;
    t.prima_pausa_ms = 100;
    t.pausa_massima_ms = 400;
    return t;
}

// The client's turns, with the poll a caller makes, until `fatto` or
// the deadline; the spots that came are gathered.
bool gira(cluster::client_cluster& c, std::vector<cluster::spot>& spot, const std::function<bool()>& fatto,
          int ms = 5'000) {
    const auto fine = steady_clock::now() + milliseconds(ms);
    while (steady_clock::now() < fine) {
        const unsigned attesa = c.turno(spot);
        if (fatto()) return true;
        pollfd p{c.descrittore(), c.eventi(), 0};
        ::poll(&p, p.fd >= 0 && p.events ? 1 : 0, static_cast<int>(std::min(attesa, 50U)));
    }
    return fatto();
}

class ClientCluster : public ::testing::Test {
protected:
    cartella_temporanea dir;
    settings::nodo_cluster nodo(int porta) { return {"127.0.0.1", porta}; }
};

TEST_F(ClientCluster, EntraComeDXSpiderChiedeEPrendeGliSpot) {
    copione_nodo uno = accesso("1AT001");
    uno.push_back(invia(riga_dx("1AT010", 27555.0, "14AT123", "cq dx", "1830Z", "JN54") +
                        "To ALL de 1AT010: buona sera a tutti\r\n" +
                        riga_dx("IK4ABC", 14074.0, "EA1AHA", "FT8 -12 dB", "1831Z") +
                        "DX de 1AT010:    27555.0  14AT124      spot senza ora\r\n" +
                        riga_dx("1AT011", 27025.0, "161AT5", "", "1832Z")));
    nodo_dxspider n(dir.percorso(), {uno});
    cluster::client_cluster c(nodo(n.porta()), "1AT001", veloci());
    std::vector<cluster::spot> spot;
    ASSERT_TRUE(gira(c, spot, [&] { return spot.size() >= 3; })) << c.stato();
    ASSERT_EQ(spot.size(), 3U);
    EXPECT_EQ(spot[0].nominativo, "14AT123");
    EXPECT_EQ(spot[0].commento, "cq dx");
    EXPECT_EQ(spot[0].locatore, "JN54");
    EXPECT_EQ(spot[1].nominativo, "EA1AHA");
    EXPECT_EQ(spot[2].nominativo, "161AT5");
    EXPECT_EQ(spot[2].spotter, "1AT011");
    EXPECT_TRUE(c.dentro());
    EXPECT_EQ(c.stato(), "collegato a 127.0.0.1:" + std::to_string(n.porta()) + " come 1AT001");
    EXPECT_EQ(c.recenti().size(), 3U);
    // The login and nothing else.
    gira(c, spot, [] { return false; }, 200);
    EXPECT_EQ(n.ricevuto(), "1AT001\r\n");
}

// A node that negotiates, repeats itself and hides escape codes in its
// lines: each option refused once, the lines clean, the login sent once.
TEST_F(ClientCluster, LaNegoziazioneRifiutataEIcodiciDiEscapeTolti) {
    const std::string iac = "\xff";
    const std::string negoziazione =
        iac + "\xfb\x01" + iac + "\xfb\x03" + iac + "\xfd\x1f" + iac + "\xfd\x18" + iac + "\xfa\x18\x01" + iac + "\xf0";
    copione_nodo uno = {invia(negoziazione), invia(negoziazione + "\x1b[2J\x1b[H" + richiesta_login()),
                        attendi_riga(), pausa(100), invia(negoziazione + "login: "), invia(saluto("1AT001")),
                        invia(riga_dx("1AT010", 27555.0, "14AT123", "\x1b[31mcq\x1b[0m dx\x07", "1830Z") +
                              riga_dx("1AT010", 27555.0, "14AT\x1b[5m124", "cq", "1830Z"))};
    nodo_dxspider n(dir.percorso(), {uno});
    cluster::client_cluster c(nodo(n.porta()), "1AT001", veloci());
    std::vector<cluster::spot> spot;
    ASSERT_TRUE(gira(c, spot, [&] { return spot.size() >= 2; })) << c.stato();
    EXPECT_EQ(spot[0].commento, "cq dx");
    EXPECT_EQ(spot[1].nominativo, "14AT124");
    gira(c, spot, [] { return false; }, 200);
    EXPECT_EQ(c.tentativi(), 1);
    EXPECT_EQ(n.ricevuto(), "\xff\xfe\x01\xff\xfe\x03\xff\xfc\x1f\xff\xfc\x18" "1AT001\r\n");
}

TEST_F(ClientCluster, UnNodoCheNonSalutaERiprovatoConUnaPausaCheCresce) {
    nodo_dxspider n(dir.percorso(), {{pausa(2'000)}, {pausa(2'000)}, accesso("1AT001")});
    cluster::client_cluster c(nodo(n.porta()), "1AT001", veloci());
    std::vector<cluster::spot> spot;
    const auto ripresa = [&c] { return c.stato().find("riprovo") != std::string::npos; };
    ASSERT_TRUE(gira(c, spot, ripresa)) << c.stato();
    EXPECT_EQ(c.stato(), "127.0.0.1:" + std::to_string(n.porta()) +
                             ": nessuna richiesta del nominativo in 1 s; riprovo fra 1 s");
    EXPECT_EQ(c.pausa_ms(), 100U);
    ASSERT_TRUE(gira(c, spot, [&] { return c.tentativi() == 2 && ripresa(); })) << c.stato();
    EXPECT_EQ(c.pausa_ms(), 200U);
    ASSERT_TRUE(gira(c, spot, [&] { return n.ricevuto() == "1AT001\r\n"; })) << c.stato();
    EXPECT_TRUE(c.dentro());
    EXPECT_EQ(c.tentativi(), 3);
}

// Closed in the middle of a spot: the half line is no spot; the client
// comes back and takes the next node's lines.
TEST_F(ClientCluster, UnNodoCheChiudeAMetaRigaERiprovato) {
    copione_nodo uno = accesso("1AT001");
    uno.push_back(invia("DX de 1AT010:    27555.0  14AT1"));
    uno.push_back(chiudi());
    copione_nodo due = accesso("1AT001");
    due.push_back(invia(riga_dx("1AT010", 27555.0, "14AT2", "cq", "1830Z")));
    nodo_dxspider n(dir.percorso(), {uno, due});
    cluster::client_cluster c(nodo(n.porta()), "1AT001", veloci());
    std::vector<cluster::spot> spot;
    ASSERT_TRUE(gira(c, spot, [&] { return c.tentativi() == 2 && !spot.empty(); })) << c.stato();
    ASSERT_EQ(spot.size(), 1U);
    EXPECT_EQ(spot[0].nominativo, "14AT2");
    EXPECT_TRUE(gira(c, spot, [&] { return n.ricevuto() == "1AT001\r\n1AT001\r\n"; })) << n.ricevuto();
}

TEST_F(ClientCluster, UnaRigaDiUnMegabyteNonPassaENonBlocca) {
    copione_nodo uno = accesso("1AT001");
    uno.push_back(invia(riga_dx("1AT010", 27555.0, "14AT1", "prima", "1830Z") + std::string(1 << 20, 'A') + "\r\n"));
    copione_nodo due = accesso("1AT001");
    due.push_back(invia(riga_dx("1AT010", 27555.0, "14AT2", "dopo", "1830Z")));
    nodo_dxspider n(dir.percorso(), {uno, due});
    cluster::client_cluster c(nodo(n.porta()), "1AT001", veloci());
    std::vector<cluster::spot> spot;
    std::string detto;
    // No turn takes long, whatever the node sends.
    auto piu_lungo = steady_clock::duration::zero();
    const auto fine = steady_clock::now() + milliseconds(5'000);
    while (steady_clock::now() < fine && spot.size() < 2) {
        const auto t0 = steady_clock::now();
        const unsigned attesa = c.turno(spot);
        piu_lungo = std::max(piu_lungo, steady_clock::now() - t0);
        if (c.stato().find("senza fine") != std::string::npos) detto = c.stato();
        pollfd p{c.descrittore(), c.eventi(), 0};
        ::poll(&p, p.fd >= 0 && p.events ? 1 : 0, static_cast<int>(std::min(attesa, 50U)));
    }
    ASSERT_EQ(spot.size(), 2U) << c.stato();
    EXPECT_EQ(spot[0].commento, "prima");
    EXPECT_EQ(spot[1].commento, "dopo");
    EXPECT_EQ(c.tentativi(), 2);
    EXPECT_NE(detto, "");
    EXPECT_LT(piu_lungo, milliseconds(50));
}

TEST_F(ClientCluster, UnNodoSpentoERiprovatoFinoAlTetto) {
    cluster::client_cluster c(nodo(porta_chiusa()), "1AT001", veloci());
    std::vector<cluster::spot> spot;
    ASSERT_TRUE(gira(c, spot, [&] { return c.tentativi() == 5 && c.stato().find("riprovo") != std::string::npos; }))
        << c.stato();
    EXPECT_NE(c.stato().find(": connessione rifiutata; riprovo fra 1 s"), std::string::npos) << c.stato();
    EXPECT_EQ(c.pausa_ms(), 400U);
    EXPECT_FALSE(c.dentro());
}

// A node whose name the name server never answers for: given up at the
// lookup's deadline and tried again after the pause, no turn waiting, and
// the client's end never waits for a lookup under way.
TEST_F(ClientCluster, UnNomeSenzaRispostaELasciatoInTempo) {
    NELLA_RETE_MUTA();
    cluster::tempi_cluster tempi = veloci();
    tempi.risoluzione_ms = 300;
    cluster::client_cluster c({nome_muto, 7300}, "1AT001", tempi);
    std::vector<cluster::spot> spot;
    const auto t0 = steady_clock::now();
    auto piu_lungo = steady_clock::duration::zero();
    while (steady_clock::now() - t0 < milliseconds(2'000) && c.stato().find("riprovo") == std::string::npos) {
        const auto t = steady_clock::now();
        const unsigned attesa = c.turno(spot);
        piu_lungo = std::max(piu_lungo, steady_clock::now() - t);
        ::poll(nullptr, 0, static_cast<int>(std::min(attesa, 50U)));
    }
    const auto quanto = steady_clock::now() - t0;
    EXPECT_LT(piu_lungo, milliseconds(20)) << "a turn waited";
    EXPECT_EQ(c.stato(), std::string(nome_muto) + ":7300: il nome " + nome_muto + " non si trova in tempo; riprovo fra 1 s");
    EXPECT_GE(quanto, milliseconds(300));
    EXPECT_LT(quanto, milliseconds(450));
    EXPECT_GT(domande_al_server_muto(), 0);
    const auto t1 = steady_clock::now();
    {
        cluster::client_cluster d({nome_muto, 7300}, "1AT001", tempi);
        d.turno(spot);
    }
    EXPECT_LT(steady_clock::now() - t1, milliseconds(50));
}

TEST_F(ClientCluster, SoloGliUltimiSpotRestano) {
    copione_nodo uno = accesso("1AT001");
    std::string tanti;
    for (std::size_t i = 0; i < cluster::spot_tenuti + 20; ++i)
        tanti += riga_dx("1AT010", 27555.0, "14AT" + std::to_string(i), "cq", "1830Z");
    uno.push_back(invia(tanti));
    nodo_dxspider n(dir.percorso(), {uno});
    cluster::client_cluster c(nodo(n.porta()), "1AT001", veloci());
    std::vector<cluster::spot> spot;
    ASSERT_TRUE(gira(c, spot, [&] { return spot.size() == cluster::spot_tenuti + 20; })) << c.stato();
    ASSERT_EQ(c.recenti().size(), cluster::spot_tenuti);
    EXPECT_EQ(c.recenti().front().nominativo, "14AT20");
    EXPECT_EQ(c.recenti().back().nominativo, "14AT" + std::to_string(cluster::spot_tenuti + 19));
}

} // namespace

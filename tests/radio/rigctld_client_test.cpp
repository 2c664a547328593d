// The client against a real rigctld of Hamlib (its dummy radio, set with
// rigctl) and against daemons that go wrong: one connection at most, a
// deadline on every answer, and outside input that changes nothing but
// the answer.
#include "radio/rigctld_client.hpp"
#include "radio/station_radio.hpp"
#include "settings/settings_file.hpp"

#include "support/rigctld_server.hpp"
#include "support/silent_nameserver.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using radio::collegamento_rigctld;
using radio::guasto;
using prova::demone_finto;
using orologio = std::chrono::steady_clock;

// The connections to a loopback port that the kernel holds open now, of
// any process (/proc/net/tcp: the remote port in hex, state 01).
int connessioni_aperte(int porta) {
    std::ifstream f("/proc/net/tcp");
    std::string riga;
    std::getline(f, riga);
    int n = 0;
    while (std::getline(f, riga)) {
        std::istringstream campi(riga);
        std::string numero, locale, remoto, stato;
        campi >> numero >> locale >> remoto >> stato;
        if (stato == "01" && std::stoi(remoto.substr(remoto.find(':') + 1), nullptr, 16) == porta) ++n;
    }
    return n;
}

double ms_da(orologio::time_point t0) { return std::chrono::duration<double, std::milli>(orologio::now() - t0).count(); }

TEST(ClientRigctld, FrequenzaEModoDalRigctldVeroSuUnaSolaConnessione) {
    RICHIEDE_HAMLIB();
    for (const bool con_vfo : {false, true}) {
        SCOPED_TRACE(con_vfo ? "rigctld -o" : "rigctld");
        prova::rigctld_di_prova r(con_vfo);
        ASSERT_TRUE(r.pronto()) << r.perche();
        ASSERT_TRUE(r.imposta("27555000", "USB"));
        collegamento_rigctld c("127.0.0.1", r.porta());
        EXPECT_FALSE(c.collegato()); // lazily: not before the first question
        const radio::lettura& l = c.chiedi_e_aspetta();
        ASSERT_TRUE(l.riuscita()) << radio::perche(l);
        EXPECT_EQ(l.hz, 27555000u);
        EXPECT_EQ(l.modo, "USB");
        // Tuned elsewhere: the same connection tells.
        ASSERT_TRUE(r.imposta("26965000", "PKTUSB"));
        for (int i = 0; i < 5; ++i) {
            const radio::lettura& m = c.chiedi_e_aspetta();
            ASSERT_TRUE(m.riuscita()) << radio::perche(m);
            EXPECT_EQ(m.hz, 26965000u);
            EXPECT_EQ(m.modo, "PKTUSB");
        }
        EXPECT_TRUE(c.collegato());
        EXPECT_EQ(connessioni_aperte(r.porta()), 1);
    }
}

// Asked while a question is under way, the client starts no second one;
// moved on without waiting, it never waits: against a daemon that never
// answers, asking twice and a step without waiting take none of the
// answer's time (how soon a real daemon answers depends on the machine's
// load, so it shows only the one connection and the reading).
TEST(ClientRigctld, UnaDomandaInCorsoNonNeApreUnAltra) {
    RICHIEDE_HAMLIB();
    {
        demone_finto muto(demone_finto::modo::muto);
        collegamento_rigctld c("127.0.0.1", muto.porta());
        const auto t0 = orologio::now();
        c.chiedi();
        c.chiedi();
        // A call that waited would have waited out the deadline, and the
        // question would be over.
        EXPECT_FALSE(c.avanza(0)) << "asking or a step without waiting waited";
        EXPECT_LT(ms_da(t0), radio::tempo_di_risposta_ms);
    }
    prova::rigctld_di_prova r;
    ASSERT_TRUE(r.pronto()) << r.perche();
    ASSERT_TRUE(r.imposta("27205000", "AM"));
    collegamento_rigctld c("127.0.0.1", r.porta());
    c.chiedi();
    c.chiedi();
    const auto t0 = orologio::now();
    while (!c.avanza(0)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LT(ms_da(t0), radio::tempo_di_risposta_ms);
    ASSERT_TRUE(c.ultima().riuscita()) << radio::perche(c.ultima());
    EXPECT_EQ(c.ultima().hz, 27205000u);
    EXPECT_EQ(c.ultima().modo, "AM");
    EXPECT_EQ(connessioni_aperte(r.porta()), 1);
}

// The daemon gone, the question says so; started again, the next
// question connects anew.
TEST(ClientRigctld, RiconnessoQuandoSiChiedeDiNuovo) {
    RICHIEDE_HAMLIB();
    collegamento_rigctld* c = nullptr;
    int porta = 0;
    std::unique_ptr<collegamento_rigctld> tieni;
    {
        prova::rigctld_di_prova r;
        ASSERT_TRUE(r.pronto()) << r.perche();
        porta = r.porta();
        tieni = std::make_unique<collegamento_rigctld>("127.0.0.1", porta);
        c = tieni.get();
        ASSERT_TRUE(c->chiedi_e_aspetta().riuscita());
    }
    const radio::lettura& via = c->chiedi_e_aspetta();
    EXPECT_EQ(via.esito, guasto::rifiutata) << radio::perche(via);
    EXPECT_FALSE(c->collegato());
    prova::rigctld_di_prova di_nuovo(false, porta);
    ASSERT_TRUE(di_nuovo.pronto()) << di_nuovo.perche();
    ASSERT_TRUE(di_nuovo.imposta("27125000", "FM"));
    const radio::lettura& torna = c->chiedi_e_aspetta();
    ASSERT_TRUE(torna.riuscita()) << radio::perche(torna);
    EXPECT_EQ(torna.hz, 27125000u);
    EXPECT_EQ(connessioni_aperte(porta), 1);
}

// Hamlib's own answers without a frequency: a radio switched off.
TEST(ClientRigctld, LaRadioSpentaNonDaFrequenza) {
    RICHIEDE_HAMLIB();
    prova::rigctld_di_prova r;
    ASSERT_TRUE(r.pronto()) << r.perche();
    r.rigctl("set_powerstat 0");
    collegamento_rigctld c("127.0.0.1", r.porta());
    EXPECT_EQ(c.chiedi_e_aspetta().esito, guasto::senza_frequenza);
    // The daemon answered as it should: the connection stays.
    EXPECT_TRUE(c.collegato());
}

TEST(ClientRigctld, IDemoniCheNonRispondonoComeDovrebbero) {
    std::string fiume(8 * 1024 * 1024, 'x');
    const struct caso {
        const char* nome;
        demone_finto::modo modo;
        std::string risposta;
        guasto esito;
    } casi[] = {
        {"accepts and says nothing", demone_finto::modo::muto, "", guasto::muta},
        {"closes at once", demone_finto::modo::chiude_subito, "", guasto::chiusa},
        {"garbage", demone_finto::modo::risponde, "\x01\x02\xff garbage\n", guasto::incomprensibile},
        {"megabytes without a line end", demone_finto::modo::risponde, fiume, guasto::incomprensibile},
        {"megabytes of lines", demone_finto::modo::risponde,
         [] {
             std::string s;
             while (s.size() < 4 * 1024 * 1024) s += "ChkVFO: 0\nPassband: 1\n";
             return s;
         }(),
         guasto::incomprensibile},
        {"an answer cut short", demone_finto::modo::risponde, "ChkVFO: 0\nget_freq:\nFreq", guasto::chiusa},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        demone_finto d(k.modo, k.risposta);
        collegamento_rigctld c("127.0.0.1", d.porta());
        const auto t0 = orologio::now();
        const radio::lettura& l = c.chiedi_e_aspetta();
        const double ms = ms_da(t0);
        EXPECT_EQ(l.esito, k.esito) << radio::perche(l);
        EXPECT_FALSE(c.collegato());
        // Within the deadline, and a silent one exactly at it.
        EXPECT_LT(ms, radio::tempo_di_risposta_ms + 150);
        if (k.esito == guasto::muta) {
            EXPECT_GE(ms, radio::tempo_di_risposta_ms);
        }
    }
    // Nobody there at all.
    collegamento_rigctld c("127.0.0.1", prova::porta_libera());
    const radio::lettura& l = c.chiedi_e_aspetta();
    EXPECT_EQ(l.esito, guasto::rifiutata);
    EXPECT_EQ(radio::perche(l), "connessione rifiutata: nessun rigctld su quella porta");
}

// A host whose name the name server never answers for: every question
// ends at its own deadline, never at the resolver's time-out, and moved
// on without waiting it never waits.
TEST(ClientRigctld, UnNomeSenzaRispostaNonTrattieneLaDomanda) {
    NELLA_RETE_MUTA();
    collegamento_rigctld c(prova::nome_muto, 4532);
    for (int i = 0; i < 2; ++i) {
        const auto t0 = orologio::now();
        const radio::lettura& l = c.chiedi_e_aspetta();
        const double ms = ms_da(t0);
        EXPECT_EQ(l.esito, guasto::indirizzo);
        EXPECT_EQ(radio::perche(l), "nome dell'host non trovato in tempo");
        EXPECT_GE(ms, radio::tempo_di_risposta_ms);
        EXPECT_LT(ms, radio::tempo_di_risposta_ms + 150);
    }
    EXPECT_GT(prova::domande_al_server_muto(), 0);
    c.chiedi();
    const auto t0 = orologio::now();
    double piu_lungo = 0;
    while (!c.avanza(0)) {
        const auto t = orologio::now();
        piu_lungo = std::max(piu_lungo, ms_da(t));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LT(piu_lungo, 20) << "a turn waited";
    EXPECT_EQ(c.ultima().esito, guasto::indirizzo);
    EXPECT_LT(ms_da(t0), radio::tempo_di_risposta_ms + 150);
}

// The run's radio follows the settings, and its turn never waits: it
// asks, moves the question on at each turn and keeps the last reading.
TEST(RadioDellaStazione, IlTurnoNonAspettaESegueLaRadio) {
    RICHIEDE_HAMLIB();
    prova::rigctld_di_prova r;
    ASSERT_TRUE(r.pronto()) << r.perche();
    ASSERT_TRUE(r.imposta("27555000", "LSB"));
    EXPECT_FALSE(radio::impostata());
    EXPECT_EQ(radio::turno(), 1000u); // without the setting, nothing is asked
    EXPECT_EQ(radio::numero_della_lettura(), 0u);
    settings::impostazioni i;
    i.radio = settings::rigctld{"127.0.0.1", r.porta()};
    settings::imposta(i);
    EXPECT_EQ(radio::descrizione(), "rigctld 127.0.0.1:" + std::to_string(r.porta()));
    const auto t0 = orologio::now();
    double piu_lungo = 0;
    while (radio::numero_della_lettura() == 0 && ms_da(t0) < 2000) {
        const auto t = orologio::now();
        const unsigned prossimo = radio::turno();
        piu_lungo = std::max(piu_lungo, ms_da(t));
        EXPECT_LE(prossimo, 300u);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_LT(piu_lungo, 50) << "a turn waited";
    ASSERT_TRUE(radio::ultima().riuscita()) << radio::perche(radio::ultima());
    EXPECT_EQ(radio::ultima().hz, 27555000u);
    EXPECT_EQ(radio::ultima().modo, "LSB");
    // ENTER's question is the same radio's, on the same connection.
    radio::lettura l;
    ASSERT_TRUE(r.imposta("27385000", "CW"));
    EXPECT_TRUE(radio::leggi_la_radio(l));
    EXPECT_EQ(l.hz, 27385000u);
    EXPECT_EQ(radio::numero_della_lettura(), 2u);
    EXPECT_EQ(connessioni_aperte(r.porta()), 1);
    settings::imposta({});
    EXPECT_EQ(radio::turno(), 1000u);
    EXPECT_EQ(connessioni_aperte(r.porta()), 0);
    radio::dimentica();
}

} // namespace

// The one lookup of the network's clients: an address at once, a name of
// the hosts file by the C library beside the caller's work, and a name
// the name servers never answer for given up at its deadline, with
// nothing ever waiting for it.
#include "platform/name_lookup.hpp"

#include "support/silent_nameserver.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netdb.h>
#include <netinet/in.h>
#include <string>

namespace {

using platform::ricerca_del_nome;
using stato = platform::ricerca_del_nome::stato;
using std::chrono::milliseconds;
using orologio = std::chrono::steady_clock;

double ms_da(orologio::time_point t0) { return std::chrono::duration<double, std::milli>(orologio::now() - t0).count(); }

// The first address found, as text, and its port.
std::string primo(const ricerca_del_nome& r, int& porta) {
    const addrinfo* a = r.indirizzi();
    if (!a) return "";
    char testo[INET6_ADDRSTRLEN] = "";
    if (a->ai_family == AF_INET) {
        const auto* s = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        inet_ntop(AF_INET, &s->sin_addr, testo, sizeof testo);
        porta = ntohs(s->sin_port);
    } else {
        const auto* s = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
        inet_ntop(AF_INET6, &s->sin6_addr, testo, sizeof testo);
        porta = ntohs(s->sin6_port);
    }
    return testo;
}

TEST(RicercaDelNome, UnIndirizzoELettoSubito) {
    for (const char* indirizzo : {"127.0.0.1", "::1", "192.0.2.7", "2001:db8::1"}) {
        SCOPED_TRACE(indirizzo);
        ricerca_del_nome r;
        EXPECT_EQ(r.guarda(), stato::nessuna);
        ASSERT_TRUE(r.avvia(indirizzo, 4532, milliseconds(0))); // no time needed at all
        ASSERT_EQ(r.guarda(), stato::trovato);
        int porta = 0;
        EXPECT_EQ(primo(r, porta), indirizzo);
        EXPECT_EQ(porta, 4532);
        EXPECT_EQ(r.indirizzi()->ai_socktype, SOCK_STREAM);
    }
}

// In a network whose name server never answers: a name of the hosts file
// is found beside the caller's work, a name of the network is given up at
// its deadline though the C library is still asking, its owner's end
// never waits for it, and the lookups left running are bounded.
TEST(RicercaDelNome, UnNomeSenzaRispostaELasciatoAllaScadenza) {
    NELLA_RETE_MUTA();
    {
        ricerca_del_nome r;
        ASSERT_TRUE(r.avvia(prova::nome_del_file_hosts, 7300, milliseconds(2'000)));
        ASSERT_EQ(r.aspetta(milliseconds(2'000)), stato::trovato);
        int porta = 0;
        EXPECT_EQ(primo(r, porta), prova::indirizzo_del_file_hosts);
        EXPECT_EQ(porta, 7300);
    }
    ricerca_del_nome r;
    const auto t0 = orologio::now();
    ASSERT_TRUE(r.avvia(prova::nome_muto, 4532, milliseconds(300)));
    EXPECT_LT(ms_da(t0), 50);
    EXPECT_EQ(r.guarda(), stato::in_corso);
    // Waited for a while, not past the deadline.
    EXPECT_EQ(r.aspetta(milliseconds(100)), stato::in_corso);
    EXPECT_GE(ms_da(t0), 100);
    EXPECT_EQ(r.aspetta(milliseconds(10'000)), stato::scaduto);
    EXPECT_GE(ms_da(t0), 300);
    EXPECT_LT(ms_da(t0), 450);
    EXPECT_EQ(r.indirizzi(), nullptr);
    EXPECT_GT(prova::domande_al_server_muto(), 0) << "the name was never asked of the name server";

    // Given up by its owner's end, or by a lookup in its place.
    const auto t1 = orologio::now();
    {
        ricerca_del_nome q;
        ASSERT_TRUE(q.avvia(prova::nome_muto, 4532, milliseconds(10'000)));
        ASSERT_TRUE(q.avvia(prova::nome_muto, 4533, milliseconds(10'000)));
        EXPECT_EQ(q.guarda(), stato::in_corso);
    }
    EXPECT_LT(ms_da(t1), 50);

    // A name server that answers no one gets no more lookups piled on it
    // after a few, and an address is still read at once.
    int avviate = 0;
    for (; avviate < 100; ++avviate) {
        ricerca_del_nome q;
        if (!q.avvia(prova::nome_muto, 4532, milliseconds(10'000))) {
            EXPECT_EQ(q.guarda(), stato::non_trovato);
            break;
        }
        EXPECT_EQ(q.aspetta(milliseconds(20)), stato::in_corso); // the C library is at it
    }
    EXPECT_LT(avviate, 100);
    ASSERT_TRUE(r.avvia("127.0.0.1", 4532, milliseconds(0)));
    EXPECT_EQ(r.guarda(), stato::trovato);
}

} // namespace

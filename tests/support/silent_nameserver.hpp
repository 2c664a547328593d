// A network of the test's own whose name server never answers. The test
// runs once more, alone, in a child with user, mount and network
// namespaces of its own: there /etc/resolv.conf names 127.0.0.1, where a
// socket of the test takes every query and answers none (the resolver
// would wait 5 s twice), /etc/nsswitch.conf asks the hosts file and the
// name server, and /etc/hosts holds one name of the test's. Nothing of the
// machine's changes: the files are mounted over in the child's view alone.
// Where user namespaces are off the test skips.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace prova {

// A name only the silent name server is asked about.
inline constexpr const char* nome_muto = "senza-risposta.quivo.test";
// A name of the hosts file there, and its address.
inline constexpr const char* nome_del_file_hosts = "stazione.quivo.test";
inline constexpr const char* indirizzo_del_file_hosts = "127.0.0.2";

// True in the run inside the silent network.
bool nella_rete_muta();
// Inside: the queries that reached the silent name server since the last
// call (each read and dropped, never answered).
int domande_al_server_muto();

struct esito_rete_muta {
    bool saltata = false;
    std::string perche; // why it skipped, or what failed inside (empty: passed)
};
// Outside: the running test once more, alone, inside the silent network,
// waited for (at most a minute).
esito_rete_muta prova_nella_rete_muta();

} // namespace prova

// The first line of a test that runs inside the silent network: outside,
// it runs the test there and gives its verdict; inside, the test goes on.
#define NELLA_RETE_MUTA()                                                   \
    do {                                                                    \
        if (!prova::nella_rete_muta()) {                                    \
            const prova::esito_rete_muta dentro = prova::prova_nella_rete_muta(); \
            if (dentro.saltata) GTEST_SKIP() << dentro.perche;              \
            ASSERT_TRUE(dentro.perche.empty()) << "inside the silent network:\n" << dentro.perche; \
            return;                                                         \
        }                                                                   \
    } while (0)

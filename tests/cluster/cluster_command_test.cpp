// quivo cluster, the real binary, against a loopback DXSpider node: one
// line per 11-metre spot with its verdict, no colour in a pipe, exit 0
// on Ctrl-C.
#include "cluster/cluster_command.hpp"

#include "archive/qso_record.hpp"
#include "support/cluster_node.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace prova;
namespace fs = std::filesystem;

std::string qso(std::string_view data, std::string_view call, std::string_view qsl) {
    return archive::costruisci_record(data, "18:00", "27555", "USB", archive::campo_di_testo(call, 13),
                                      archive::campo_di_testo("Mario", 12), archive::campo_di_testo("", 13), qsl) +
           "\r\n";
}

struct corsa {
    pid_t pid = -1;
    int uscita = -1;
    std::string letto;

    explicit corsa(std::vector<std::string> argomenti) {
        int tubo[2];
        if (::pipe2(tubo, O_CLOEXEC) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(tubo[1], STDOUT_FILENO);
            std::vector<char*> argv;
            static std::string binario = QUIVO_BINARY;
            argv.push_back(binario.data());
            for (auto& a : argomenti) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(binario.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(tubo[1]);
        uscita = tubo[0];
    }
    ~corsa() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (uscita >= 0) ::close(uscita);
    }
    // Reads until `quante` lines have come or 10 s have passed.
    void leggi_righe(std::size_t quante) {
        const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (static_cast<std::size_t>(std::count(letto.begin(), letto.end(), '\n')) < quante &&
               std::chrono::steady_clock::now() < fine) {
            pollfd p{uscita, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char b[4096];
            const ssize_t n = ::read(uscita, b, sizeof b);
            if (n <= 0) break;
            letto.append(b, static_cast<std::size_t>(n));
        }
    }
    int interrompi() {
        ::kill(pid, SIGINT);
        int stato = 0;
        ::waitpid(pid, &stato, 0);
        pid = -1;
        return WIFEXITED(stato) ? WEXITSTATUS(stato) : 128 + WTERMSIG(stato);
    }
};

class ComandoCluster : public ::testing::Test {
protected:
    cartella_temporanea dir;
    fs::path conf = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quivo" / "quivo.conf";

    void SetUp() override {
        fs::create_directories(conf.parent_path());
        scrivi_file("country.lst", lista_di(3));
        scrivi_file("1.cnt", qso("01/02/2024", "1AT001", "Ok") + qso("03/03/2025", "1AT002", "Sn") +
                                 qso("04/03/2025", "1AT002", "--") + "#FINE");
        scrivi_file("2.cnt", qso("07/07/2026", "14AT5", "Sn") + "#FINE");
    }
};

TEST_F(ComandoCluster, UnaRigaPerSpotConIlSuoVerdetto) {
    copione_nodo uno = accesso("1AT009");
    uno.push_back(invia(riga_dx("1AT010", 27555.0, "1AT001", "cq dx", "1830Z", "JN54") +
                        riga_dx("1AT010", 14074.0, "EA1AHA", "FT8", "1831Z") +
                        riga_dx("1AT010", 27455.0, "1at002", "59", "1832Z") +
                        riga_dx("1AT011", 27025.0, "14AT9", "", "1833Z") +
                        riga_dx("1AT011", 26965.0, "161AT5", "\x1b[31mnuovo!\x1b[0m", "1834Z")));
    nodo_dxspider n(dir.percorso(), {uno});
    scrivi_file(conf, "nominativo = 1AT009\ncluster = 127.0.0.1:" + std::to_string(n.porta()) + "\n");
    corsa q({"cluster"});
    q.leggi_righe(4);
    EXPECT_EQ(q.interrompi(), 0);
    EXPECT_EQ(q.letto,
              "18:30   27555.0  1AT001       1AT010     cq dx                          CONFERMATO 1 QSO, ultimo 01/02/2024\n"
              "18:32   27455.0  1at002       1AT010     59                             LAVORATO 2 QSO, ultimo 04/03/2025\n"
              "18:33   27025.0  14AT9        1AT011                                    NUOVO\n"
              "18:34   26965.0  161AT5       1AT011     nuovo!                         NUOVO PAESE\n");
    EXPECT_EQ(n.ricevuto(), "1AT009\r\n");
}

TEST_F(ComandoCluster, ConTutteAncheFuoriBanda) {
    copione_nodo uno = accesso("1AT009");
    uno.push_back(invia(riga_dx("1AT010", 14074.0, "EA1AHA", "FT8", "1831Z")));
    nodo_dxspider n(dir.percorso(), {uno});
    scrivi_file(conf, "nominativo = 1AT009\ncluster = 127.0.0.1:" + std::to_string(n.porta()) + "\n");
    corsa q({"cluster", "--tutte"});
    q.leggi_righe(1);
    EXPECT_EQ(q.interrompi(), 0);
    EXPECT_EQ(q.letto, "18:31   14074.0  EA1AHA       1AT010     FT8                            NUOVO\n");
}

TEST_F(ComandoCluster, SenzaImpostazioneOSenzaNominativo) {
    int stato = 0;
    std::string uscita = esegui_comando({QUIVO_BINARY, "cluster"}, &stato);
    EXPECT_EQ(WEXITSTATUS(stato), command::numero(command::esito::non_impostato));
    EXPECT_EQ(uscita, "");
    scrivi_file(conf, "cluster = nodo.example.org\n");
    uscita = esegui_comando({QUIVO_BINARY, "cluster"}, &stato);
    EXPECT_EQ(WEXITSTATUS(stato), 2);
    uscita = esegui_comando({QUIVO_BINARY, "cluster", "--help"}, &stato);
    EXPECT_EQ(WEXITSTATUS(stato), 2) << "quivo.conf is read first";
    scrivi_file(conf, "");
    uscita = esegui_comando({QUIVO_BINARY, "cluster", "--help"}, &stato);
    EXPECT_EQ(WEXITSTATUS(stato), 0);
    EXPECT_NE(uscita.find("Codici di uscita:"), std::string::npos);
    uscita = esegui_comando({QUIVO_BINARY, "cluster", "--tutto"}, &stato);
    EXPECT_EQ(WEXITSTATUS(stato), 2);
}

// The colours of a terminal, and none of them in the line for a pipe.
TEST(RigaDelCluster, IlColoreSoloSuUnTerminale) {
    const auto s = cluster::leggi_spot("DX de 1AT010:    27555.0  161AT5       cq                             1830Z");
    ASSERT_TRUE(s);
    cluster::verdetto v;
    v.esito = cluster::giudizio::nuovo_paese;
    EXPECT_EQ(cluster::riga_del_spot(*s, v, false),
              "18:30   27555.0  161AT5       1AT010     cq                             NUOVO PAESE");
    EXPECT_EQ(cluster::riga_del_spot(*s, v, true),
              "18:30   27555.0  161AT5       1AT010     cq                             \x1b[1;31mNUOVO PAESE\x1b[0m");
}

} // namespace

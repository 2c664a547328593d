#include "exchange/log_import.hpp"
#include "exchange/parallel_work.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What is not a regular file is read to its end up to the bound, and
// refused one byte past it: here a FIFO that a thread fills with more
// than a pipe holds, and /dev/zero, which never ends.
TEST(FileLetto, UnFlussoSiLeggeFinoAlLimite) {
    prova::cartella_temporanea dir;
    const fs::path fifo = dir.percorso() / "tubo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    constexpr std::size_t limite = 300'000;
    for (const std::size_t n : {std::size_t{0}, std::size_t{200'000}, limite, limite + 1}) {
        std::string dati(n, ' ');
        for (std::size_t i = 0; i < n; ++i) dati[i] = static_cast<char>('a' + i % 26);
        std::thread scrittore([&] {
            // A reader that stops early gives EPIPE here, not a signal.
            sigset_t s;
            sigemptyset(&s);
            sigaddset(&s, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &s, nullptr);
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            for (std::size_t fatto = 0; fd >= 0 && fatto < n;) {
                const ssize_t k = ::write(fd, dati.data() + fatto, n - fatto);
                if (k <= 0) break;
                fatto += static_cast<std::size_t>(k);
            }
            if (fd >= 0) ::close(fd);
        });
        exchange::file_letto f;
        const std::string perche = f.leggi(fifo.string(), limite);
        scrittore.join();
        if (n <= limite) {
            EXPECT_EQ(perche, "") << n;
            EXPECT_EQ(f.testo(), dati) << n;
        } else {
            EXPECT_EQ(perche, "più lungo di 300000 byte, il massimo che si legge da una pipe o da un dispositivo; "
                              "salvalo prima in un file");
        }
    }
    exchange::file_letto zero;
    EXPECT_NE(zero.leggi("/dev/zero", 1000).find("più lungo di 1000 byte"), std::string::npos);
    EXPECT_EQ(zero.leggi(dir.percorso().string()), "è una cartella");
    EXPECT_EQ(zero.leggi((dir.percorso() / "manca.adi").string()), "file non trovato");
}

// QUIVO_THREADS sets the threads when it is a number from 1 on; anything
// else leaves one per core.
TEST(FiliDiLavoro, DaQuivoThreads) {
    const char* prima = std::getenv("QUIVO_THREADS");
    const std::string salvato = prima ? prima : "";
    ::unsetenv("QUIVO_THREADS");
    const unsigned per_core = exchange::fili_di_lavoro();
    EXPECT_GE(per_core, 1u);
    const std::vector<std::pair<const char*, unsigned>> casi = {
        {"1", 1}, {"8", 8}, {"300", 256}, {"0", per_core}, {"", per_core}, {"tre", per_core}, {"3x", per_core},
        {"-2", per_core}, {" 4", per_core},
    };
    for (const auto& [valore, fili] : casi) {
        ::setenv("QUIVO_THREADS", valore, 1);
        EXPECT_EQ(exchange::fili_di_lavoro(), fili) << '"' << valore << '"';
    }
    if (prima) ::setenv("QUIVO_THREADS", salvato.c_str(), 1);
    else ::unsetenv("QUIVO_THREADS");
}

// Every job once, whatever the threads; on one thread, all on this one.
TEST(FiliDiLavoro, OgniLavoroUnaVolta) {
    for (const unsigned fili : {1u, 3u, 16u}) {
        std::vector<std::atomic<int>> fatti(100);
        std::atomic<int> altrove{0};
        const auto qui = std::this_thread::get_id();
        exchange::in_parallelo(fatti.size(), fili, [&](std::size_t i) {
            ++fatti[i];
            if (std::this_thread::get_id() != qui) ++altrove;
        });
        for (const auto& f : fatti) EXPECT_EQ(f.load(), 1) << fili;
        if (fili == 1) {
            EXPECT_EQ(altrove.load(), 0);
        }
    }
}

} // namespace

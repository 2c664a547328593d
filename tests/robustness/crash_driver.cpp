// A helper for the crash and I/O error tests: makes one change to the
// archive in the working directory, as the program itself would, so that
// a test can kill it or make its system calls fail at any point.
//
//   quivo_crash_driver tasti "<keys>"   the whole program on the scripted
//       console, typing the keys (for instance "F3 ... ESC s"); every
//       screen waiting for a key or pausing, and the last one, is printed
//       with the number of beeps so far, for the test to read.
//
// Exit code: the program's own; 2 when the keys ran out.
#include "browser/start_up.hpp"

#include "platform/conio.hpp"
#include "support/scripted_console.hpp"

#include <string>
#include <string_view>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

// writev, not write: a test that makes every write fail must still hear
// what the program showed.
void scrivi(std::string_view s) {
    while (!s.empty()) {
        iovec v{const_cast<char*>(s.data()), s.size()};
        const ssize_t n = ::writev(STDOUT_FILENO, &v, 1);
        if (n <= 0) return;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

class console_che_racconta : public prova::console_scriptata {
public:
    int leggi_tasto(const platform::schermo& sc) override {
        racconta("tasto");
        return prova::console_scriptata::leggi_tasto(sc);
    }
    void attendi_ms(unsigned ms) override {
        prova::console_scriptata::attendi_ms(ms);
        racconta("pausa");
    }
    // The screen's own bytes (code page 437), a row a line.
    void racconta(const char* quando) {
        std::string s = std::string("--- ") + quando + " beep=" + std::to_string(beep()) + "\n";
        for (int y = 1; y <= platform::righe; ++y) {
            for (int x = 1; x <= platform::colonne; ++x) {
                const auto b = platform::stato().a(x, y).car;
                s += b == '\n' ? '.' : static_cast<char>(b);
            }
            s += '\n';
        }
        scrivi(s + "\n");
    }
};

int tasti(const char* script) {
    console_che_racconta c;
    c.premi(script);
    int codice = 2;
    try {
        codice = browser::avvio();
    } catch (const prova::tasti_finiti&) {
    } catch (const prova::programma_terminato& fine) {
        codice = fine.codice;
    }
    c.racconta("fine");
    return codice;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() >= 2 && a[0] == "tasti") return tasti(argv[2]);
    scrivi("uso: quivo_crash_driver tasti \"<tasti>\"\n");
    return 64;
}

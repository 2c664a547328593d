#include "platform/terminal.hpp"

#include "base/interrupted_call.hpp"
#include "platform/cp437.hpp"
#include "platform/key_decoder.hpp"
#include "platform/end_signals.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <poll.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace platform {
namespace {

volatile std::sig_atomic_t segnale_ricevuto = 0;
volatile std::sig_atomic_t da_ridisegnare = 0;

// Bytes prepared at start, so that a signal handler or the fatal stop
// only has to write them: the reset that gives the terminal back, the
// same with a clear screen and a bell for the fatal stop, and what takes
// the terminal again after a suspension.
struct preparato {
    // Room for the pad characters of a slow line as well.
    char byte[4096];
    std::size_t n = 0;
    void aggiungi(std::string_view s) {
        if (s.empty() || n + s.size() > sizeof byte) return;
        std::memcpy(byte + n, s.data(), s.size());
        n += s.size();
    }
};
preparato ripristino, arresto, ripresa;
termios termios_iniziale;
bool termios_salvato = false;

bool utf8 = false;
bool sedici_colori = false;
// The solid block at text prompts: a sequence of its own where the
// terminal has one, or the Linux console's own very visible cursor.
std::string blocco_acceso, blocco_spento;
bool blocco_da_cvvis = false;

// Async-signal-safe: write(2) until done or failed.
void scrivi_tutto(const char* p, std::size_t n) {
    while (n) {
        const ssize_t r = base::ritenta([&] { return ::write(STDOUT_FILENO, p, n); });
        if (r > 0) {
            p += r;
            n -= static_cast<std::size_t>(r);
        } else {
            return;
        }
    }
}

void scrivi(const preparato& p) { scrivi_tutto(p.byte, p.n); }

void al_segnale(int s) { segnale_ricevuto = s; }

void al_ritorno(int) { da_ridisegnare = 1; }

void al_crash(int s) {
    scrivi(ripristino);
    if (termios_salvato) ::tcsetattr(STDIN_FILENO, TCSANOW, &termios_iniziale);
    std::signal(s, SIG_DFL);
    std::raise(s);
}

// Ctrl-Z: the terminal is given back, the process stops, and when it is
// continued the terminal is taken again and the screen drawn anew.
void al_sospendi(int) {
    const int errno_prima = errno;
    termios programma;
    const bool letto = ::tcgetattr(STDIN_FILENO, &programma) == 0;
    scrivi(ripristino);
    if (termios_salvato) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &termios_iniziale);
    struct sigaction predefinita {}, mia {};
    predefinita.sa_handler = SIG_DFL;
    sigemptyset(&predefinita.sa_mask);
    ::sigaction(SIGTSTP, &predefinita, &mia);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    ::raise(SIGTSTP);
    // Continued.
    ::sigaction(SIGTSTP, &mia, nullptr);
    if (letto) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &programma);
    scrivi(ripresa);
    da_ridisegnare = 1;
    errno = errno_prima;
}

// A capability as the description writes it, padding ($<5>) and all.
std::string_view capacita(const char* cap) {
    const char* s = tigetstr(const_cast<char*>(cap));
    if (!s || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

std::string* uscita_tputs = nullptr;
int accoda(int c) {
    uscita_tputs->push_back(static_cast<char>(c));
    return c;
}

// The bytes that go to the terminal for a capability string: tputs turns
// its padding into what the line needs (pad characters, or nothing), so
// that no "$<50>" ever reaches the screen.
std::string da_inviare(std::string_view cap) {
    std::string out;
    if (cap.empty()) return out;
    const std::string stringa(cap);
    uscita_tputs = &out;
    tputs(stringa.c_str(), 1, accoda);
    uscita_tputs = nullptr;
    return out;
}

std::string da_inviare(const char* cap) { return da_inviare(capacita(cap)); }

void installa(int s, void (*gestore)(int), int flag) {
    struct sigaction sa {};
    sa.sa_handler = gestore;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flag;
    ::sigaction(s, &sa, nullptr);
}

void installa_segnali() {
    // Every signal that would end the process quietly ends it through the
    // normal way out. SIGPIPE too: the printer port holds it back around
    // its own writes, so only one sent from outside arrives here.
    platform::per_ogni_segnale_di_fine([](int s) { installa(s, al_segnale, SA_RESTART); });
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
        installa(s, al_crash, SA_RESETHAND | SA_NODEFER);
    installa(SIGTSTP, al_sospendi, SA_RESTART);
    installa(SIGCONT, al_ritorno, SA_RESTART);
}

// Where the block shape comes from, and the bytes prepared for the ways
// out and back.
void prepara_terminale() {
    const char* term = std::getenv("TERM");
    const std::string_view nome = term ? term : "";
    const std::string_view ss = capacita("Ss");
    if (!ss.empty()) {
        const std::string modello(ss);
        blocco_acceso = da_inviare(std::string_view(tiparm(modello.c_str(), 2)));
        blocco_spento = da_inviare(std::string_view(tiparm(modello.c_str(), 0)));
    } else if (nome.starts_with("linux")) {
        blocco_da_cvvis = true;
    } else {
        blocco_acceso = "\033[2 q";
        blocco_spento = "\033[0 q";
    }
    for (auto* p : {&ripristino, &arresto}) {
        p->aggiungi(da_inviare("sgr0"));
        p->aggiungi(da_inviare("cnorm"));
        p->aggiungi(blocco_spento);
        p->aggiungi(da_inviare("rmkx"));
        p->aggiungi(da_inviare("rmcup"));
    }
    arresto.aggiungi(da_inviare("clear"));
    arresto.aggiungi("\a");
    ripresa.aggiungi(da_inviare("smcup"));
    ripresa.aggiungi(da_inviare("smkx"));
}

// Signals that would stop the process in the middle of a sequence wait
// while the screen is written.
class senza_sospensione {
public:
    senza_sospensione() {
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGTSTP);
        sigaddset(&s, SIGCONT);
        ::sigprocmask(SIG_BLOCK, &s, &prima_);
    }
    ~senza_sospensione() { ::sigprocmask(SIG_SETMASK, &prima_, nullptr); }
    senza_sospensione(const senza_sospensione&) = delete;
    senza_sospensione& operator=(const senza_sospensione&) = delete;

private:
    sigset_t prima_;
};

// DOS colours have red and blue the other way round from curses.
short colore_curses(int c) {
    return static_cast<short>(((c & 1) << 2) | (c & 2) | ((c & 4) >> 2) | (c & 8));
}

void prepara_colori() {
    if (!has_colors()) return;
    start_color();
    sedici_colori = COLORS >= 16 && COLOR_PAIRS > 128;
    for (int bg = 0; bg < 8; ++bg) {
        if (sedici_colori) {
            for (int fg = 0; fg < 16; ++fg)
                init_pair(static_cast<short>(1 + fg + 16 * bg), colore_curses(fg), colore_curses(bg));
        } else {
            for (int fg = 0; fg < 8; ++fg)
                init_pair(static_cast<short>(1 + fg + 8 * bg), colore_curses(fg), colore_curses(bg));
        }
    }
}

short coppia(const platform::cella& c, attr_t& attributi) {
    attributi = A_NORMAL;
    if (!has_colors()) {
        if (c.sfondo != 0) attributi |= A_REVERSE;
        return 0;
    }
    if (sedici_colori) return static_cast<short>(1 + c.testo + 16 * c.sfondo);
    if (c.testo & 8) attributi |= A_BOLD;
    return static_cast<short>(1 + (c.testo & 7) + 8 * c.sfondo);
}

// The look-alike of a byte where the terminal cannot show Unicode.
chtype ascii(unsigned char b) {
    switch (b) {
    case 201: return ACS_ULCORNER;
    case 187: return ACS_URCORNER;
    case 200: return ACS_LLCORNER;
    case 188: return ACS_LRCORNER;
    case 205: return ACS_HLINE;
    case 186: return ACS_VLINE;
    case 219: return ' ' | A_REVERSE;
    case 16: return '>';
    case 17: return '<';
    case 24: return '^';
    case 25: return 'v';
    case 130: case 138: return 'e';
    case 133: return 'a';
    case 141: return 'i';
    case 149: return 'o';
    case 151: return 'u';
    default: return b >= 32 && b < 127 ? b : '?';
    }
}

// The screens keep above row 25, so 24 rows show them whole.
bool troppo_piccolo() { return LINES < platform::righe_usate || COLS < platform::colonne; }

void chiedi_spazio() {
    erase();
    attrset(A_NORMAL);
    mvprintw(0, 0, "QUIVO: ingrandisci il terminale ad almeno %d x %d (ora %d x %d)", platform::colonne,
             platform::righe_usate, COLS, LINES);
    curs_set(0);
    refresh();
}

void scrivi_utf8(std::string& out, char32_t u) {
    char b[4];
    out.append(b, platform::codifica_utf8(u, b));
}

// The rows above the cursor as plain text with colours, for the normal
// screen after curses has let go.
std::string ultimo_schermo(const platform::schermo& s) {
    std::string out;
    for (int y = 1; y < s.y; ++y) {
        int testo = -1, sfondo = -1;
        for (int x = 1; x <= platform::colonne; ++x) {
            const platform::cella& c = s.a(x, y);
            if (c.testo != testo || c.sfondo != sfondo) {
                testo = c.testo;
                sfondo = c.sfondo;
                out += "\033[" + std::to_string((testo & 8 ? 90 : 30) + colore_curses(testo & 7)) +
                       ";" + std::to_string(40 + colore_curses(sfondo)) + "m";
            }
            if (utf8) scrivi_utf8(out, platform::glifi[c.car]);
            else out += static_cast<char>(c.car >= 32 && c.car < 127 ? c.car : ' ');
        }
        out += "\033[0m\r\n";
    }
    return out;
}

// Straight to the descriptor, waiting whenever the terminal is busy: after
// curses has let go, its stdio buffer is no place for our output.
void scrivi_stdout(std::string_view s) {
    std::fflush(stdout);
    while (!s.empty()) {
        const ssize_t n = base::ritenta([&] { return ::write(STDOUT_FILENO, s.data(), s.size()); });
        if (n > 0) {
            s.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

void scrivi_cap(const char* cap) { scrivi_stdout(da_inviare(cap)); }

// Keys wait this long for the rest of their sequence: a lone ESC the ESC
// delay, short so that ESC answers at once; a sequence already begun at
// least 200 ms. Waits for a key, and pauses, look at the signals' flags
// this often.
int attesa_esc_ms = platform::ritardo_esc_predefinito, attesa_sequenza_ms = 200;
constexpr int attesa_tasto_ms = 100;

// An end signal ends the program at the key read, through its normal way
// out, so that its work for the end is done: every key not yet acted on
// is dropped, typed ahead or the second code of one already given.
void fine_al_segnale() {
    if (segnale_ricevuto) platform::termina(128 + segnale_ricevuto);
}

[[noreturn]] void terminale_inadatto() {
    std::fputs("QUIVO: terminale sconosciuto (controlla la variabile TERM).\n", stderr);
    // Seen before the process goes, even if the shell's hangup follows.
    ::tcdrain(STDERR_FILENO);
    std::exit(1);
}

} // namespace

backend_terminale::backend_terminale() {
    std::setlocale(LC_ALL, "");
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("QUIVO deve essere avviato in un terminale.\n", stderr);
        std::exit(1);
    }
    // A description that cannot place the cursor would leave the screens
    // blind: refused like an unknown one, before anything is written.
    int esito = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &esito) != OK) terminale_inadatto();
    const bool indirizzabile = !capacita("cup").empty();
    del_curterm(cur_term);
    if (!indirizzabile) terminale_inadatto();

    termios_salvato = tcgetattr(STDIN_FILENO, &termios_iniziale) == 0;
    if (!newterm(nullptr, stdout, stdin)) terminale_inadatto();
    attivo_ = true;
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Keys are decoded here, whole, not by curses.
    keypad(stdscr, FALSE);
    // Ctrl-S and Ctrl-Q are keys: output flow control would freeze the
    // screen, and the program with it.
    termios modi;
    if (tcgetattr(STDIN_FILENO, &modi) == 0) {
        modi.c_iflag &= ~static_cast<tcflag_t>(IXON);
        tcsetattr(STDIN_FILENO, TCSANOW, &modi);
        def_prog_mode();
    }
    prepara_colori();
    prepara_terminale();
    attesa_esc_ms = platform::ritardo_esc(std::getenv("ESCDELAY"));
    attesa_sequenza_ms = std::max(attesa_esc_ms, 200);
    scrivi_cap("smkx");
    installa_segnali();
}

backend_terminale::~backend_terminale() { rilascia(); }

void backend_terminale::rilascia() {
    if (!attivo_) return;
    attivo_ = false;
    // From here a Ctrl-Z must not take the terminal again on return.
    installa(SIGTSTP, SIG_DFL, 0);
    installa(SIGCONT, SIG_DFL, 0);
    curs_set(1);
    endwin();
    scrivi_cap("rmkx");
    if (forma_mostrata_ == 1) scrivi_stdout(blocco_spento);
    std::fflush(stdout);
}

void backend_terminale::mostra(const platform::schermo& s) {
    senza_sospensione presentando;
    if (troppo_piccolo()) {
        chiedi_spazio();
        return;
    }
    // Row 25 where the terminal has it. The last cell of the terminal's
    // last row is written as any other: curses does not scroll for it
    // (scrollok stays off, and its refresh writes that cell so that the
    // terminal does not scroll either).
    const int ultima = std::min(platform::righe, LINES);
    for (int y = 1; y <= ultima; ++y) {
        for (int x = 1; x <= platform::colonne; ++x) {
            const platform::cella& c = s.a(x, y);
            attr_t attributi;
            const short p = coppia(c, attributi);
            if (utf8) {
                wchar_t w[2] = {static_cast<wchar_t>(platform::glifi[c.car]), L'\0'};
                cchar_t cc;
                setcchar(&cc, w, attributi, p, nullptr);
                mvadd_wch(y - 1, x - 1, &cc);
            } else {
                mvaddch(y - 1, x - 1, ascii(c.car) | attributi | static_cast<chtype>(COLOR_PAIR(p)));
            }
        }
    }
    move(std::min(s.y, ultima) - 1, s.x - 1);
    // Visible with cnorm: the very visible cvvis of tmux and screen does
    // not show a hidden cursor. The block is a shape set on its own.
    curs_set(s.forma_cursore == 0 ? 0 : s.forma_cursore == 1 && blocco_da_cvvis ? 2 : 1);
    refresh();
    if (s.forma_cursore != forma_mostrata_ && (s.forma_cursore == 1 || forma_mostrata_ == 1))
        scrivi_stdout(s.forma_cursore == 1 ? blocco_acceso : blocco_spento);
    forma_mostrata_ = s.forma_cursore;
}

int backend_terminale::leggi_tasto(const platform::schermo& s) { return leggi(s, -1); }

int backend_terminale::leggi_tasto_entro(const platform::schermo& s, unsigned ms) {
    return leggi(s, static_cast<int>(std::min(ms, 60'000U)));
}

// A key, waiting at most `ms` (always when negative) for one to begin: a
// key already begun is waited for whole, as ever.
int backend_terminale::leggi(const platform::schermo& s, int ms) {
    using orologio = std::chrono::steady_clock;
    const auto scadenza = orologio::now() + std::chrono::milliseconds(std::max(ms, 0));
    fine_al_segnale();
    if (in_sospeso_ >= 0) {
        const int t = in_sospeso_;
        in_sospeso_ = -1;
        return t;
    }
    mostra(s);
    bool scaduto = false;
    for (;;) {
        fine_al_segnale();
        if (!in_arrivo_.empty()) {
            const platform::tasto t = platform::decodifica(in_arrivo_, scaduto);
            if (t.consumati) {
                in_arrivo_.erase(0, t.consumati);
                scaduto = false;
                // Keys typed while the terminal is too small are not for any screen.
                if (t.quanti == 0 || troppo_piccolo()) continue;
                if (t.quanti == 2) in_sospeso_ = t.codici[1];
                return t.codici[0];
            }
        }
        int attesa = attesa_tasto_ms;
        if (in_arrivo_.empty() && ms >= 0) {
            const auto resto =
                std::chrono::duration_cast<std::chrono::milliseconds>(scadenza - orologio::now()).count();
            if (resto <= 0) return platform::nessun_tasto;
            attesa = static_cast<int>(std::min<long long>(resto, attesa_tasto_ms));
        }
        // A lone ESC, or two (the second may begin Alt with a key), wait
        // the ESC delay; a sequence begun waits longer for its end.
        const bool solo_esc = in_arrivo_.find_first_not_of(U'\x1b') == std::u32string::npos;
        timeout(in_arrivo_.empty() ? attesa : solo_esc ? attesa_esc_ms : attesa_sequenza_ms);
        wint_t w;
        const int r = wget_wch(stdscr, &w);
        if (r == ERR) scaduto = !in_arrivo_.empty();
        accogli(r, w, s);
    }
}

// What a read of the terminal brought: a character for the keys to come,
// or a request to draw the screen again. True when the program had been
// stopped meanwhile.
bool backend_terminale::accogli(int r, std::wint_t w, const platform::schermo& s) {
    const bool ripreso = da_ridisegnare;
    if (ripreso) {
        da_ridisegnare = 0;
        // The terminal was given back meanwhile: curses' idea of it no
        // longer holds.
        curs_set(1);
        curs_set(0);
        forma_mostrata_ = -1;
        clearok(curscr, TRUE);
        mostra(s);
    }
    if (r == ERR) return ripreso;
    if (r == KEY_CODE_YES) {
        if (w == KEY_RESIZE) {
            clearok(curscr, TRUE);
            mostra(s);
        }
        return ripreso;
    }
    in_arrivo_ += static_cast<char32_t>(w);
    return ripreso;
}

// A pause that still answers the terminal: back from a suspension or
// resized, the screen is drawn again at once, and the pause goes on for
// the rest of its time. Keys typed meanwhile wait for the next read, as
// they would in the terminal's own buffer.
void backend_terminale::attendi_ms(unsigned ms) {
    using orologio = std::chrono::steady_clock;
    auto fine = orologio::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // A signal that ends the program cuts the pause short: the command
        // it interrupts goes on to its next key read, and ends there.
        if (segnale_ricevuto) return;
        const auto prima = orologio::now();
        const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(fine - prima).count();
        if (resto <= 0) return;
        timeout(static_cast<int>(std::min<long long>(resto, attesa_tasto_ms)));
        wint_t w;
        const int r = wget_wch(stdscr, &w);
        // The screen being paused on: conio's, just shown. The steady
        // clock runs on while the process is stopped, unseen: what was
        // left of the pause at the last look before the stop runs from
        // the redraw.
        if (accogli(r, w, platform::stato())) fine = orologio::now() + (fine - prima);
    }
}

void backend_terminale::suona() { ::beep(); } // curses' own, not the console's

void backend_terminale::termina(int codice, const platform::schermo& s, bool lascia_schermo,
                                std::string_view messaggio) {
    rilascia();
    scrivi_cap("clear");
    if (lascia_schermo) scrivi_stdout(ultimo_schermo(s));
    scrivi_stdout(messaggio);
    // Let the terminal take all of it before the process goes.
    ::tcdrain(STDOUT_FILENO);
    std::exit(codice);
}

void backend_terminale::arresta(int codice, std::string_view messaggio) {
    // Curses is left as it is: giving it back would allocate.
    if (termios_salvato) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &termios_iniziale);
    scrivi(arresto);
    scrivi_tutto(messaggio.data(), messaggio.size());
    ::tcdrain(STDOUT_FILENO);
    ::_exit(codice);
}

} // namespace platform

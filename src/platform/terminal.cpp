#include "platform/terminal.hpp"

#include "platform/cp437.hpp"

#include <cerrno>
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

namespace terminale {
namespace {

volatile std::sig_atomic_t segnale_ricevuto = 0;

// Prepared at start so that a crash handler only has to write it.
char ripristino[256];
std::size_t lunghezza_ripristino = 0;
termios termios_iniziale;
bool termios_salvato = false;

bool utf8 = false;
bool sedici_colori = false;
bool forma_decscusr = false;

void al_segnale(int s) { segnale_ricevuto = s; }

void al_crash(int s) {
    if (lunghezza_ripristino) {
        ssize_t r = ::write(STDOUT_FILENO, ripristino, lunghezza_ripristino);
        (void)r;
    }
    if (termios_salvato) ::tcsetattr(STDIN_FILENO, TCSANOW, &termios_iniziale);
    std::signal(s, SIG_DFL);
    std::raise(s);
}

void aggiungi_ripristino(const char* cap) {
    const char* s = tigetstr(const_cast<char*>(cap));
    if (!s || s == reinterpret_cast<char*>(-1)) return;
    const std::size_t n = std::strlen(s);
    if (lunghezza_ripristino + n >= sizeof ripristino) return;
    std::memcpy(ripristino + lunghezza_ripristino, s, n);
    lunghezza_ripristino += n;
}

void installa_segnali() {
    struct sigaction sa {};
    sa.sa_handler = al_segnale;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
    struct sigaction crash {};
    crash.sa_handler = al_crash;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(s, &crash, nullptr);
}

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

short coppia(const conio::cella& c, attr_t& attributi) {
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

bool troppo_piccolo() { return LINES < conio::righe || COLS < conio::colonne; }

void chiedi_spazio() {
    erase();
    attrset(A_NORMAL);
    mvprintw(0, 0, "QUIVO: ingrandisci il terminale ad almeno 80 x 25 (ora %d x %d)", COLS, LINES);
    curs_set(0);
    refresh();
}

void scrivi_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// The rows above the cursor as plain text with colours, for the normal
// screen after curses has let go.
std::string ultimo_schermo(const conio::schermo& s) {
    std::string out;
    for (int y = 1; y < s.y; ++y) {
        int testo = -1, sfondo = -1;
        for (int x = 1; x <= conio::colonne; ++x) {
            const conio::cella& c = s.a(x, y);
            if (c.testo != testo || c.sfondo != sfondo) {
                testo = c.testo;
                sfondo = c.sfondo;
                out += "\033[" + std::to_string((testo & 8 ? 90 : 30) + colore_curses(testo & 7)) +
                       ";" + std::to_string(40 + colore_curses(sfondo)) + "m";
            }
            if (utf8) scrivi_utf8(out, codepage::glifi[c.car]);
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
        const ssize_t n = ::write(STDOUT_FILENO, s.data(), s.size());
        if (n > 0) {
            s.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

void scrivi_cap(const char* cap) {
    const char* s = tigetstr(const_cast<char*>(cap));
    if (s && s != reinterpret_cast<char*>(-1)) scrivi_stdout(s);
}

int da_tasto_curses(int k, int& in_sospeso) {
    struct { int curses, scan; } static const estesi[] = {
        {KEY_F(1), 59}, {KEY_F(2), 60}, {KEY_F(3), 61}, {KEY_F(4), 62}, {KEY_F(5), 63},
        {KEY_HOME, 71}, {KEY_UP, 72}, {KEY_PPAGE, 73}, {KEY_LEFT, 75}, {KEY_RIGHT, 77},
        {KEY_END, 79}, {KEY_DOWN, 80}, {KEY_NPAGE, 81}, {KEY_IC, 82}, {KEY_DC, 83},
    };
    if (k == KEY_ENTER) return 13;
    if (k == KEY_BACKSPACE) return 8;
    for (const auto& e : estesi) {
        if (e.curses == k) {
            in_sospeso = e.scan;
            return 0;
        }
    }
    return -1;
}

} // namespace

backend_terminale::backend_terminale() {
    std::setlocale(LC_ALL, "");
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("QUIVO deve essere avviato in un terminale.\n", stderr);
        std::exit(1);
    }
    termios_salvato = tcgetattr(STDIN_FILENO, &termios_iniziale) == 0;
    set_escdelay(25);
    if (!newterm(nullptr, stdout, stdin)) {
        std::fputs("QUIVO: terminale sconosciuto (controlla la variabile TERM).\n", stderr);
        std::exit(1);
    }
    attivo_ = true;
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    timeout(100);
    prepara_colori();
    const char* term = std::getenv("TERM");
    forma_decscusr = term && std::strcmp(term, "linux") != 0 && std::strcmp(term, "dumb") != 0;

    aggiungi_ripristino("sgr0");
    aggiungi_ripristino("cnorm");
    aggiungi_ripristino("rmcup");
    installa_segnali();
}

backend_terminale::~backend_terminale() { rilascia(); }

void backend_terminale::rilascia() {
    if (!attivo_) return;
    attivo_ = false;
    curs_set(1);
    endwin();
    if (forma_decscusr && forma_mostrata_ == 1) scrivi_stdout("\033[0 q");
    std::fflush(stdout);
}

void backend_terminale::mostra(const conio::schermo& s) {
    if (troppo_piccolo()) {
        chiedi_spazio();
        return;
    }
    for (int y = 1; y <= conio::righe; ++y) {
        for (int x = 1; x <= conio::colonne; ++x) {
            const conio::cella& c = s.a(x, y);
            attr_t attributi;
            const short p = coppia(c, attributi);
            if (utf8) {
                wchar_t w[2] = {static_cast<wchar_t>(codepage::glifi[c.car]), L'\0'};
                cchar_t cc;
                setcchar(&cc, w, attributi, p, nullptr);
                mvadd_wch(y - 1, x - 1, &cc);
            } else {
                mvaddch(y - 1, x - 1, ascii(c.car) | attributi | static_cast<chtype>(COLOR_PAIR(p)));
            }
        }
    }
    move(s.y - 1, s.x - 1);
    curs_set(s.forma_cursore == 0 ? 0 : s.forma_cursore == 1 ? 2 : 1);
    refresh();
    if (forma_decscusr && s.forma_cursore != forma_mostrata_ && (s.forma_cursore == 1 || forma_mostrata_ == 1))
        scrivi_stdout(s.forma_cursore == 1 ? "\033[2 q" : "\033[0 q");
    forma_mostrata_ = s.forma_cursore;
}

int backend_terminale::leggi_tasto(const conio::schermo& s) {
    if (in_sospeso_ >= 0) {
        const int t = in_sospeso_;
        in_sospeso_ = -1;
        return t;
    }
    mostra(s);
    for (;;) {
        wint_t w;
        const int r = wget_wch(stdscr, &w);
        if (segnale_ricevuto) termina(128 + segnale_ricevuto, s, false, {});
        if (r == ERR) continue;
        if (r == KEY_CODE_YES) {
            if (w == KEY_RESIZE) {
                clearok(curscr, TRUE);
                mostra(s);
                continue;
            }
            if (troppo_piccolo()) continue;
            const int t = da_tasto_curses(static_cast<int>(w), in_sospeso_);
            if (t >= 0) return t;
            continue;
        }
        if (troppo_piccolo()) continue;
        if (w == 127 || w == 8) return 8;
        if (w == '\r' || w == '\n') return 13;
        if (w < 128) return static_cast<int>(w);
        const int b = codepage::byte_di(static_cast<char32_t>(w));
        if (b >= 0) return b;
        // A character that code page 437 lacks cannot be stored: dropped.
    }
}

void backend_terminale::attendi_ms(unsigned ms) { napms(static_cast<int>(ms)); }

void backend_terminale::suona() { beep(); }

void backend_terminale::termina(int codice, const conio::schermo& s, bool lascia_schermo,
                                std::string_view messaggio) {
    rilascia();
    scrivi_cap("clear");
    if (lascia_schermo) scrivi_stdout(ultimo_schermo(s));
    scrivi_stdout(messaggio);
    // Let the terminal take all of it before the process goes.
    ::tcdrain(STDOUT_FILENO);
    std::exit(codice);
}

} // namespace terminale

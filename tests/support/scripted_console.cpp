#include "support/scripted_console.hpp"

#include "platform/cp437.hpp"

#include <algorithm>
#include <map>
#include <sstream>

namespace prova {
namespace {

int estesa(int scan) { return 0x100 | scan; } // marks "0 then scan"

const std::map<std::string, int, std::less<>>& nomi() {
    using namespace platform::tasti;
    static const std::map<std::string, int, std::less<>> m = {
        {"ESC", esc}, {"ENTER", invio}, {"SPACE", spazio}, {"BS", backspace},
        {"TAB", 9}, {"F1", estesa(f1)}, {"F2", estesa(f2)}, {"F3", estesa(f3)},
        {"F4", estesa(f4)}, {"F5", estesa(f5)}, {"F6", estesa(f6)}, {"HOME", estesa(home)},
        {"UP", estesa(su)}, {"PGUP", estesa(pgup)}, {"LEFT", estesa(sinistra)},
        {"RIGHT", estesa(destra)}, {"END", estesa(end)}, {"DOWN", estesa(giu)},
        {"PGDN", estesa(pgdn)}, {"INS", estesa(ins)}, {"DEL", estesa(canc)},
    };
    return m;
}

} // namespace

console_scriptata::console_scriptata() {
    platform::azzera_schermo();
    platform::usa_backend(this);
}

console_scriptata::~console_scriptata() { platform::usa_backend(nullptr); }

void console_scriptata::premi(std::string_view script) {
    std::istringstream in{std::string(script)};
    std::string parola;
    while (in >> parola) {
        if (auto it = nomi().find(parola); it != nomi().end()) {
            if (it->second & 0x100) {
                tasti_.push_back(0);
                tasti_.push_back(it->second & 0xFF);
            } else {
                tasti_.push_back(it->second);
            }
        } else if (parola.size() > 4 && parola.starts_with("WAIT") &&
                   parola.find_first_not_of("0123456789", 4) == std::string::npos) {
            if (const int ms = std::stoi(parola.substr(4)); ms > 0) tasti_.push_back(-ms);
        } else if (parola.size() > 2 && parola.starts_with("0x")) {
            tasti_.push_back(std::stoi(parola.substr(2), nullptr, 16));
        } else {
            std::size_t i = 0;
            while (i < parola.size()) {
                const char32_t u = platform::decodifica_utf8(parola, i);
                const int b = u < 128 ? static_cast<int>(u) : platform::byte_di(u);
                if (b >= 0) tasti_.push_back(b);
            }
        }
    }
}

int console_scriptata::leggi_tasto(const platform::schermo&) {
    // A wait with no deadline lets the time pass.
    while (!tasti_.empty() && tasti_.front() < 0) {
        tempo_ += static_cast<unsigned>(-tasti_.front());
        tasti_.pop_front();
    }
    if (tasti_.empty()) throw tasti_finiti{};
    const int t = tasti_.front();
    tasti_.pop_front();
    return t;
}

int console_scriptata::leggi_tasto_entro(const platform::schermo& s, unsigned ms) {
    if (tasti_.empty() || tasti_.front() >= 0) return leggi_tasto(s);
    const unsigned resto = static_cast<unsigned>(-tasti_.front());
    // A turn that asks for no time at all still lets a millisecond pass,
    // so that a script's wait always ends.
    const unsigned passati = std::min(resto, std::max(ms, 1U));
    tempo_ += passati;
    if (passati == resto) tasti_.pop_front();
    else tasti_.front() = -static_cast<int>(resto - passati);
    return platform::nessun_tasto;
}

void console_scriptata::attendi_ms(unsigned ms) {
    tempo_ += ms;
    eventi_.push_back({evento::pausa, ms});
}

void console_scriptata::suona() {
    ++beep_;
    eventi_.push_back({evento::suono, 0});
}

void console_scriptata::termina(int codice, const platform::schermo&, bool lascia_schermo,
                                std::string_view messaggio) {
    throw programma_terminato{codice, lascia_schermo, std::string(messaggio)};
}

std::vector<unsigned> console_scriptata::pause() const {
    std::vector<unsigned> v;
    for (const auto& e : eventi_)
        if (e.tipo == evento::pausa) v.push_back(e.ms);
    return v;
}

void console_scriptata::dimentica_eventi() {
    eventi_.clear();
    beep_ = 0;
}

std::string testo(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n && x + i <= platform::colonne; ++i)
        s += static_cast<char>(platform::stato().a(x + i, y).car);
    return s;
}

std::string riga(int y) { return testo(1, y, platform::colonne); }

std::string schermata() {
    std::string s;
    for (int y = 1; y <= platform::righe; ++y) {
        for (int x = 1; x <= platform::colonne; ++x) {
            const auto b = platform::stato().a(x, y).car;
            s += (b >= 32 && b < 127) ? static_cast<char>(b) : '.';
        }
        s += '\n';
    }
    return s;
}

bool mostra(std::string_view t) {
    for (int y = 1; y <= platform::righe; ++y)
        if (riga(y).find(t) != std::string::npos) return true;
    return false;
}

const platform::cella& cella(int x, int y) { return platform::stato().a(x, y); }

} // namespace prova

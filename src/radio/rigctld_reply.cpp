#include "radio/rigctld_reply.hpp"

#include "platform/ascii.hpp"

#include <charconv>

namespace radio {
namespace {

bool stampabile(std::string_view riga) {
    for (const char c : riga)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) return false;
    return true;
}

// A whole decimal integer, with an optional minus sign.
bool intero(std::string_view s, int& n) {
    const auto [fine, err] = std::from_chars(s.data(), s.data() + s.size(), n);
    return err == std::errc() && fine == s.data() + s.size() && !s.empty();
}

// Hz as rigctld prints them: digits, and perhaps a decimal part
// ("27555000", "27555000.000000"), below 1 THz. Never a sign, an
// exponent, blanks or a hexadecimal number.
bool frequenza(std::string_view s, unsigned long long& hz) {
    const auto punto = s.find('.');
    const std::string_view interi = s.substr(0, punto);
    if (punto != std::string_view::npos) {
        const std::string_view decimali = s.substr(punto + 1);
        if (!platform::solo_cifre(decimali)) return false;
    }
    const long n = platform::numero_di_cifre(interi, 12);
    if (n < 0) return false;
    hz = static_cast<unsigned long long>(n);
    return true;
}

// Hamlib's mode names are capitals, digits and a dash ("PKTUSB", "D-STAR").
bool nome_di_modo(std::string_view s) {
    if (s.empty() || s.size() > 16) return false;
    for (const char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// The lines of `ricevuto` one at a time; the last one only once whole.
class righe {
public:
    explicit righe(std::string_view r) : resto_(r) {}
    // False at the end of the whole lines; `troppo_lunga` when a line
    // (whole or not) passes the bound.
    bool prossima(std::string_view& riga, bool& troppo_lunga) {
        const auto a_capo = resto_.find('\n');
        troppo_lunga = (a_capo == std::string_view::npos ? resto_.size() : a_capo) > riga_massima;
        if (troppo_lunga || a_capo == std::string_view::npos) return false;
        riga = resto_.substr(0, a_capo);
        if (riga.ends_with('\r')) riga.remove_suffix(1);
        resto_.remove_prefix(a_capo + 1);
        consumati_ += a_capo + 1;
        return true;
    }
    std::size_t consumati() const { return consumati_; }

private:
    std::string_view resto_;
    std::size_t consumati_ = 0;
};

} // namespace

risposta leggi_risposta(std::string_view ricevuto) {
    risposta r;
    const auto sbagliata = [&r] {
        r = {};
        r.esito = risposta::stato::sbagliata;
        return r;
    };
    constexpr std::string_view intestazioni[2] = {"get_freq", "get_mode"};
    int blocco = 0;
    bool intestato = false, con_valore = false;
    righe leggi(ricevuto);
    std::string_view riga;
    bool troppo_lunga = false;
    while (blocco < 2 && leggi.prossima(riga, troppo_lunga)) {
        if (!stampabile(riga)) return sbagliata();
        if (riga.starts_with("RPRT ")) {
            int n = 0;
            if (!intestato || !intero(riga.substr(5), n)) return sbagliata();
            (blocco == 0 ? r.rprt_frequenza : r.rprt_modo) = n;
            // A value with an error is none.
            if (blocco == 0) r.con_frequenza = con_valore && n == 0;
            if (blocco == 0 && !r.con_frequenza) r.hz = 0;
            if (blocco == 1 && n != 0) r.modo.clear();
            ++blocco;
            intestato = con_valore = false;
            continue;
        }
        // "name: value", or the echoed command "get_freq:" with its
        // arguments after it.
        const auto due_punti = riga.find(':');
        const auto spazio = riga.find(' ');
        if (due_punti == std::string_view::npos || (spazio != std::string_view::npos && spazio < due_punti))
            return sbagliata();
        const std::string_view nome = riga.substr(0, due_punti);
        std::string_view valore = riga.substr(due_punti + 1);
        if (valore.starts_with(' ')) valore.remove_prefix(1);
        if (!intestato) {
            // The first line of a block is the command it answers.
            if (nome != intestazioni[blocco]) return sbagliata();
            intestato = true;
        } else if (blocco == 0 && nome == "Frequency") {
            if (con_valore || !frequenza(valore, r.hz)) return sbagliata();
            con_valore = true;
        } else if (blocco == 1 && nome == "Mode") {
            if (con_valore) return sbagliata();
            con_valore = true;
            // A name that is none keeps the frequency, not the mode.
            if (nome_di_modo(valore)) r.modo = valore;
        }
        // Any other value (the passband, a VFO) is not asked for.
    }
    if (troppo_lunga && blocco < 2) return sbagliata();
    r.blocchi = blocco;
    if (blocco == 2) r.esito = risposta::stato::completa;
    else if (ricevuto.size() >= risposta_massima) return sbagliata();
    return r;
}

int leggi_chk_vfo(std::string_view ricevuto, std::size_t& consumati) {
    righe leggi(ricevuto);
    std::string_view riga;
    bool troppo_lunga = false;
    if (!leggi.prossima(riga, troppo_lunga)) return troppo_lunga ? -2 : -1;
    consumati = leggi.consumati();
    if (riga == "ChkVFO: 0" || riga == "CHKVFO 0") return 0;
    if (riga == "ChkVFO: 1" || riga == "CHKVFO 1") return 1;
    int n = 0;
    if (riga.starts_with("RPRT ") && intero(riga.substr(5), n) && n != 0) return 0;
    return -2;
}

} // namespace radio

#include "archive/qso_record.hpp"

#include "platform/ascii.hpp"

#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace archive {

std::string_view parte(std::string_view s1, int i1, int i2) {
    // A start beyond the end must be caught here, since substr would throw; a length beyond it is
    // simply cut: "ABC" from 1 for 5 gives "BC".
    if (i1 < 0 || i2 <= 0 || static_cast<std::size_t>(i1) >= s1.size()) return {};
    return s1.substr(static_cast<std::size_t>(i1), static_cast<std::size_t>(i2));
}

namespace {

constexpr std::string_view modi[] = {"USB", "LSB", "AM_", "FM_", "CW_", "DIG"};
constexpr std::string_view codici_qsl[] = {"Sn", "Ok", "--"};

template <std::size_t N>
std::string_view per_cifra(const std::string_view (&tabella)[N], int cifra) {
    return cifra >= 0 && static_cast<std::size_t>(cifra) < N ? tabella[cifra] : std::string_view{};
}

template <std::size_t N>
int per_primo(const std::string_view (&tabella)[N], char primo) {
    for (std::size_t i = 0; i < N; ++i)
        if (tabella[i].front() == primo) return static_cast<int>(i);
    return -1;
}

} // namespace

std::string_view codice_modo(int cifra) { return per_cifra(modi, cifra); }
int cifra_del_modo(char primo) { return per_primo(modi, primo); }
std::string_view codice_qsl(int cifra) { return per_cifra(codici_qsl, cifra); }
int cifra_del_qsl(char primo) { return per_primo(codici_qsl, primo); }

std::string campo_di_testo(std::string_view valore, int larghezza) {
    const auto n = static_cast<std::size_t>(larghezza < 0 ? 0 : larghezza);
    std::string s(valore.substr(0, n));
    for (char& c : s)
        if (c == ' ') c = '_';
    // Fills a short value up to the width: "a b" in 5 becomes "a_b__".
    s.resize(n, '_');
    return s;
}

std::string costruisci_record(std::string_view data_, std::string_view ora_,
                              std::string_view frequenza_, std::string_view modo_,
                              std::string_view nominativo_, std::string_view nome_,
                              std::string_view qth_, std::string_view qsl_) {
    // Each value is cut or filled to its width, so every field lands at
    // its place whatever a caller passes.
    std::string r;
    r.reserve(lunghezza_record);
    r += campo_di_testo(data_, data.larghezza);
    r += '_';
    r += campo_di_testo(ora_, ora.larghezza);
    r += '_';
    r += campo_di_testo(frequenza_, frequenza.larghezza);
    r += '_';
    r += campo_di_testo(modo_, modo.larghezza);
    // Three fillers: the mode ends before position 26 and the call sign starts at 29.
    r += "___";
    r += campo_di_testo(nominativo_, nominativo.larghezza);
    r += '_';
    r += campo_di_testo(nome_, nome.larghezza);
    r += '_';
    r += campo_di_testo(qth_, qth.larghezza);
    // Two fillers here: the location ends before 69 and the QSL code starts at 71.
    r += "__";
    r += campo_di_testo(qsl_, qsl.larghezza);
    return r;
}

bool confermato(std::string_view record) { return record.size() >= 2 && record.ends_with("Ok"); }
bool in_attesa(std::string_view record) { return record.size() >= 2 && record.ends_with("Sn"); }

namespace {

// A call sign's characters in its key: each in upper case, and whether it
// is kept ('_' and a blank are not).
struct carattere_di_chiave {
    std::array<char, 256> maiuscolo;
    std::array<unsigned char, 256> tenuto;
};
constexpr carattere_di_chiave per_chiave = [] {
    carattere_di_chiave t{};
    for (int c = 0; c < 256; ++c) {
        const char x = static_cast<char>(c);
        t.maiuscolo[static_cast<std::size_t>(c)] = platform::maiuscola(x);
        t.tenuto[static_cast<std::size_t>(c)] = x != '_' && x != ' ';
    }
    return t;
}();

} // namespace

std::size_t chiave_nominativo(std::string_view testo, char* fuori) {
    // Every character is written where the next one goes, and the place
    // moves on past the kept ones only: no branch on what they are (a scan
    // of the archive makes a key of every record).
    std::size_t n = 0;
    for (const char c : testo) {
        const auto b = static_cast<unsigned char>(c);
        fuori[n] = per_chiave.maiuscolo[b];
        n += per_chiave.tenuto[b];
    }
    return n;
}

std::string chiave_nominativo(std::string_view testo) {
    std::string chiave(testo.size(), '\0');
    chiave.resize(chiave_nominativo(testo, chiave.data()));
    return chiave;
}

int restituisce_il_valore(std::string_view sp, int k1, int k2) {
    // strtod needs a terminated string, which a slice of a record is not; at most 10 characters
    // are copied.
    const std::string testo(parte(sp, k1, k2 > 10 ? 10 : k2));
    const double v = std::strtod(testo.c_str(), nullptr);
    // Only a hand-made record can hold a value outside int ("9e99",
    // "inf", "nan"): kept in range rather than overflowing.
    if (std::isnan(v)) return 0;
    // The limits are tested before the cast, because converting a double outside the range of int
    // is undefined.
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

namespace {

// A slice of digits only (as every typed record holds) is its own value,
// with no conversion call; anything else is read the way strtod reads it.
int valore(std::string_view r, int k1, int k2) {
    // A slice running past the end of a short record takes the slower path, which cuts it.
    if (static_cast<std::size_t>(k1 + k2) <= r.size()) {
        int v = 0;
        for (const char c : r.substr(static_cast<std::size_t>(k1), static_cast<std::size_t>(k2))) {
            if (c < '0' || c > '9') return restituisce_il_valore(r, k1, k2);
            // Builds the number digit by digit, "2024" going 2, 20, 202, 2024; chiave_di asks for
            // four digits at most, so it can't overflow.
            v = v * 10 + (c - '0');
        }
        return v;
    }
    return restituisce_il_valore(r, k1, k2);
}

} // namespace

chiave_qso chiave_di(std::string_view r) {
    // The record stores day, month, year, but the key puts the year first: 5 March 2021 at 18:30
    // becomes {2021, 3, 5, 18, 30} and sorts after 31 December 2020.
    return {valore(r, 6, 4), valore(r, 3, 2), valore(r, 0, 2), valore(r, 11, 2), valore(r, 14, 2)};
}

} // namespace archive

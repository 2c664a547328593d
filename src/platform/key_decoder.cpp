#include "platform/key_decoder.hpp"

#include "platform/cp437.hpp"

#include <charconv>
#include <cstring>

namespace platform {
namespace {

constexpr char32_t esc = 0x1B;
// Far longer than any key's sequence: past it, the bytes are no key and
// are let go, so that no stream can grow the input without end.
constexpr std::size_t massimo_sequenza = 4096;

tasto semplice(std::size_t n, int codice) { return {n, {codice, 0}, 1}; }
tasto esteso(std::size_t n, int scan) { return {n, {0, scan}, 2}; }
tasto scartato(std::size_t n) { return {n, {}, 0}; }

// A plain character's code, or -1 when it has none.
int codice_di(char32_t c) {
    if (c == 0) return -1; // a lone 0 would turn the next key into a scan code
    if (c == 127 || c == 8) return 8;
    if (c == '\r' || c == '\n') return 13;
    if (c < 128) return static_cast<int>(c);
    return platform::byte_di(c);
}

// Alt with a letter: the PC keyboard's scan code of the letter.
int scan_alt(char32_t c) {
    static constexpr int lettere[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (c >= 'a' && c <= 'z') return lettere[c - 'a'];
    if (c >= 'A' && c <= 'Z') return lettere[c - 'A'];
    return -1;
}

// The keys whose sequence ends in `finale` with no number before it (the
// cursor keys as ESC [ x or ESC O x, F1 to F4 as ESC O P to S).
int scan_di_finale(char32_t finale) {
    switch (finale) {
    case 'A': return 72;
    case 'B': return 80;
    case 'C': return 77;
    case 'D': return 75;
    case 'H': return 71;
    case 'F': return 79;
    case 'P': return 59;
    case 'Q': return 60;
    case 'R': return 61;
    case 'S': return 62;
    default: return -1;
    }
}

// ESC [ n ~ keys.
int scan_di_tilde(int n) {
    switch (n) {
    case 1: case 7: return 71;
    case 2: return 82;
    case 3: return 83;
    case 4: case 8: return 79;
    case 5: return 73;
    case 6: return 81;
    case 11: case 12: case 13: case 14: case 15: return 59 + (n - 11);
    case 17: return 64; // F6: the terminals skip 16
    default: return -1;
    }
}

// The numeric keypad in application mode: the main keys' codes.
int codice_tastierino(char32_t finale) {
    if (finale >= 'p' && finale <= 'y') return '0' + static_cast<int>(finale - 'p');
    switch (finale) {
    case 'M': return 13;
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return -1;
    }
}

bool parametro(char32_t c) { return c >= 0x30 && c <= 0x3F; }
bool intermedio(char32_t c) { return c >= 0x20 && c <= 0x2F; }
bool finale(char32_t c) { return c >= 0x40 && c <= 0x7E; }

// The key of a complete ESC [ or ESC O sequence, by its parameters,
// intermediates and final byte; -1 for one that means nothing here.
tasto chiave(std::size_t n, bool csi, std::u32string_view parametri, bool intermedi, char32_t fine) {
    if (intermedi) return scartato(n);
    if (!parametri.empty() && (parametri[0] < '0' || parametri[0] > ';')) return scartato(n); // private
    // The first number and the modifier; a modified key is none of ours.
    int numero = -1, modificatore = 1;
    int* campo = &numero;
    int campi = 1;
    for (char32_t c : parametri) {
        if (c == ';') {
            if (++campi > 2) return scartato(n);
            campo = &modificatore;
            *campo = -1;
        } else if (c >= '0' && c <= '9') {
            *campo = (*campo < 0 ? 0 : *campo * 10) + static_cast<int>(c - '0');
            if (*campo > 1000) return scartato(n);
        } else {
            return scartato(n);
        }
    }
    if (modificatore != 1 && modificatore != -1) return scartato(n);
    if (csi && fine == '~') {
        const int scan = scan_di_tilde(numero);
        return scan < 0 ? scartato(n) : esteso(n, scan);
    }
    if (numero > 1) return scartato(n);
    const int scan = scan_di_finale(fine);
    if (scan >= 0) return esteso(n, scan);
    if (!csi) {
        const int codice = codice_tastierino(fine);
        if (codice >= 0) return semplice(n, codice);
    }
    return scartato(n);
}

// ESC [ or ESC O and what follows: parameters, intermediates, final byte.
tasto sequenza(std::u32string_view in, bool scaduto) {
    const bool csi = in[1] == '[';
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (csi && in.size() >= 3 && in[2] == '[') {
        if (in.size() < 4) return scaduto ? scartato(3) : tasto{};
        if (in[3] >= 'A' && in[3] <= 'E') return esteso(4, 59 + static_cast<int>(in[3] - 'A'));
        return finale(in[3]) ? scartato(4) : scartato(3);
    }
    std::size_t i = 2;
    while (i < in.size() && parametro(in[i])) ++i;
    const std::size_t fine_parametri = i;
    while (i < in.size() && intermedio(in[i])) ++i;
    if (i < in.size() && finale(in[i]))
        return chiave(i + 1, csi, in.substr(2, fine_parametri - 2), i > fine_parametri, in[i]);
    if (i < in.size() || i >= massimo_sequenza) return scartato(i); // broken off: what came is dropped
    if (!scaduto) return {};
    // Alt with O, when nothing followed.
    if (!csi && in.size() == 2) return esteso(2, scan_alt('O'));
    return scartato(in.size());
}

} // namespace

tasto decodifica(std::u32string_view in, bool scaduto) {
    if (in.empty()) return {};
    if (in[0] != esc) {
        const int codice = codice_di(in[0]);
        return codice < 0 ? scartato(1) : semplice(1, codice);
    }
    if (in.size() == 1) return scaduto ? semplice(1, 27) : tasto{};
    if (in[1] == esc) {
        // ESC before a key's whole sequence is Alt with that key, as
        // rxvt and the Linux console send it: one key, and a modified key
        // is none of ours, so it is dropped whole.
        if (in.size() == 2) return scaduto ? semplice(1, 27) : tasto{};
        if (in[2] == '[' || in[2] == 'O') {
            const tasto dentro = sequenza(in.substr(1), scaduto);
            return dentro.consumati ? scartato(1 + dentro.consumati) : tasto{};
        }
        // Otherwise no sequence goes on with ESC: this one is a key of its
        // own, however close the next one came (ESC pressed twice).
        return semplice(1, 27);
    }
    if (in[1] == '[' || in[1] == 'O') return sequenza(in, scaduto);
    // Alt with a key: the PC's extended code for a letter, nothing for the
    // rest. Nor for the letters whose scan code is itself a key that the
    // screens take (D 32 is SPACE, B N M 48 to 50 the digits 0 to 2): the
    // screens look at the second code alone, and an Alt key must not type.
    const int scan = scan_alt(in[1]);
    if (scan < 0 || scan == ' ' || (scan >= '0' && scan <= '9')) return scartato(2);
    return esteso(2, scan);
}

int ritardo_esc(const char* valore) {
    if (!valore) return ritardo_esc_predefinito;
    const char* fine = valore + std::strlen(valore);
    int ms = -1;
    const auto [dove, errore] = std::from_chars(valore, fine, ms);
    if (errore != std::errc{} || dove != fine || ms < 0) return ritardo_esc_predefinito;
    return ms;
}

} // namespace platform

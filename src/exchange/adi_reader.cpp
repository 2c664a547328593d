// ADI: an optional header up to <EOH>, then fields <NAME:LENGTH[:TYPE]>
// followed by exactly LENGTH bytes of data, each record ended by <EOR>.
// Anything between fields is text and ignored. One pass: every byte is
// looked at a bounded number of times, whatever the text.
#include "exchange/adif_reader.hpp"

#include "exchange/exchange_text.hpp"
#include "platform/cp437.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace scambio {
namespace {

// The bytes of a tag: 1 an upper-case letter, digit or '_' of a field
// name, 3 a lower-case letter, 2 the ':' or '>' that ends the name, 0
// anything else.
constexpr std::array<unsigned char, 256> classi = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ? 1
                                         : c >= 'a' && c <= 'z'                                     ? 3
                                         : c == ':' || c == '>'                                     ? 2
                                                                                                    : 0;
    return t;
}();

// Where a field name starting at `c` ends (the first byte that is not a
// letter, digit or '_'), 8 bytes at a time while 8 are left; `minuscole`
// gets 2 for a lower-case letter on the way.
[[gnu::always_inline]] inline const char* fine_del_nome(const char* c, const char* fine, unsigned& minuscole) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t uno = 0x0101010101010101ull, alti = uno << 7, bassi = ~alti;
        // The high bit of each byte of x from `da` to `a` (ASCII only).
        const auto tra = [](std::uint64_t x, std::uint64_t y, unsigned char da, unsigned char a) {
            return (y + uno * (0x80 - da)) & ~(y + uno * (0x7F - a)) & ~x & alti;
        };
        while (fine - c >= 8) {
            std::uint64_t x;
            std::memcpy(&x, c, 8);
            const std::uint64_t y = x & bassi;
            const std::uint64_t minuscola = tra(x, y, 'a', 'z');
            const std::uint64_t maiuscola_ = tra(x, y, 'A', 'Z');
            const std::uint64_t cifra = tra(x, y, '0', '9');
            const std::uint64_t t = x ^ (uno * '_');
            const std::uint64_t trattino = ~((((t & bassi) + bassi) | t)) & alti;
            const std::uint64_t altro = ~(minuscola | maiuscola_ | cifra | trattino) & alti;
            if (altro) {
                const int k = std::countr_zero(altro) / 8;
                // Only the lower-case letters before the end count.
                if (minuscola & ((std::uint64_t{1} << (8 * k)) - 1)) minuscole |= 2;
                return c + k;
            }
            if (minuscola) minuscole |= 2;
            c += 8;
        }
    }
    for (unsigned k; c < fine && ((k = classi[static_cast<unsigned char>(*c)]) & 1); ++c) minuscole |= k;
    return c;
}

// The bytes that may follow a field's data.
bool fine_di_campo(char c) { return c == '<' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// How many bytes the first `caratteri` UTF-8 characters from `da` take (a
// byte that is not UTF-8 counts as one character); past the end of the
// text when there are not so many.
std::size_t byte_dei_caratteri(std::string_view testo, std::size_t da, std::size_t caratteri) {
    std::size_t i = da;
    for (std::size_t k = 0; k < caratteri; ++k) {
        if (i >= testo.size()) return testo.size() - da + 1;
        codepage::decodifica_utf8(testo, i);
    }
    return i - da;
}

std::string al_byte(std::size_t pos) { return " (al byte " + std::to_string(pos + 1) + ")"; }

} // namespace

esito_lettura leggi_adi(std::string_view testo, const per_record& ciascuno) {
    record_adif r;
    bool segni = false; // a field, <EOH> or <EOR> was seen
    const char* const inizio = testo.data();
    const std::size_t n = testo.size();
    std::size_t pos = 0;
    while (pos < n) {
        // Fields mostly follow one another within a few bytes, and a tag
        // is short: a plain look before the library's search.
        const char* a = inizio + pos;
        const char* const fine = inizio + n;
        while (a < fine && a < inizio + pos + 8 && *a != '<') ++a;
        if (a == fine || *a != '<') a = static_cast<const char*>(std::memchr(a, '<', static_cast<std::size_t>(fine - a)));
        if (!a) break;
        const std::size_t apre = static_cast<std::size_t>(a - inizio);
        // One pass over the tag: the name up to ':' or '>'.
        const char* c = a + 1;
        unsigned minuscole = 0; // 2 when the name has a lower-case letter
        c = fine_del_nome(c, fine, minuscole);
        bool nome_buono = true;
        // A tag holds no '<': one met first makes this '<' text, and the
        // scan goes on from it, so that no byte is looked at twice.
        while (c < fine && classi[static_cast<unsigned char>(*c)] != 2 && *c != '<') {
            nome_buono = false;
            ++c;
        }
        if (c == fine) break; // a '<' in the text at the end
        if (*c == '<') {
            pos = static_cast<std::size_t>(c - inizio);
            continue;
        }
        const std::string_view nome(a + 1, static_cast<std::size_t>(c - a - 1));
        if (*c == '>') {
            pos = static_cast<std::size_t>(c - inizio) + 1;
            const std::string_view marca = nome_buono ? nome : senza_blank(nome);
            if (uguale_a(marca, "EOH")) {
                r.svuota(); // the header's fields
                segni = true;
            } else if (uguale_a(marca, "EOR")) {
                if (r.quanti) ciascuno(r);
                r.svuota();
                segni = true;
            }
            continue;
        }
        if (!nome_buono || nome.empty()) { // a '<' in free text
            pos = apre + 1;
            continue;
        }
        // The length, up to the type or the end; blanks around it allowed.
        ++c;
        while (c < fine && *c == ' ') ++c;
        std::size_t l = 0, cifre = 0;
        for (; c < fine && *c >= '0' && *c <= '9'; ++c, ++cifre)
            if (l <= n) l = l * 10 + static_cast<std::size_t>(*c - '0');
        while (c < fine && *c == ' ') ++c;
        if (c < fine && *c == ':') // the type
            while (c < fine && *c != '>') ++c;
        if (c == fine) return {"un campo è interrotto dalla fine del file" + al_byte(apre)};
        if (cifre == 0 || *c != '>')
            return {"la lunghezza del campo " + std::string(nome) + " non è un numero" + al_byte(apre)};
        pos = static_cast<std::size_t>(c - inizio) + 1;
        if (l > n - pos) return {"il campo " + std::string(nome) + " va oltre la fine del file" + al_byte(apre)};
        std::size_t lunghezza = l;
        // Some logbooks count the length in characters: bytes that end
        // where no field can (inside a UTF-8 character, or before a byte
        // that is neither '<' nor a blank) are read again as characters.
        if (pos + l < n && !fine_di_campo(testo[pos + l])) {
            const std::size_t byte = byte_dei_caratteri(testo, pos, l);
            if (byte != l && byte <= n - pos) {
                lunghezza = byte;
                r.in_caratteri = true;
            }
        }
        const std::string_view valore = testo.substr(pos, lunghezza);
        pos += lunghezza;
        segni = true;
        // ADI is ASCII: an _INTL field has no place in it, and the plain
        // one is the one to take.
        if (nome.size() >= 5 && uguale_a(nome.substr(nome.size() - 5), "_INTL")) continue;
        campo_adif& f = r.nuovo();
        f.nome = nome;
        if (minuscole & 2) { // a lower-case name: an upper-case copy
            std::string& m = r.spazio();
            for (const char x : nome) m += maiuscola(x);
            f.nome = m;
        }
        f.valore = valore;
    }
    // A last record that lost its <EOR> to a cut file is still a QSO.
    if (r.valore("CALL") || r.valore("QSO_DATE")) ciascuno(r);
    if (!segni) return {"non è un file ADIF (nessun campo)"};
    return {};
}

} // namespace scambio

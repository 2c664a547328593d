#include "exchange/qso_mapping.hpp"

#include "archive/qso_record.hpp"
#include "archive/qso_rules.hpp"
#include "exchange/exchange_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <charconv>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scambio {
namespace {

int numero(std::string_view s) {
    int n = 0;
    for (const char c : s) n = n * 10 + (c - '0');
    return n;
}

// The date "dd/mm/yyyy", the time "hh:mm" and the five digits of the
// frequency of a record, checked 8 bytes at a time.
[[gnu::always_inline]] inline bool cifre_e_separatori(const char* r) {
    if constexpr (std::endian::native != std::endian::little) {
        static constexpr int posti[] = {0, 1, 3, 4, 6, 7, 8, 9, 11, 12, 14, 15, 17, 18, 19, 20, 21};
        for (const int i : posti)
            if (r[i] < '0' || r[i] > '9') return false;
        return r[2] == '/' && r[5] == '/' && r[13] == ':';
    } else {
        // Per word, the bytes that are digits, and the separators' bytes.
        constexpr std::uint64_t cifre_di[3] = {0xFFFF00FFFF00FFFFull, 0xFFFF00FFFF00FFFFull, 0x0000FFFFFFFFFF00ull};
        constexpr std::uint64_t segni_di[3] = {0x0000FF0000FF0000ull, 0x0000FF0000000000ull, 0};
        constexpr std::uint64_t segni[3] = {0x00002F00002F0000ull, 0x00003A0000000000ull, 0};
        const auto male = [&](int i) {
            std::uint64_t x;
            std::memcpy(&x, r + 8 * i, 8);
            // A digit: 0x3_ with the low half below 10.
            const std::uint64_t non_cifra = ((x & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull) |
                                            (((x & 0x0F0F0F0F0F0F0F0Full) + 0x0606060606060606ull) & 0x1010101010101010ull);
            return (non_cifra & cifre_di[i]) | ((x & segni_di[i]) ^ segni[i]);
        };
        return (male(0) | male(1) | male(2)) == 0;
    }
}

// A text field of a record (9 to 15 bytes wide, with 16 bytes of the
// record from its start) without the '_' fillers at the end, 16 or 8
// bytes at a time and without a branch (the lengths vary from record to record);
// `semplice` turns false when it holds a byte outside printable ASCII.
[[gnu::always_inline]] inline std::string_view testo_del_record(const char* record, qso::campo c, bool& semplice) {
    const char* p = record + c.inizio;
    const auto n = static_cast<std::size_t>(c.larghezza);
#if defined(__SSE2__)
    // One compare of the 16 bytes for '_', one for what is not printable.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned diverso = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')))) &
                             ((1u << n) - 1);
    // The highest byte not '_', plus one; the low bit keeps the count of
    // zeros defined (and branch-free) when every byte is '_'.
    const auto lunghezza = static_cast<std::size_t>(31 - std::countl_zero((diverso << 1) | 1));
    const auto strano = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8('!')), _mm_cmpgt_epi8(v, _mm_set1_epi8('~')))));
    semplice &= !(strano & ((1u << lunghezza) - 1));
    return std::string_view(p, lunghezza);
#else
    if constexpr (std::endian::native != std::endian::little) {
        const std::string_view t = senza_riempitivi(std::string_view(p, n));
        for (const char ch : t) semplice &= ch > ' ' && ch < 127;
        return t;
    } else {
        constexpr std::uint64_t uno = 0x0101010101010101ull, alti = 0x8080808080808080ull, bassi = 0x7F7F7F7F7F7F7F7Full;
        std::uint64_t w[2];
        std::memcpy(w, p, 16);
        // Per byte, the high bit: not '_' (diverso), and not printable
        // ASCII (strano).
        std::uint64_t diverso[2], strano[2];
        for (int i = 0; i < 2; ++i) {
            const std::uint64_t x = w[i] ^ (uno * '_');
            diverso[i] = (((x & bassi) + bassi) | x) & alti;
            const std::uint64_t y = w[i] & bassi;
            strano[i] = (w[i] | (y + uno) | ~(y + uno * (0x80 - 0x21))) & alti;
        }
        diverso[1] &= (std::uint64_t{1} << (8 * (n - 8))) - 1; // the field's own bytes
        // The last byte that is not '_' (countl_zero of 0 is 64).
        const std::size_t in_alto = 16 - static_cast<std::size_t>(std::countl_zero(diverso[1])) / 8;
        const std::size_t in_basso = 8 - static_cast<std::size_t>(std::countl_zero(diverso[0])) / 8;
        const std::size_t lunghezza = diverso[1] ? in_alto : in_basso;
        // The bytes of the text alone.
        const std::uint64_t fino0 = (std::uint64_t{1} << ((8 * lunghezza) & 63)) - 1;
        const std::uint64_t fino1 = (std::uint64_t{1} << ((8 * lunghezza - 64) & 63)) - 1;
        const std::uint64_t dentro0 = lunghezza >= 8 ? ~std::uint64_t{0} : fino0;
        const std::uint64_t dentro1 = lunghezza > 8 ? fino1 : 0;
        semplice &= !((strano[0] & dentro0) | (strano[1] & dentro1));
        return std::string_view(p, lunghezza);
    }
#endif
}

} // namespace

// A date the form takes that was a day of the calendar: the form's leap
// years include 1900 and 2100.
bool data_gregoriana(int giorno, int mese, int anno) {
    return qso::data_valida(giorno, mese, anno) &&
           (mese != 2 || giorno != 29 || (anno % 4 == 0 && (anno % 100 != 0 || anno % 400 == 0)));
}

// A date of ADIF, which begins in 1930: what an export can write.
bool data_adif(int giorno, int mese, int anno) { return anno >= 1930 && data_gregoriana(giorno, mese, anno); }

bool leggi_record(std::string_view r, qso_letto& q) {
    if (r.size() != qso::lunghezza_record) return false;
    const char* s = r.data();
    const auto parte = [&](int inizio, int larghezza) {
        return std::string_view(s + inizio, static_cast<std::size_t>(larghezza));
    };
    q.data_adif_giorno = parte(qso::data.inizio, 2);
    q.data_adif_mese = parte(qso::data.inizio + 3, 2);
    q.data_adif_anno = parte(qso::data.inizio + 6, 4);
    q.ore = parte(qso::ora.inizio, 2);
    q.minuti = parte(qso::ora.inizio + 3, 2);
    q.khz = parte(qso::frequenza.inizio, qso::frequenza.larghezza);
    if (!cifre_e_separatori(s)) return false;
    // The digits are checked: the numbers straight from the bytes.
    const auto d = [&](int i) { return s[i] - '0'; };
    const int due = d(0) * 10 + d(1), mese = d(3) * 10 + d(4), anno = d(6) * 1000 + d(7) * 100 + d(8) * 10 + d(9);
    const int khz = d(17) * 10000 + d(18) * 1000 + d(19) * 100 + d(20) * 10 + d(21);
    if (!qso::data_valida(due, mese, anno) || !qso::ora_valida(d(11) * 10 + d(12), d(14) * 10 + d(15)) ||
        !qso::frequenza_valida(static_cast<unsigned long>(khz)))
        return false;
    q.modo = parte(qso::modo.inizio, qso::modo.larghezza);
    // The stored codes by their first character.
    struct codice_e_cifra {
        std::string_view codice;
        int cifra = -1;
    };
    static const std::array<codice_e_cifra, 256> codici = [] {
        std::array<codice_e_cifra, 256> t{};
        for (int cifra = 0; !qso::codice_modo(cifra).empty(); ++cifra)
            t[static_cast<unsigned char>(qso::codice_modo(cifra)[0])] = {qso::codice_modo(cifra), cifra};
        return t;
    }();
    const auto [codice, cifra] = codici[static_cast<unsigned char>(q.modo[0])];
    if (codice.empty() || q.modo[1] != codice[1] || q.modo[2] != codice[2]) return false;
    q.cifra_modo = cifra;
    bool semplice[3] = {true, true, true};
    q.nominativo = testo_del_record(s, qso::nominativo, semplice[0]);
    q.nome = testo_del_record(s, qso::nome, semplice[1]);
    q.qth = testo_del_record(s, qso::qth, semplice[2]);
    for (int i = 0; i < 3; ++i) q.semplici[i] = semplice[i];
    q.qsl = parte(qso::qsl.inizio, qso::qsl.larghezza);
    return true;
}

bool data_per_adif(const qso_letto& q) {
    return data_adif(numero(q.data_adif_giorno), numero(q.data_adif_mese), numero(q.data_adif_anno));
}

modo_adif_di modo_per_adif(std::string_view modo, std::string_view digitale) {
    // The stored codes differ in their first character.
    switch (modo.empty() ? 'D' : modo[0]) {
    case 'U': return {"SSB", "USB"};
    case 'L': return {"SSB", "LSB"};
    case 'A': return {"AM", {}};
    case 'F': return {"FM", {}};
    case 'C': return {"CW", {}};
    default: return {digitale, {}};
    }
}

std::pair<char, char> qsl_per_adif(std::string_view qsl) {
    if (qsl == "Ok") return {'Y', 'Y'};
    if (qsl == "Sn") return {'Y', 'N'};
    return {'N', 'N'};
}

} // namespace scambio

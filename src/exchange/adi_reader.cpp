// ADI: an optional header up to <EOH>, then fields <NAME:LENGTH[:TYPE]>
// followed by exactly LENGTH bytes of data, each record ended by <EOR>.
// Anything between fields is text and ignored. One pass: every byte is
// looked at a bounded number of times, whatever the text (a record that
// runs on past the buffer is read again, from its start, in a buffer
// twice as large).
#include "exchange/adif_reader.hpp"

#include "exchange/exchange_text.hpp"
#include "platform/cp437.hpp"

#include <array>
#include <cstring>
#include <optional>

namespace exchange {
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

unsigned char classe(char c) { return classi[static_cast<unsigned char>(c)]; }

// The bytes that may follow a field's data.
bool fine_di_campo(char c) { return c == '<' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// How many bytes the first `caratteri` UTF-8 characters from `da` take (a
// byte that is not UTF-8 counts as one character); past the end of the
// text when there are not so many. Of a part of the text (`parziale`),
// nothing when a character may go on past it.
std::optional<std::size_t> byte_dei_caratteri(std::string_view testo, std::size_t da, std::size_t caratteri,
                                              bool parziale) {
    constexpr std::size_t byte_per_carattere = 4; // the longest UTF-8
    std::size_t i = da;
    for (std::size_t k = 0; k < caratteri; ++k) {
        if (parziale && testo.size() - i < byte_per_carattere) return std::nullopt;
        if (i >= testo.size()) return testo.size() - da + 1;
        platform::decodifica_utf8(testo, i);
    }
    return i - da;
}

std::string al_byte(std::size_t pos) { return " (al byte " + std::to_string(pos + 1) + ")"; }

// The length of the name at `da` when it is one of nomi_frequenti (its
// place in `noto`) or EOR, in capitals and followed by the ':' of its
// length (EOR by its '>'); else 0. One compare of a few bytes each, where
// the scan of a name looks at every byte.
constexpr std::size_t nessuno = std::size(nomi_frequenti);
std::size_t nome_frequente(std::string_view testo, std::size_t da, std::size_t& noto) {
    const std::size_t resto = testo.size() - da;
    const char* p = testo.data() + da;
    const auto e = [&](std::size_t i) {
        const std::string_view nome = nomi_frequenti[i];
        if (resto > nome.size() && std::memcmp(p, nome.data(), nome.size()) == 0 && p[nome.size()] == ':') {
            noto = i;
            return nome.size();
        }
        return std::size_t{0};
    };
    noto = nessuno;
    std::size_t k = 0;
    switch (resto ? p[0] : '\0') {
    case 'A': (k = e(12)) || (k = e(13)) || (k = e(14)); break;
    case 'B': k = e(11); break;
    case 'C': (k = e(5)) || (k = e(10)); break;
    case 'E': k = resto > 3 && std::memcmp(p, "EOR>", 4) == 0 ? 3 : 0; break;
    case 'F': k = e(2); break;
    case 'M': k = e(3); break;
    case 'N': k = e(6); break;
    case 'Q': (k = e(0)) || (k = e(7)) || (k = e(8)) || (k = e(9)); break;
    case 'S': k = e(4); break;
    case 'T': k = e(1); break;
    default: break;
    }
    return k;
}

// Each known name is tried under its first letter.
static_assert(nomi_frequenti[0] == "QSO_DATE" && nomi_frequenti[1] == "TIME_ON" && nomi_frequenti[2] == "FREQ" &&
              nomi_frequenti[3] == "MODE" && nomi_frequenti[4] == "SUBMODE" && nomi_frequenti[5] == "CALL" &&
              nomi_frequenti[6] == "NAME" && nomi_frequenti[7] == "QTH" && nomi_frequenti[8] == "QSL_SENT" &&
              nomi_frequenti[9] == "QSL_RCVD" && nomi_frequenti[10] == "COUNTRY" && nomi_frequenti[11] == "BAND" &&
              nomi_frequenti[12] == "APP_QUIVO_COUNTRY_NUMBER" && nomi_frequenti[13] == "APP_QUIVO_CALL" &&
              nomi_frequenti[14] == "APP_QUIVO_MODE" && std::size(nomi_frequenti) == 15);

// The record being read: what the end of a record needs to know of it.
struct record_aperto {
    explicit record_aperto(record_in_costruzione& r_) : r(r_) {}
    record_in_costruzione& r;
    std::size_t campi = 0;      // handed over since the last end
    bool in_caratteri = false;
    bool qso = false;           // a CALL or QSO_DATE among them
    std::string maiuscolo;      // a lower-case name in upper case

    void campo_frequente(std::size_t noto, std::string_view valore) {
        qso = qso || noto == 0 || noto == 5; // QSO_DATE, CALL
        ++campi;
        r.campo_frequente(noto, valore);
    }
    void campo(std::string_view nome, bool minuscole, std::string_view valore) {
        if (minuscole) {
            maiuscolo.assign(nome);
            for (char& c : maiuscolo) c = maiuscola(c);
            nome = maiuscolo;
        }
        qso = qso || nome == "CALL" || nome == "QSO_DATE";
        ++campi;
        r.campo(nome, valore);
    }
    void fine() {
        if (campi) r.fine(in_caratteri);
        riparti();
    }
    void scarta() {
        if (campi) r.scarta();
        riparti();
    }
    void riparti() {
        campi = 0;
        in_caratteri = qso = false;
    }
};

} // namespace

passo_lettura passo_adi(std::string_view testo, std::size_t da, record_in_costruzione& r, std::size_t base,
                        bool parziale) {
    passo_lettura esito;
    record_aperto aperto(r);
    const std::size_t n = testo.size();
    // Of a part, whatever turns on what lies past it is read again with
    // more text, from where no record was open.
    const auto piu_testo = [&] {
        aperto.scarta();
        return esito;
    };
    std::size_t pos = da;
    esito.ripresa = da;
    while (pos < n) {
        const bool libero = aperto.campi == 0 && !aperto.in_caratteri;
        if (libero) esito.ripresa = pos;
        // Fields mostly follow one another a blank apart: a look at the
        // next two bytes before the library's search.
        std::size_t apre = pos;
        if (testo[apre] != '<' && (++apre == n || testo[apre] != '<')) {
            const auto* a = static_cast<const char*>(std::memchr(testo.data() + apre, '<', n - apre));
            if (!a) {
                // Text to the end, outside any record: read.
                if (libero) esito.ripresa = n;
                break;
            }
            apre = static_cast<std::size_t>(a - testo.data());
        }
        // One pass over the tag: the name up to ':' or '>'. A frequent name
        // (or EOR) is known by its compare, and the ':' (the '>') after it.
        std::size_t c = apre + 1;
        std::size_t noto = nessuno;
        const std::size_t lunghezza_nota = nome_frequente(testo, c, noto);
        if (lunghezza_nota && noto == nessuno) { // <EOR>
            pos = c + lunghezza_nota + 1;
            aperto.fine();
            esito.segni = true;
            continue;
        }
        bool minuscole = false;
        std::string_view nome;
        if (lunghezza_nota) {
            c += lunghezza_nota;
            nome = testo.substr(apre + 1, lunghezza_nota);
        } else {
            unsigned classi_del_nome = 0; // 3 with a lower-case letter
            for (unsigned char k; (k = classe(testo[c])) & 1; ++c) classi_del_nome |= k;
            minuscole = classi_del_nome == 3;
            bool nome_buono = true;
            // A tag holds no '<': one met first makes this '<' text, and the
            // scan goes on from it, so that no byte is looked at twice.
            while (c < n && classe(testo[c]) != 2 && testo[c] != '<') {
                nome_buono = false;
                ++c;
            }
            if (c == n) break; // a '<' in the text at the end (or past the part)
            if (testo[c] == '<') {
                pos = c;
                continue;
            }
            nome = testo.substr(apre + 1, c - apre - 1);
            if (testo[c] == '>') {
                pos = c + 1;
                const std::string_view marca = nome_buono ? nome : senza_blank(nome);
                if (uguale_a(marca, "EOH")) {
                    aperto.scarta(); // the header's fields
                    esito.segni = true;
                } else if (uguale_a(marca, "EOR")) {
                    aperto.fine();
                    esito.segni = true;
                }
                continue;
            }
            if (!nome_buono || nome.empty()) { // a '<' in free text
                pos = apre + 1;
                continue;
            }
        }
        // The length, up to the type or the end; blanks around it allowed.
        ++c;
        while (testo[c] == ' ') ++c;
        std::size_t l = 0, cifre = 0;
        for (; testo[c] >= '0' && testo[c] <= '9'; ++c, ++cifre)
            if (l <= n) l = l * 10 + static_cast<std::size_t>(testo[c] - '0');
        while (testo[c] == ' ') ++c;
        if (c < n && testo[c] == ':') // the type
            while (c < n && testo[c] != '>') ++c;
        if (c == n) {
            if (parziale) return piu_testo();
            esito.errore = "un campo è interrotto dalla fine del file" + al_byte(base + apre);
            return esito;
        }
        if (cifre == 0 || testo[c] != '>') {
            esito.errore = "la lunghezza del campo " + std::string(nome) + " non è un numero" + al_byte(base + apre);
            return esito;
        }
        pos = c + 1;
        if (parziale && l >= n - pos) return piu_testo();
        if (l > n - pos) {
            esito.errore = "il campo " + std::string(nome) + " va oltre la fine del file" + al_byte(base + apre);
            return esito;
        }
        std::size_t lunghezza = l;
        // Some logbooks count the length in characters: bytes that end
        // where no field can (inside a UTF-8 character, or before a byte
        // that is neither '<' nor a blank) are read again as characters.
        if (pos + l < n && !fine_di_campo(testo[pos + l])) {
            const std::optional<std::size_t> byte = byte_dei_caratteri(testo, pos, l, parziale);
            if (!byte) return piu_testo();
            if (*byte != l && *byte <= n - pos) {
                lunghezza = *byte;
                aperto.in_caratteri = true;
            }
        }
        const std::string_view valore = testo.substr(pos, lunghezza);
        pos += lunghezza;
        esito.segni = true;
        if (noto != nessuno) {
            aperto.campo_frequente(noto, valore);
            continue;
        }
        // ADI is ASCII: an _INTL field has no place in it, and the plain
        // one is the one to take.
        if (nome.size() >= 5 && maiuscola(nome.back()) == 'L' && uguale_a(nome.substr(nome.size() - 5), "_INTL"))
            continue;
        aperto.campo(nome, minuscole, valore);
    }
    // The part read to its end, with no record open.
    if (pos >= n && aperto.campi == 0 && !aperto.in_caratteri) esito.ripresa = n;
    if (parziale) return piu_testo();
    // A last record that lost its <EOR> to a cut file is still a QSO.
    if (aperto.qso) aperto.fine();
    esito.ripresa = n;
    return esito;
}

} // namespace exchange

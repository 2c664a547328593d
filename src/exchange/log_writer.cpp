#include "exchange/log_writer.hpp"

#include "exchange/adif_modes.hpp"
#include "archive/qso_record.hpp"
#include "exchange/exchange_text.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unistd.h>

namespace scambio {
namespace {

// Out in blocks of a megabyte; a QSO never takes more than the margin.
constexpr std::size_t blocco = 1 << 18;
constexpr std::size_t margine = 64 * 1024;

const auto& ascii = ascii_dei_byte();
const auto& utf8 = utf8_dei_byte();

// ADI, the common case, straight into the buffer through a local pointer
// (the lifetime archive is a million QSOs).
[[gnu::always_inline]] inline char* copia(char* p, std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

[[gnu::always_inline]] inline char* numero(char* p, long n) {
    if (n >= 0 && n < 100) { // a field's length, mostly
        if (n >= 10) *p++ = static_cast<char>('0' + n / 10);
        *p++ = static_cast<char>('0' + n % 10);
        return p;
    }
    return std::to_chars(p, p + 24, n).ptr;
}

// "<NAME:" then the length, '>' and the text folded to ASCII, a blank.
[[gnu::always_inline]] inline char* testo_adi(char* p, std::string_view apre, std::string_view cp437) {
    if (cp437.empty()) return p;
    p = copia(p, apre);
    p = numero(p, static_cast<long>(cp437.size()));
    *p++ = '>';
    for (const char c : cp437) *p++ = ascii[static_cast<unsigned char>(c)];
    *p++ = ' ';
    return p;
}

// The end of every record of a country: its name and number.
std::string coda_adi(int numero_paese, std::string_view nome_paese) {
    std::string c(nome_paese.size() + 64, '\0');
    char* p = testo_adi(c.data(), "<COUNTRY:", nome_paese);
    p = copia(p, "<APP_QUIVO_COUNTRY_NUMBER:");
    char n[16];
    const char* fine = std::to_chars(n, n + sizeof n, numero_paese).ptr;
    p = numero(p, fine - n);
    *p++ = '>';
    p = copia(p, std::string_view(n, static_cast<std::size_t>(fine - n)));
    p = copia(p, " <EOR>\n");
    c.resize(static_cast<std::size_t>(p - c.data()));
    return c;
}

// A piece that fits its fixed bytes goes out in one fixed copy (the
// buffer's margin takes the bytes beyond it).
template <std::size_t N>
[[gnu::always_inline]] inline char* copia_pezzo(char* p, const pezzo_adi<N>& k) {
    if (k.n > sizeof k.fisso) [[unlikely]]
        return copia(p, k.testo);
    std::memcpy(p, k.fisso, sizeof k.fisso);
    return p + k.n;
}
template <std::size_t N>
pezzo_adi<N> come_pezzo(std::string_view s) {
    pezzo_adi<N> k{s.size(), {}, std::string(s)};
    std::memcpy(k.fisso, s.data(), std::min(s.size(), N));
    return k;
}

// "<NAME:" then the length, '>' and the text, a blank, for printable
// ASCII text: one fixed copy, each '_' a blank, no branch on the length
// (it varies from record to record; an empty text leaves what was
// written to be overwritten).
[[gnu::always_inline]] inline char* testo_semplice(char* p, std::string_view apre, std::string_view t) {
    char* d = copia(p, apre);
    const std::size_t n = t.size();
    d[0] = static_cast<char>(n >= 10 ? '0' + n / 10 : '0' + n % 10);
    d[1] = static_cast<char>('0' + n % 10);
    d += 1 + (n >= 10);
    *d++ = '>';
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
    const __m128i trattini = _mm_cmpeq_epi8(v, _mm_set1_epi8('_'));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_xor_si128(v, _mm_and_si128(trattini, _mm_set1_epi8('_' ^ ' '))));
#else
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t uno = 0x0101010101010101ull, bassi = 0x7F7F7F7F7F7F7F7Full;
        // Word by word, in and out (a 16-byte load of two 8-byte stores
        // would wait for them).
        for (int i = 0; i < 16; i += 8) {
            std::uint64_t x;
            std::memcpy(&x, t.data() + i, 8);
            // The high bit of each byte that is '_', then '_' ^ ' ' there.
            const std::uint64_t y = x ^ (uno * '_');
            const std::uint64_t e = ~(((y & bassi) + bassi) | y) & (uno << 7);
            x ^= (e >> 7) * ('_' ^ ' ');
            std::memcpy(d + i, &x, 8);
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) d[i] = ascii[static_cast<unsigned char>(t[i])];
    }
#endif
    d += n;
    *d++ = ' ';
    return n ? d : p;
}

char* qso_adi(char* p, const qso_letto& q, const pezzo_adi<128>& coda, const pezzo_adi<48>* modi,
              const pezzo_adi<32>* qsl) {
    // The date, the time and the frequency have fixed lengths: the tags
    // as they are, the digits put in.
    static constexpr char apertura[] = "<QSO_DATE:8>yyyymmdd <TIME_ON:4>hhmm <FREQ:6>kk.kkk ";
    std::memcpy(p, apertura, sizeof apertura - 1);
    std::memcpy(p + 12, q.data_adif_anno.data(), 4);
    std::memcpy(p + 16, q.data_adif_mese.data(), 2);
    std::memcpy(p + 18, q.data_adif_giorno.data(), 2);
    std::memcpy(p + 32, q.ore.data(), 2);
    std::memcpy(p + 34, q.minuti.data(), 2);
    std::memcpy(p + 45, q.khz.data(), 2);
    std::memcpy(p + 48, q.khz.data() + 2, 3);
    p += sizeof apertura - 1;
    p = copia_pezzo(p, modi[q.cifra_modo]);
    p = q.semplici[0] ? testo_semplice(p, "<CALL:", q.nominativo) : testo_adi(p, "<CALL:", q.nominativo);
    p = q.semplici[1] ? testo_semplice(p, "<NAME:", q.nome) : testo_adi(p, "<NAME:", q.nome);
    p = q.semplici[2] ? testo_semplice(p, "<QTH:", q.qth) : testo_adi(p, "<QTH:", q.qth);
    // Without a branch: the states mix from record to record.
    const char a = q.qsl.empty() ? '\0' : q.qsl[0], b = q.qsl.size() == 2 ? q.qsl[1] : '\0';
    const int ok = (a == 'O') & (b == 'k'), sn = (a == 'S') & (b == 'n');
    p = copia_pezzo(p, qsl[2 - 2 * ok - sn]);
    return copia_pezzo(p, coda);
}

} // namespace

scrittore_log::scrittore_log(int fd, formato_export formato, std::string_view digitale)
    : fd_(fd), formato_(formato), digitale_(digitale), buf_(new char[blocco + margine]) {
    // A field as the ADI writer writes it, built by appending.
    const auto campo_adi = [](std::string& s, std::string_view nome, std::string_view valore) {
        s += '<';
        s += nome;
        s += ':';
        s += std::to_string(valore.size());
        s += '>';
        s += valore;
        s += ' ';
    };
    for (int cifra = 0; cifra < 6 && !qso::codice_modo(cifra).empty(); ++cifra) {
        const std::string_view codice = qso::codice_modo(cifra);
        const modo_adif_di m = modo_per_adif(codice, digitale_);
        std::string s;
        campo_adi(s, "MODE", m.modo);
        if (!m.sottomodo.empty()) campo_adi(s, "SUBMODE", m.sottomodo);
        if (codice == "DIG") campo_adi(s, campo_modo, "DIG");
        modi_adi_[cifra] = come_pezzo<48>(s);
    }
    const std::string_view stati[3] = {"Ok", "Sn", "--"};
    for (int i = 0; i < 3; ++i) {
        const auto [spedita, ricevuta] = qsl_per_adif(stati[i]);
        std::string s;
        campo_adi(s, "QSL_SENT", std::string_view(&spedita, 1));
        campo_adi(s, "QSL_RCVD", std::string_view(&ricevuta, 1));
        qsl_adi_[i] = come_pezzo<32>(s);
    }
}

void scrittore_log::scarica() {
    const char* p = buf_.get();
    std::size_t n = n_;
    while (n > 0 && !errore_) {
        const ssize_t k = ::write(fd_, p, n);
        if (k < 0) {
            if (errno != EINTR) errore_ = errno;
            continue;
        }
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    n_ = 0;
}

void scrittore_log::metti(std::string_view s) {
    std::memcpy(buf_.get() + n_, s.data(), s.size());
    n_ += s.size();
}

void scrittore_log::metti_numero(long n) {
    const auto fine = std::to_chars(buf_.get() + n_, buf_.get() + n_ + 24, n).ptr;
    n_ = static_cast<std::size_t>(fine - buf_.get());
}

void scrittore_log::metti_testo(std::string_view byte, testo_come come) {
    const bool xml = formato_ == formato_export::adx;
    for (const char c : byte) {
        const auto b = static_cast<unsigned char>(c);
        // What goes out: the folded letter, or the byte itself (as UTF-8).
        const char a = come == testo_come::ascii ? ascii[b] : c;
        if (xml && (a == '<' || a == '>' || a == '&' || a == '"')) {
            metti(a == '<' ? "&lt;" : a == '>' ? "&gt;" : a == '&' ? "&amp;" : "&quot;");
        } else if (formato_ == formato_export::csv && a == '"') {
            metti("\"\"");
        } else if (come == testo_come::utf8) {
            const sequenza_utf8& s = utf8[b];
            metti(std::string_view(s.byte, s.lunghezza));
        } else {
            metti(a);
        }
    }
}

void scrittore_log::campo(std::string_view nome, std::string_view valore) {
    if (valore.empty()) return;
    if (formato_ == formato_export::adi) {
        metti('<');
        metti(nome);
        metti(':');
        metti_numero(static_cast<long>(valore.size()));
        metti('>');
        metti(valore);
        metti(' ');
        return;
    }
    // ADX: an application field is an APP element.
    if (nome.starts_with("APP_QUIVO_")) {
        metti("<APP PROGRAMID=\"QUIVO\" FIELDNAME=\"");
        metti(nome.substr(10));
        metti(nome == campo_numero_paese ? "\" TYPE=\"N\">" : "\" TYPE=\"S\">");
        metti_testo(valore, testo_come::ascii);
        metti("</APP>");
    } else {
        elemento(nome, "", valore, testo_come::ascii);
    }
}

// An ADX element <NAMESUFFIX>text</NAMESUFFIX>.
void scrittore_log::elemento(std::string_view nome, std::string_view suffisso, std::string_view valore,
                             testo_come come) {
    metti('<');
    metti(nome);
    metti(suffisso);
    metti('>');
    metti_testo(valore, come);
    metti("</");
    metti(nome);
    metti(suffisso);
    metti('>');
}

void scrittore_log::campo_numero(std::string_view nome, int n) {
    char c[16];
    const auto fine = std::to_chars(c, c + sizeof c, n).ptr;
    campo(nome, std::string_view(c, static_cast<std::size_t>(fine - c)));
}

// A text field of ADX: ASCII in the plain field, the exact text in its
// _INTL twin.
void scrittore_log::testo(std::string_view nome, std::string_view cp437) {
    if (cp437.empty()) return;
    if (nome == "CALL") {
        elemento(nome, "", cp437, testo_come::ascii);
        // ADIF has no CALL_INTL: our own field, when it is needed.
        if (!solo_ascii(cp437)) {
            metti("<APP PROGRAMID=\"QUIVO\" FIELDNAME=\"CALL_INTL\" TYPE=\"I\">");
            metti_testo(cp437, testo_come::utf8);
            metti("</APP>");
        }
        return;
    }
    elemento(nome, "", cp437, testo_come::ascii);
    elemento(nome, "_INTL", cp437, testo_come::utf8);
}

// RFC 4180, a field after the one before: in quotes when it holds a comma, a quote or a line end.
void scrittore_log::csv(std::string_view valore, testo_come come) {
    const bool virgolette = valore.find_first_of(",\"\r\n") != std::string_view::npos;
    metti(',');
    if (virgolette) metti('"');
    metti_testo(valore, come);
    if (virgolette) metti('"');
}

void scrittore_log::inizio(std::string_view adesso) {
    switch (formato_) {
    case formato_export::adi:
        metti("QUIVO, quaderno di stazione per gli 11 metri: i QSO in ADIF\n");
        campo("ADIF_VER", versione_adif);
        campo("PROGRAMID", "QUIVO");
        campo("PROGRAMVERSION", QUIVO_VERSION);
        campo("CREATED_TIMESTAMP", adesso);
        metti("<EOH>\n");
        break;
    case formato_export::adx:
        metti("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX>\n<HEADER>\n");
        campo("ADIF_VER", versione_adif);
        campo("PROGRAMID", "QUIVO");
        campo("PROGRAMVERSION", QUIVO_VERSION);
        campo("CREATED_TIMESTAMP", adesso);
        metti("\n</HEADER>\n<RECORDS>\n");
        break;
    case formato_export::csv:
        metti("Numero,Country,Data,Ora,Frequenza,Modo,Qrz,Nome,Qth,Qsl\r\n");
        break;
    }
}

void scrittore_log::qso(const qso_letto& q, int numero_paese, std::string_view nome_paese) {
    if (n_ >= blocco) scarica();
    if (formato_ == formato_export::adi) {
        if (numero_paese != paese_della_coda_) {
            coda_ = come_pezzo<128>(coda_adi(numero_paese, nome_paese));
            paese_della_coda_ = numero_paese;
        }
        n_ = static_cast<std::size_t>(qso_adi(buf_.get() + n_, q, coda_, modi_adi_, qsl_adi_) - buf_.get());
        return;
    }
    if (formato_ == formato_export::csv) {
        metti_numero(numero_paese);
        csv(nome_paese, testo_come::utf8);
        metti(',');
        metti(q.data_adif_anno);
        metti('-');
        metti(q.data_adif_mese);
        metti('-');
        metti(q.data_adif_giorno);
        metti(',');
        metti(q.ore);
        metti(':');
        metti(q.minuti);
        metti(',');
        metti(q.khz);
        metti(',');
        metti(q.modo.substr(0, q.modo.find('_')));
        for (const std::string_view t : {q.nominativo, q.nome, q.qth}) csv(t, testo_come::utf8);
        metti(',');
        metti(q.qsl);
        metti("\r\n");
        return;
    }
    metti("<RECORD>");
    char data[8], ora[4], mhz[6];
    std::memcpy(data, q.data_adif_anno.data(), 4);
    std::memcpy(data + 4, q.data_adif_mese.data(), 2);
    std::memcpy(data + 6, q.data_adif_giorno.data(), 2);
    std::memcpy(ora, q.ore.data(), 2);
    std::memcpy(ora + 2, q.minuti.data(), 2);
    mhz[0] = q.khz[0];
    mhz[1] = q.khz[1];
    mhz[2] = '.';
    std::memcpy(mhz + 3, q.khz.data() + 2, 3);
    campo("QSO_DATE", std::string_view(data, 8));
    campo("TIME_ON", std::string_view(ora, 4));
    campo("FREQ", std::string_view(mhz, 6));
    const modo_adif_di m = modo_per_adif(q.modo, digitale_);
    campo("MODE", m.modo);
    campo("SUBMODE", m.sottomodo);
    if (q.modo == "DIG") campo(campo_modo, "DIG");
    testo("CALL", q.nominativo);
    testo("NAME", q.nome);
    testo("QTH", q.qth);
    const auto [spedita, ricevuta] = qsl_per_adif(q.qsl);
    campo("QSL_SENT", std::string_view(&spedita, 1));
    campo("QSL_RCVD", std::string_view(&ricevuta, 1));
    testo("COUNTRY", nome_paese);
    campo_numero(campo_numero_paese, numero_paese);
    metti("</RECORD>\n");
}

void scrittore_log::fine() {
    if (formato_ == formato_export::adx) metti("</RECORDS>\n</ADX>\n");
    scarica();
}

} // namespace scambio

#include "exchange/log_writer.hpp"

#include "archive/qso_record.hpp"
#include "archive/stored_text.hpp"
#include "exchange/adif_modes.hpp"
#include "exchange/exchange_text.hpp"
#include "exchange/qso_mapping.hpp"
#include "settings/station_clock.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace exchange {
using archive::qso_letto;
namespace {

// The buffer goes out once it holds this much.
constexpr std::size_t blocco = 256 * 1024;

const auto& ascii = ascii_dei_byte();
const auto& utf8 = archive::utf8_dei_byte();

void metti_numero(testo_log& f, long n) {
    // A field's length, mostly.
    if (n >= 0 && n < 100) {
        if (n >= 10) f.metti(static_cast<char>('0' + n / 10));
        f.metti(static_cast<char>('0' + n % 10));
        return;
    }
    char c[24];
    const auto fine = std::to_chars(c, c + sizeof c, n).ptr;
    f.metti(std::string_view(c, static_cast<std::size_t>(fine - c)));
}

// The few digits of a date, a time or a frequency, one by one: cheaper
// than a call to copy them.
void metti_cifre(testo_log& f, std::string_view cifre) {
    for (const char c : cifre) f.metti(c);
}

// The date, the time and the frequency of a QSO in ADX, each after its
// tag and the last tag closed by `segni[3]`.
void data_ora_frequenza(testo_log& f, const qso_letto& q, const std::string_view (&segni)[4]) {
    f.metti(segni[0]);
    metti_cifre(f, q.data_adif_anno);
    metti_cifre(f, q.data_adif_mese);
    metti_cifre(f, q.data_adif_giorno);
    f.metti(segni[1]);
    metti_cifre(f, q.ore);
    metti_cifre(f, q.minuti);
    metti_cifre(f, q.secondi);
    f.metti(segni[2]);
    metti_cifre(f, q.khz.substr(0, 2));
    f.metti('.');
    metti_cifre(f, q.khz.substr(2));
    f.metti(segni[3]);
}

// Which of the three QSL states (Ok, Sn, --) a record's two characters are.
inline int stato_qsl(std::string_view qsl) { return qsl == "Ok" ? 0 : qsl == "Sn" ? 1 : 2; }
constexpr std::string_view stati_qsl[3] = {"Ok", "Sn", "--"};

// The bytes of `s` at `p`; returns the end of what was written. A piece
// of a known size is copied by the compiler in place.
char* copia(char* p, std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}
template <std::size_t n> char* copia(char* p, const char (&s)[n]) {
    std::memcpy(p, s, n - 1);
    return p + n - 1;
}
template <std::size_t n> char* cifre_fisse(char* p, std::string_view s) {
    std::memcpy(p, s.data(), n);
    return p + n;
}

// A length of up to two digits at `p`, and what follows it: one digit
// or two, written with no branch on which.
char* lunghezza_breve(char* p, std::size_t n) {
    const bool due = n >= 10;
    p[0] = static_cast<char>('0' + (due ? n / 10 : n));
    p[1] = static_cast<char>('0' + n % 10);
    return p + 1 + due;
}

// An ADI field of a record, `<NAME:LENGTH>VALUE ` (`apre` is "<NAME:"),
// the value folded to ASCII; nothing for an empty value. Every field of a
// record is shorter than a hundred bytes.
template <std::size_t n_apre> char* campo_adi(char* p, const char (&apre)[n_apre], std::string_view cp437) {
    if (cp437.empty()) return p;
    p = copia(p, apre);
    p = lunghezza_breve(p, cp437.size());
    *p++ = '>';
    for (const char c : cp437) *p++ = ascii[static_cast<unsigned char>(c)];
    *p++ = ' ';
    return p;
}

// The length of a stored field without the fillers at its end: each
// byte looked at in turn, in code of the field's width with no loop and
// no branch on what a byte is.
template <std::size_t... i> std::size_t senza_riempitivi_fisso(const char* campo, std::index_sequence<i...>) {
    std::size_t n = 0;
    ((n = campo[i] != '_' ? i + 1 : n), ...);
    return n;
}

// A stored text field of a record whole, as ADI's `<NAME:LENGTH>VALUE `
// (`apre` is "<NAME:"): its value folded to ASCII without the fillers at
// its end; nothing for an empty one. All of the field is folded into
// place, then the place moves on past what counts, and what lies past
// the value is written over (a text's length is anyone's guess: nothing
// turns on it but where the place goes).
template <int larghezza, std::size_t n_apre>
char* campo_fisso(char* p, const char (&apre)[n_apre], const char* campo) {
    constexpr auto ogni_byte = std::make_index_sequence<larghezza>();
    const std::size_t n = senza_riempitivi_fisso(campo, ogni_byte);
    char* q = lunghezza_breve(copia(p, apre), n);
    *q++ = '>';
    [&]<std::size_t... i>(std::index_sequence<i...>) {
        ((q[i] = ascii[static_cast<unsigned char>(campo[i])]), ...);
    }(ogni_byte);
    q += n;
    *q++ = ' ';
    return n ? q : p;
}

// Our own fields' tags, as qso_mapping names them.
static_assert(std::string_view("<APP_QUIVO_CALL:").substr(1, campo_call.size()) == campo_call);
static_assert(std::string_view("<APP_QUIVO_LOCAL_DATE:").substr(1, campo_data_locale.size()) == campo_data_locale);
static_assert(std::string_view("<APP_QUIVO_LOCAL_TIME:").substr(1, campo_ora_locale.size()) == campo_ora_locale);

// The most an ADI record takes besides its country's text: the date, time
// and frequency, the mode and the QSL, the call sign twice, the name, the
// location and the stored local date and time, tags and all, and the
// copies of a fixed size past their ends.
constexpr std::size_t massimo_adi = 512;

// A short text of a fixed-size place at `p`, whole.
template <std::size_t misura>
char* copia_breve(char* p, const std::array<char, misura>& byte, std::size_t n, const std::string& lungo) {
    if (n > byte.size()) return copia(p, lungo);
    std::memcpy(p, byte.data(), byte.size());
    return p + n;
}

// The header's line on the clock, when the archive's is local.
std::string riga_del_fuso() { return "Data e ora in UTC, dall'ora locale della stazione (" + settings::nome_del_fuso() + ")"; }

// A text of a fixed-size place.
template <typename B> void metti_breve(B& b, const std::string& s) {
    b.n = s.size();
    s.copy(b.byte.data(), std::min(s.size(), b.byte.size()));
}

} // namespace

// Moves the text to a buffer at least twice as large, so that many small appends cost few copies.
// With 4000 bytes held in 4096 and 10000 more to come, 14000 wins over 8192. The size is taken
// before dati_ changes, since fine_ points into the old buffer; views from vista() are void
// afterwards.
void testo_log::cresci(std::size_t almeno) {
    const std::size_t n = size(), capacita = static_cast<std::size_t>(limite_ - dati_.get());
    const std::size_t nuova = std::max({2 * capacita, n + almeno, std::size_t{4096}});
    auto dati = std::make_unique_for_overwrite<char[]>(nuova);
    std::copy(dati_.get(), fine_, dati.get());
    dati_ = std::move(dati);
    fine_ = dati_.get() + n;
    limite_ = dati_.get() + nuova;
}

forma_log::forma_log(formato_export formato, std::string_view digitale, bool ora_locale)
    : formato_(formato), ora_locale_(ora_locale), digitale_(digitale) {
    for (int cifra = 0; cifra < 6 && !archive::codice_modo(cifra).empty(); ++cifra) {
        const std::string_view codice = archive::codice_modo(cifra);
        testo_log s;
        if (formato_ == formato_export::csv) {
            s.metti(',');
            s.metti(codice.substr(0, codice.find('_')));
        } else {
            const modo_adif_di m = modo_per_adif(codice, digitale_);
            campo(s, "MODE", m.modo);
            campo(s, "SUBMODE", m.sottomodo);
            if (codice == "DIG") campo(s, campo_modo, "DIG");
        }
        modi_[cifra] = s.vista();
        metti_breve(modi_adi_[cifra], modi_[cifra]);
    }
    for (int i = 0; i < 3; ++i) {
        const auto [spedita, ricevuta] = qsl_per_adif(stati_qsl[i]);
        testo_log s;
        campo(s, "QSL_SENT", std::string_view(&spedita, 1));
        campo(s, "QSL_RCVD", std::string_view(&ricevuta, 1));
        qsl_[i] = s.vista();
        metti_breve(qsl_adi_[i], qsl_[i]);
    }
}

void forma_log::metti_testo(testo_log& f, std::string_view cp437, testo_come come) const {
    const bool xml = formato_ == formato_export::adx, in_csv = formato_ == formato_export::csv;
    // ADI: the folded letters, nothing escaped.
    if (!xml && !in_csv && come == testo_come::ascii) {
        f.metti_ciascuno(cp437, [](char c) { return ascii[static_cast<unsigned char>(c)]; });
        return;
    }
    for (const char c : cp437) {
        const auto b = static_cast<unsigned char>(c);
        // What goes out: the folded letter, or the byte itself (as UTF-8).
        const char a = come == testo_come::ascii ? ascii[b] : c;
        // Tested on the folded letter, since that is what goes out, and before the UTF-8 branch,
        // which would let markup through as it is.
        if (xml && (a == '<' || a == '>' || a == '&' || a == '"')) {
            f.metti(a == '<' ? "&lt;" : a == '>' ? "&gt;" : a == '&' ? "&amp;" : "&quot;");
        } else if (in_csv && a == '"') {
            f.metti("\"\"");
        } else if (come == testo_come::utf8) {
            f.metti(std::string_view(utf8[b].byte, utf8[b].lunghezza));
        } else {
            f.metti(a);
        }
    }
}

void forma_log::campo(testo_log& f, std::string_view nome, std::string_view valore) const {
    if (valore.empty()) return;
    if (formato_ == formato_export::adi) {
        f.metti('<');
        f.metti(nome);
        f.metti(':');
        metti_numero(f, static_cast<long>(valore.size()));
        f.metti('>');
        f.metti(valore);
        f.metti(' ');
        return;
    }
    // ADX: an application field is an APP element.
    if (nome.starts_with("APP_QUIVO_")) {
        f.metti("<APP PROGRAMID=\"QUIVO\" FIELDNAME=\"");
        f.metti(nome.substr(10));
        f.metti(nome == campo_numero_paese  ? "\" TYPE=\"N\">"
                : nome == campo_data_locale ? "\" TYPE=\"D\">"
                : nome == campo_ora_locale  ? "\" TYPE=\"T\">"
                                            : "\" TYPE=\"S\">");
        metti_testo(f, valore, testo_come::ascii);
        f.metti("</APP>");
    } else {
        elemento(f, nome, "", valore, testo_come::ascii);
    }
}

// An ADX element <NAMESUFFIX>text</NAMESUFFIX>.
void forma_log::elemento(testo_log& f, std::string_view nome, std::string_view suffisso, std::string_view cp437,
                         testo_come come) const {
    f.metti('<');
    f.metti(nome);
    f.metti(suffisso);
    f.metti('>');
    metti_testo(f, cp437, come);
    f.metti("</");
    f.metti(nome);
    f.metti(suffisso);
    f.metti('>');
}

// A text field: in ADI folded to ASCII; in ADX ASCII in the plain field
// and the exact text in its _INTL twin.
void forma_log::testo(testo_log& f, std::string_view nome, std::string_view cp437) const {
    if (cp437.empty()) return;
    if (formato_ == formato_export::adi) {
        f.metti('<');
        f.metti(nome);
        f.metti(':');
        metti_numero(f, static_cast<long>(cp437.size()));
        f.metti('>');
        metti_testo(f, cp437, testo_come::ascii);
        f.metti(' ');
        return;
    }
    elemento(f, nome, "", cp437, testo_come::ascii);
    elemento(f, nome, "_INTL", cp437, testo_come::utf8);
}

// CALL as other logbooks expect it; the call sign as stored, when CALL
// is not that, in our own field (folded to ASCII, blanks as blanks),
// and, in ADX, the exact text of one that is not ASCII.
bool forma_log::nominativo(testo_log& f, std::string_view cp437) const {
    nominativo_adif b;
    bool come_registrato;
    const std::string_view call = nominativo_per_adif(cp437, b, come_registrato);
    if (formato_ == formato_export::csv) {
        csv(f, call);
        return !call.empty();
    }
    if (formato_ == formato_export::adi) campo(f, "CALL", call);
    else if (!call.empty()) elemento(f, "CALL", "", call, testo_come::ascii);
    if (!come_registrato) {
        if (formato_ == formato_export::adi) testo(f, campo_call, cp437);
        else campo(f, campo_call, cp437);
    }
    if (formato_ == formato_export::adx && !solo_ascii(cp437)) {
        // ADIF has no CALL_INTL: our own field, when it is needed.
        f.metti("<APP PROGRAMID=\"QUIVO\" FIELDNAME=\"CALL_INTL\" TYPE=\"I\">");
        metti_testo(f, cp437, testo_come::utf8);
        f.metti("</APP>");
    }
    return !call.empty();
}

// RFC 4180, a field after the one before: in quotes when it holds a
// comma, a quote or a line end.
void forma_log::csv(testo_log& f, std::string_view cp437) const {
    const bool virgolette = cp437.find_first_of(",\"\r\n") != std::string_view::npos;
    f.metti(',');
    if (virgolette) f.metti('"');
    metti_testo(f, cp437, testo_come::utf8);
    if (virgolette) f.metti('"');
}

void forma_log::segna_paese(int numero_paese, std::string_view nome_paese) {
    paese_ = numero_paese;
    testo_log s;
    char n[16];
    const auto fine = std::to_chars(n, n + sizeof n, numero_paese).ptr;
    const std::string_view numero(n, static_cast<std::size_t>(fine - n));
    switch (formato_) {
    case formato_export::adi:
        testo(s, "COUNTRY", nome_paese);
        campo(s, campo_numero_paese, numero);
        s.metti("<EOR>\n");
        break;
    case formato_export::adx:
        testo(s, "COUNTRY", nome_paese);
        campo(s, campo_numero_paese, numero);
        s.metti("</RECORD>\n");
        break;
    case formato_export::csv:
        s.metti(numero);
        csv(s, nome_paese);
        break;
    }
    del_paese_ = s.vista();
    metti_breve(del_paese_adi_, del_paese_);
}

void forma_log::inizio(testo_log& f, std::string_view adesso) const {
    switch (formato_) {
    case formato_export::adi:
        f.metti("QUIVO, quaderno di stazione per gli 11 metri: i QSO in ADIF\n");
        if (ora_locale_) {
            f.metti(riga_del_fuso());
            f.metti('\n');
        }
        campo(f, "ADIF_VER", versione_adif);
        campo(f, "PROGRAMID", "QUIVO");
        campo(f, "PROGRAMVERSION", QUIVO_VERSION);
        campo(f, "CREATED_TIMESTAMP", adesso);
        f.metti("<EOH>\n");
        break;
    case formato_export::adx:
        f.metti("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX>\n<HEADER>\n");
        if (ora_locale_) {
            f.metti("<!-- ");
            f.metti(riga_del_fuso());
            f.metti(" -->\n");
        }
        campo(f, "ADIF_VER", versione_adif);
        campo(f, "PROGRAMID", "QUIVO");
        campo(f, "PROGRAMVERSION", QUIVO_VERSION);
        campo(f, "CREATED_TIMESTAMP", adesso);
        f.metti("\n</HEADER>\n<RECORDS>\n");
        break;
    case formato_export::csv:
        f.metti(ora_locale_ ? "Numero,Country,Data UTC,Ora UTC,Frequenza,Modo,Qrz,Nome,Qth,Qsl\r\n"
                            : "Numero,Country,Data,Ora,Frequenza,Modo,Qrz,Nome,Qth,Qsl\r\n");
        break;
    }
}

bool forma_log::qso_adi(testo_log& f, const qso_letto& q) const {
    char* p = f.posto(massimo_adi + std::max(del_paese_.size(), del_paese_adi_.byte.size()));
    // The date, the time and the frequency have fixed lengths (the time
    // has seconds only in a zone whose offset has them).
    p = copia(p, "<QSO_DATE:8>");
    p = cifre_fisse<4>(p, q.data_adif_anno);
    p = cifre_fisse<2>(p, q.data_adif_mese);
    p = cifre_fisse<2>(p, q.data_adif_giorno);
    if (q.secondi.empty()) {
        p = copia(p, " <TIME_ON:4>");
        p = cifre_fisse<2>(p, q.ore);
        p = cifre_fisse<2>(p, q.minuti);
    } else {
        p = copia(p, " <TIME_ON:6>");
        p = cifre_fisse<2>(p, q.ore);
        p = cifre_fisse<2>(p, q.minuti);
        p = cifre_fisse<2>(p, q.secondi);
    }
    p = copia(p, " <FREQ:6>");
    p = cifre_fisse<2>(p, q.khz);
    *p++ = '.';
    p = cifre_fisse<3>(p, q.khz.substr(2));
    *p++ = ' ';
    const auto& modo = modi_adi_[q.cifra_modo];
    p = copia_breve(p, modo.byte, modo.n, modi_[q.cifra_modo]);
    // The texts from the record's own fields, whatever q holds of them.
    const char* record = q.record.data();
    // CALL, then the call sign as stored when CALL is not that.
    const std::string_view stored(
        record + archive::nominativo.inizio,
        senza_riempitivi_fisso(record + archive::nominativo.inizio, std::make_index_sequence<archive::nominativo.larghezza>()));
    nominativo_adif b;
    bool come_registrato;
    const std::string_view call = nominativo_per_adif(stored, b, come_registrato);
    if (!call.empty()) {
        // ASCII already, in a place of the field's size.
        p = lunghezza_breve(copia(p, "<CALL:"), call.size());
        *p++ = '>';
        std::memcpy(p, b, sizeof b);
        p += call.size();
        *p++ = ' ';
    }
    if (!come_registrato) p = campo_adi(p, "<APP_QUIVO_CALL:", stored);
    p = campo_fisso<archive::nome.larghezza>(p, "<NAME:", record + archive::nome.inizio);
    p = campo_fisso<archive::qth.larghezza>(p, "<QTH:", record + archive::qth.inizio);
    const auto& qsl = qsl_adi_[stato_qsl(q.qsl)];
    p = copia_breve(p, qsl.byte, qsl.n, qsl_[stato_qsl(q.qsl)]);
    if (!q.data_locale.empty()) {
        p = campo_adi(p, "<APP_QUIVO_LOCAL_DATE:", q.data_locale);
        p = campo_adi(p, "<APP_QUIVO_LOCAL_TIME:", q.ora_locale);
    }
    f.fino_a(copia_breve(p, del_paese_adi_.byte, del_paese_adi_.n, del_paese_));
    return !call.empty();
}

bool forma_log::qso(testo_log& f, const qso_letto& q, int numero_paese, std::string_view nome_paese) {
    if (numero_paese != paese_) segna_paese(numero_paese, nome_paese);
    if (formato_ == formato_export::adi) return qso_adi(f, q);
    if (formato_ == formato_export::csv) {
        f.metti(del_paese_);
        f.metti(',');
        metti_cifre(f, q.data_adif_anno);
        f.metti('-');
        metti_cifre(f, q.data_adif_mese);
        f.metti('-');
        metti_cifre(f, q.data_adif_giorno);
        f.metti(',');
        metti_cifre(f, q.ore);
        f.metti(':');
        metti_cifre(f, q.minuti);
        if (!q.secondi.empty()) {
            f.metti(':');
            metti_cifre(f, q.secondi);
        }
        f.metti(',');
        metti_cifre(f, q.khz);
        f.metti(modi_[q.cifra_modo]);
        const bool con_nominativo = nominativo(f, q.nominativo);
        csv(f, q.nome);
        csv(f, q.qth);
        f.metti(',');
        f.metti(q.qsl);
        f.metti("\r\n");
        return con_nominativo;
    }
    data_ora_frequenza(f, q, {"<RECORD><QSO_DATE>", "</QSO_DATE><TIME_ON>", "</TIME_ON><FREQ>", "</FREQ>"});
    f.metti(modi_[q.cifra_modo]);
    const bool con_nominativo = nominativo(f, q.nominativo);
    testo(f, "NAME", q.nome);
    testo(f, "QTH", q.qth);
    f.metti(qsl_[stato_qsl(q.qsl)]);
    if (!q.data_locale.empty()) {
        campo(f, campo_data_locale, q.data_locale);
        campo(f, campo_ora_locale, q.ora_locale);
    }
    f.metti(del_paese_);
    return con_nominativo;
}

void forma_log::fine(testo_log& f) const {
    if (formato_ == formato_export::adx) f.metti("</RECORDS>\n</ADX>\n");
}

scrittore_log::scrittore_log(int fd, formato_export formato, std::string_view digitale, bool ora_locale)
    : fd_(fd), forma_(formato, digitale, ora_locale) {}

void scrittore_log::scrivi(std::string_view t) {
    // write() may take only part of the text: what it took is dropped from the front and the rest
    // tried again. An interrupted call is repeated; any other error is kept, and ends this loop
    // and every later call at once.
    while (!t.empty() && !errore_) {
        const ssize_t k = ::write(fd_, t.data(), t.size());
        if (k < 0) {
            if (errno != EINTR) errore_ = errno;
            continue;
        }
        t.remove_prefix(static_cast<std::size_t>(k));
    }
}

// Emptied even when the write failed, so that after an error the buffer doesn't grow with text
// that can go nowhere.
void scrittore_log::scarica() {
    scrivi(buf_.vista());
    buf_.svuota();
}

void scrittore_log::inizio(std::string_view adesso) { forma_.inizio(buf_, adesso); }

bool scrittore_log::qso(const qso_letto& q, int numero_paese, std::string_view nome_paese) {
    const bool con_nominativo = forma_.qso(buf_, q, numero_paese, nome_paese);
    if (buf_.size() >= blocco) scarica();
    return con_nominativo;
}

// The last block, often short of 256 KiB, leaves only here: without this call the end of the log
// would stay in memory, and errore() would not yet speak for it.
void scrittore_log::fine() {
    forma_.fine(buf_);
    scarica();
}

} // namespace exchange

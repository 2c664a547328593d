#include "exchange/log_writer.hpp"

#include "exchange/adif_modes.hpp"
#include "exchange/exchange_text.hpp"

#include <cerrno>
#include <charconv>
#include <unistd.h>

namespace scambio {
namespace {

constexpr std::size_t blocco = 1 << 20;

void xml(std::string_view s, std::string& fuori) {
    for (const char c : s) {
        if (c == '<') fuori += "&lt;";
        else if (c == '>') fuori += "&gt;";
        else if (c == '&') fuori += "&amp;";
        else if (c == '"') fuori += "&quot;";
        else fuori += c;
    }
}

} // namespace

scrittore_log::scrittore_log(int fd, formato_export formato, std::string_view digitale)
    : fd_(fd), formato_(formato), digitale_(digitale) {
    buf_.reserve(blocco + 4096);
}

void scrittore_log::scarica() {
    const char* p = buf_.data();
    std::size_t n = buf_.size();
    while (n > 0 && !errore_) {
        const ssize_t k = ::write(fd_, p, n);
        if (k < 0) {
            if (errno != EINTR) errore_ = errno;
            continue;
        }
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    buf_.clear();
}

void scrittore_log::campo(std::string_view nome, std::string_view valore) {
    if (valore.empty()) return;
    if (formato_ == formato_export::adi) {
        char l[24];
        const auto fine = std::to_chars(l, l + sizeof l, valore.size()).ptr;
        buf_ += '<';
        buf_ += nome;
        buf_ += ':';
        buf_.append(l, fine);
        buf_ += '>';
        buf_ += valore;
        buf_ += ' ';
        return;
    }
    // ADX: an application field is an APP element.
    if (nome.starts_with("APP_QUIVO_")) {
        const std::string_view proprio = nome.substr(10);
        buf_ += "<APP PROGRAMID=\"QUIVO\" FIELDNAME=\"";
        buf_ += proprio;
        buf_ += nome == campo_numero_paese ? "\" TYPE=\"N\">" : nome == campo_call_intl ? "\" TYPE=\"I\">" : "\" TYPE=\"S\">";
        xml(valore, buf_);
        buf_ += "</APP>";
    } else {
        buf_ += '<';
        buf_ += nome;
        buf_ += '>';
        xml(valore, buf_);
        buf_ += "</";
        buf_ += nome;
        buf_ += '>';
    }
}

void scrittore_log::campo_numero(std::string_view nome, int n) {
    char c[16];
    const auto fine = std::to_chars(c, c + sizeof c, n).ptr;
    campo(nome, std::string_view(c, static_cast<std::size_t>(fine - c)));
}

// A text field: ASCII in the plain field, and in ADX the exact text in
// its _INTL twin.
void scrittore_log::testo(std::string_view nome, std::string_view cp437) {
    appoggio_.clear();
    in_ascii(cp437, appoggio_);
    campo(nome, appoggio_);
    if (formato_ != formato_export::adx || cp437.empty()) return;
    appoggio_.clear();
    in_utf8(cp437, appoggio_);
    std::string intl(nome);
    if (nome == "CALL") {
        if (solo_ascii(cp437)) return; // ADIF has no CALL_INTL: our own field, when needed
        campo(campo_call_intl, appoggio_);
        return;
    }
    intl += "_INTL";
    campo(intl, appoggio_);
}

// RFC 4180: quoted when it holds a comma, a quote or a line end.
void scrittore_log::csv(std::string_view valore, bool ultimo) {
    if (valore.find_first_of(",\"\r\n") == std::string_view::npos) {
        buf_ += valore;
    } else {
        buf_ += '"';
        for (const char c : valore) {
            if (c == '"') buf_ += '"';
            buf_ += c;
        }
        buf_ += '"';
    }
    buf_ += ultimo ? "\r\n" : ",";
}

void scrittore_log::inizio(std::string_view adesso) {
    switch (formato_) {
    case formato_export::adi:
        buf_ += "QUIVO, quaderno di stazione per gli 11 metri: i QSO in ADIF\n";
        campo("ADIF_VER", versione_adif);
        campo("PROGRAMID", "QUIVO");
        campo("PROGRAMVERSION", QUIVO_VERSION);
        campo("CREATED_TIMESTAMP", adesso);
        buf_ += "<EOH>\n";
        break;
    case formato_export::adx:
        buf_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX>\n<HEADER>\n";
        campo("ADIF_VER", versione_adif);
        campo("PROGRAMID", "QUIVO");
        campo("PROGRAMVERSION", QUIVO_VERSION);
        campo("CREATED_TIMESTAMP", adesso);
        buf_ += "\n</HEADER>\n<RECORDS>\n";
        break;
    case formato_export::csv:
        buf_ += "Numero,Country,Data,Ora,Frequenza,Modo,Qrz,Nome,Qth,Qsl\r\n";
        break;
    }
}

void scrittore_log::qso(const qso_letto& q, int numero_paese, std::string_view nome_paese) {
    if (formato_ == formato_export::csv) {
        char n[16];
        const auto fine = std::to_chars(n, n + sizeof n, numero_paese).ptr;
        csv(std::string_view(n, static_cast<std::size_t>(fine - n)));
        appoggio_.clear();
        in_utf8(nome_paese, appoggio_);
        csv(appoggio_);
        std::string data;
        data.append(q.data_adif_anno).append("-").append(q.data_adif_mese).append("-").append(q.data_adif_giorno);
        csv(data);
        std::string ora;
        ora.append(q.ore).append(":").append(q.minuti);
        csv(ora);
        csv(q.khz);
        csv(q.modo.substr(0, q.modo.find('_')));
        for (const std::string_view t : {q.nominativo, q.nome, q.qth}) {
            appoggio_.clear();
            in_utf8(t, appoggio_);
            csv(appoggio_);
        }
        csv(q.qsl, true);
    } else {
        if (formato_ == formato_export::adx) buf_ += "<RECORD>";
        char data[8], ora[4], mhz[6];
        std::copy(q.data_adif_anno.begin(), q.data_adif_anno.end(), data);
        std::copy(q.data_adif_mese.begin(), q.data_adif_mese.end(), data + 4);
        std::copy(q.data_adif_giorno.begin(), q.data_adif_giorno.end(), data + 6);
        std::copy(q.ore.begin(), q.ore.end(), ora);
        std::copy(q.minuti.begin(), q.minuti.end(), ora + 2);
        mhz[0] = q.khz[0];
        mhz[1] = q.khz[1];
        mhz[2] = '.';
        std::copy(q.khz.begin() + 2, q.khz.end(), mhz + 3);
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
        buf_ += formato_ == formato_export::adi ? "<EOR>\n" : "</RECORD>\n";
    }
    if (buf_.size() >= blocco) scarica();
}

void scrittore_log::fine() {
    if (formato_ == formato_export::adx) buf_ += "</RECORDS>\n</ADX>\n";
    scarica();
}

} // namespace scambio

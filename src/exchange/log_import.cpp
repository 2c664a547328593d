#include "exchange/log_import.hpp"

#include "archive/archive_names.hpp"
#include "archive/country_list.hpp"
#include "archive/qso_record.hpp"
#include "archive/safe_rewrite.hpp"
#include "archive/token_reader.hpp"
#include "archive/write_error.hpp"
#include "exchange/command_support.hpp"
#include "exchange/exchange_text.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace scambio {
namespace {

// The same temporary name as a QSO typed at the form: the import appends
// as the form does.
constexpr const char* temporaneo = "$$$$$$$$.tmp";

// Same date, time and station: the same QSO. A hand-made record of the
// archive may be short: only what it has is read.
std::string_view parte(std::string_view r, std::size_t inizio, std::size_t larghezza) {
    return inizio < r.size() ? r.substr(inizio, larghezza) : std::string_view{};
}
std::string_view data_e_ora(std::string_view r) { return parte(r, qso::data.inizio, 16); }

// The station of a record as qso::chiave_nominativo gives it, in place:
// the call sign field is 13 characters.
struct stazione {
    char c[16] = {}; // the field's 13 characters at most, zeros after
    std::size_t n;
    explicit stazione(std::string_view r)
        : n(qso::chiave_nominativo(parte(r, qso::nominativo.inizio, qso::nominativo.larghezza), c)) {}
    std::string_view vista() const { return {c, n}; }
};

// Date, time and station, 8 bytes at a time.
std::uint64_t impronta(std::string_view data_ora, const stazione& s) {
    char d[16] = {};
    data_ora.copy(d, sizeof d);
    std::uint64_t w[4];
    std::memcpy(w, d, 16);
    std::memcpy(w + 2, s.c, 16);
    std::uint64_t h = data_ora.size() * 0x9E3779B97F4A7C15ull;
    for (const std::uint64_t x : w) {
        h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return h;
}

// The QSOs of a country seen so far, by date, time and station: an
// open-addressing table of views into records that outlive it.
class insieme_qso {
public:
    explicit insieme_qso(std::size_t quanti) {
        std::size_t n = 16;
        while (n < 2 * quanti) n *= 2;
        celle_.resize(n);
        impronte_.resize(n);
    }
    // False when the same QSO is there already.
    bool aggiungi(std::string_view r) {
        const stazione s(r);
        const std::uint64_t h = impronta(data_e_ora(r), s);
        const std::size_t maschera = celle_.size() - 1;
        for (std::size_t i = h & maschera;; i = (i + 1) & maschera) {
            if (!celle_[i].data()) {
                celle_[i] = r;
                impronte_[i] = h;
                return true;
            }
            if (impronte_[i] == h && data_e_ora(celle_[i]) == data_e_ora(r) && stazione(celle_[i]).vista() == s.vista())
                return false;
        }
    }

private:
    std::vector<std::string_view> celle_;
    std::vector<std::uint64_t> impronte_;
};

} // namespace

importazione::importazione(const std::vector<std::string>& nomi, int riserva)
    : nomi_(nomi), per_paese_(nomi.size()) {
    for (const auto& n : nomi) paesi_.chiavi.push_back(chiave_paese_cp437(n));
    paesi_.riserva = riserva;
}

std::string importazione::leggi(const std::string& nome_file, std::string_view testo) {
    std::vector<std::string> refusi;
    long numero = 0;
    qso_importato q;
    struct conti {
        long fuori_banda = 0, rifiutati = 0, tagliati = 0, adattati = 0, ssb_in_usb = 0;
    } c;
    // A file refused half way leaves nothing behind.
    std::vector<std::size_t> prima;
    for (const auto& p : per_paese_) prima.push_back(p.nuovi.size());
    const esito_lettura e = leggi_adif(testo, [&](const record_adif& r) {
        ++numero;
        da_adif(r, paesi_, q);
        if (q.esito == esito_qso::fuori_banda) {
            ++c.fuori_banda;
            return;
        }
        if (q.esito == esito_qso::rifiutato) {
            ++c.rifiutati;
            refusi.push_back(nome_file + ", QSO " + std::to_string(numero) + " rifiutato: " + q.motivo);
            return;
        }
        c.tagliati += q.tagliato;
        c.adattati += q.adattato;
        c.ssb_in_usb += q.ssb_in_usb;
        per_paese_[static_cast<std::size_t>(q.paese - 1)].nuovi += q.record;
    });
    if (!e.buono()) {
        for (std::size_t i = 0; i < per_paese_.size(); ++i) per_paese_[i].nuovi.resize(prima[i]);
        return e.errore;
    }
    for (const auto& r : refusi) messaggio(r);
    file_letti_.push_back(nome_file + ": " + std::to_string(numero) + " QSO nel file");
    letti_ += numero;
    fuori_banda_ += c.fuori_banda;
    rifiutati_ += c.rifiutati;
    tagliati_ += c.tagliati;
    adattati_ += c.adattati;
    ssb_in_usb_ += c.ssb_in_usb;
    return {};
}

bool importazione::scrivi(bool prova) {
    bool tutto = true;
    constexpr std::size_t l = qso::lunghezza_record;
    for (std::size_t i = 0; i < per_paese_.size(); ++i) {
        paese_import& p = per_paese_[i];
        if (p.nuovi.empty()) continue;
        const std::string file = archivio::nome_del_file(static_cast<int>(i + 1));
        // The QSOs already there: for the duplicates, and the copy, which
        // keeps every token whole, however long.
        std::vector<std::string> vecchi;
        archivio::lettore_token f(file, archivio::misura_token::intera);
        std::string_view t;
        while (f.prossimo(t)) vecchi.emplace_back(t);
        // Only a missing file opens without an error, and then holds nothing.
        int errore = f.errore();
        if (errore) {
            messaggio(file + ": " + causa(errore) + "; i QSO di " + nome_leggibile(nomi_[i]) +
                      " non sono stati importati");
            tutto = false;
            continue;
        }
        insieme_qso visti(vecchi.size() + p.nuovi.size() / l);
        for (const auto& r : vecchi) visti.aggiungi(r);
        std::vector<std::string_view> nuovi;
        for (std::size_t k = 0; k + l <= p.nuovi.size(); k += l) {
            const std::string_view r(p.nuovi.data() + k, l);
            if (visti.aggiungi(r)) nuovi.push_back(r);
            else ++doppi_;
        }
        p.importati = static_cast<long>(nuovi.size());
        if (prova || nuovi.empty()) continue;
        errore = archivio::riscrivi_file(file, temporaneo, [&](archivio::scrittore_archivio& w) {
            for (const auto& r : vecchi) w.token(r);
            for (const auto& r : nuovi) w.token(r);
        });
        if (errore) {
            messaggio(nome_leggibile(archivio::messaggio_errore(errore, file)) + "; i QSO di " +
                      nome_leggibile(nomi_[i]) + " non sono stati importati");
            tutto = false;
            continue;
        }
        p.scritto = true;
    }
    return tutto;
}

void importazione::rapporto(bool prova) const {
    for (const auto& f : file_letti_) std::printf("%s\n", f.c_str());
    long totale = 0;
    for (const auto& p : per_paese_) totale += prova || p.scritto ? p.importati : 0;
    std::printf("%s: %ld\n", prova ? "Da importare (prova, nulla è stato scritto)" : "Importati", totale);
    for (std::size_t i = 0; i < per_paese_.size(); ++i) {
        const paese_import& p = per_paese_[i];
        if (p.importati && (prova || p.scritto))
            std::printf("  %zu %s: %ld\n", i + 1, nome_leggibile(nomi_[i]).c_str(), p.importati);
    }
    std::printf("Doppi (già nell'archivio): %ld\n", doppi_);
    std::printf("Fuori dagli 11 metri: %ld\n", fuori_banda_);
    std::printf("Rifiutati: %ld\n", rifiutati_);
    if (tagliati_) std::printf("Nominativo, nome o QTH tagliati alla lunghezza del campo: %ld\n", tagliati_);
    if (adattati_) std::printf("Con caratteri sostituiti (assenti nel code page 437): %ld\n", adattati_);
    if (ssb_in_usb_) std::printf("SSB senza banda laterale, registrati come USB: %ld\n", ssb_in_usb_);
}

} // namespace scambio

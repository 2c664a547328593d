#include "exchange/log_import.hpp"

#include "archive/archive_names.hpp"
#include "archive/country_list.hpp"
#include "archive/qso_record.hpp"
#include "archive/safe_rewrite.hpp"
#include "archive/token_reader.hpp"
#include "archive/write_error.hpp"
#include "exchange/command_support.hpp"
#include "exchange/exchange_text.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A bound as the operator reads it.
std::string misura(std::size_t n) {
    constexpr std::size_t gib = std::size_t{1} << 30;
    return n % gib == 0 ? std::to_string(n / gib) + " GiB" : std::to_string(n) + " byte";
}

} // namespace

std::string file_letto::leggi(const std::string& nome, std::size_t massimo) {
    dati_.reset();
    n_ = 0;
    int fd = STDIN_FILENO;
    if (nome != "-") {
        do fd = ::open(percorso_utente(nome).c_str(), O_RDONLY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) return errno == ENOENT ? std::string("file non trovato") : causa(errno);
    }
    std::string perche = leggi_da(fd, massimo);
    if (fd != STDIN_FILENO) ::close(fd);
    return perche;
}

std::string file_letto::leggi_da(int fd, std::size_t massimo) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return causa(errno);
    if (S_ISDIR(st.st_mode)) return causa(EISDIR);
    // A regular file in one piece of the size it has now (an empty one may
    // be a file of /proc, read as a stream); anything else in pieces that
    // double, one byte past the bound at most.
    const bool regolare = S_ISREG(st.st_mode) && st.st_size > 0;
    std::size_t spazio = 0;
    if (regolare) {
        spazio = static_cast<std::size_t>(st.st_size);
        dati_ = std::make_unique_for_overwrite<char[]>(spazio);
    }
    for (;;) {
        if (n_ == spazio) {
            if (regolare) return {};
            if (spazio > massimo)
                return "più lungo di " + misura(massimo) +
                       ", il massimo che si legge da una pipe o da un dispositivo; salvalo prima in un file";
            std::size_t nuovo = std::max<std::size_t>(2 * spazio, 65536);
            if (nuovo >= massimo) nuovo = massimo + 1;
            auto piu_grande = std::make_unique_for_overwrite<char[]>(nuovo);
            if (n_) std::memcpy(piu_grande.get(), dati_.get(), n_);
            dati_ = std::move(piu_grande);
            spazio = nuovo;
        }
        const ssize_t k = ::read(fd, dati_.get() + n_, std::min<std::size_t>(spazio - n_, std::size_t{1} << 30));
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return causa(errno);
        // The end before the size it had: cut while it was read.
        if (k == 0) return regolare ? std::string("il file si è accorciato mentre era letto") : std::string();
        n_ += static_cast<std::size_t>(k);
    }
}

importazione::importazione(const std::vector<std::string>& nomi, int riserva)
    : nomi_(nomi), per_paese_(nomi.size()) {
    for (const auto& n : nomi) paesi_.chiavi.push_back(chiave_paese_cp437(n));
    paesi_.riserva = riserva;
}

std::string importazione::leggi(const std::string& nome_file, std::string_view testo) {
    std::vector<std::string> refusi;
    long numero = 0;
    qso_importato q;
    long fuori_banda = 0, rifiutati = 0;
    // A file refused half way leaves nothing behind.
    std::vector<std::size_t> prima;
    for (const auto& p : per_paese_) prima.push_back(p.cambi.size());
    const esito_lettura e = leggi_adif(testo, [&](const record_adif& r) {
        ++numero;
        da_adif(r, paesi_, q);
        if (q.esito == esito_qso::fuori_banda) {
            ++fuori_banda;
            return;
        }
        if (q.esito == esito_qso::rifiutato) {
            ++rifiutati;
            refusi.push_back(nome_file + ", QSO " + std::to_string(numero) + " rifiutato: " + q.motivo);
            return;
        }
        paese_import& p = per_paese_[static_cast<std::size_t>(q.paese - 1)];
        p.nuovi += q.record;
        p.cambi.push_back(static_cast<unsigned char>(q.tagliato << cambio_tagliato | q.adattato << cambio_adattato |
                                                     q.ssb_in_usb << cambio_ssb_in_usb |
                                                     q.in_caratteri << cambio_in_caratteri));
    });
    if (!e.buono()) {
        for (std::size_t i = 0; i < per_paese_.size(); ++i) {
            per_paese_[i].nuovi.resize(prima[i] * qso::lunghezza_record);
            per_paese_[i].cambi.resize(prima[i]);
        }
        return e.errore;
    }
    for (const auto& r : refusi) messaggio(r);
    file_letti_.push_back(nome_file + ": " + std::to_string(numero) + " QSO nel file");
    fuori_banda_ += fuori_banda;
    rifiutati_ += rifiutati;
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
            if (!visti.aggiungi(r)) {
                ++doppi_;
                continue;
            }
            nuovi.push_back(r);
            for (int c = 0; c < cambi_noti; ++c) p.cambiati[c] += p.cambi[k / l] >> c & 1;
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
    // What was changed on the way in, of the QSOs that went in alone.
    long cambiati[cambi_noti] = {};
    for (const auto& p : per_paese_)
        if (prova || p.scritto)
            for (int c = 0; c < cambi_noti; ++c) cambiati[c] += p.cambiati[c];
    static constexpr const char* voci[cambi_noti] = {
        "Nominativo, nome o QTH tagliati alla lunghezza del campo",
        "Con caratteri sostituiti (assenti nel code page 437)",
        "SSB senza banda laterale, registrati come USB",
        "Con le lunghezze dei campi contate in caratteri, non in byte",
    };
    for (int c = 0; c < cambi_noti; ++c)
        if (cambiati[c]) std::printf("%s: %ld\n", voci[c], cambiati[c]);
}

} // namespace scambio

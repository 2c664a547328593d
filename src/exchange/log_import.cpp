#include "exchange/log_import.hpp"

#include "archive/archive_names.hpp"
#include "archive/country_list.hpp"
#include "archive/qso_record.hpp"
#include "archive/safe_rewrite.hpp"
#include "archive/stored_text.hpp"
#include "archive/token_reader.hpp"
#include "archive/write_error.hpp"
#include "base/interrupted_call.hpp"
#include "command/command_support.hpp"
#include "exchange/exchange_text.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <unordered_set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exchange {
using archive::nome_leggibile;
namespace {

// The same temporary name as a QSO typed at the form: the import appends
// as the form does.
constexpr const char* temporaneo = "$$$$$$$$.tmp";

// The QSOs kept in memory: a country's go to the temporary file when
// they fill a place of this size (each made once and used again, so that
// no QSO is moved in memory), and all places are given back when they
// take more than a few megabytes together. A small import never makes a
// temporary file.
constexpr std::size_t pezzo_in_memoria = std::size_t{64} << 10;
constexpr std::size_t massimo_in_memoria = std::size_t{2} << 20;
// The messages of a file's refused QSOs kept in memory at most.
constexpr std::size_t massimo_messaggi = std::size_t{64} << 10;
// The QSOs set aside are read back this much at a time.
constexpr std::size_t lettura_del_deposito = importazione::voce * 1024;
// The most QSOs whose keys are held at once when a country's duplicates
// are judged: a larger country is judged in parts, each the QSOs whose
// key falls in it by its hash, so that equal keys meet in one part.
constexpr std::size_t chiavi_per_volta = 65536;

// A QSO by what makes it the same QSO: date and time, frequency and mode,
// and the station as archive::chiave_nominativo gives it (two QSOs of one
// station in one minute on two frequencies or modes are two). A hand-made
// record of the archive may be short: only what it has is read.
class chiave_qso {
public:
    explicit chiave_qso(std::string_view r) {
        std::size_t n = 0;
        if (r.size() >= archive::lunghezza_record) {
            // A whole record (the usual case): copies of known sizes.
            const auto copia = [&](archive::campo c) {
                std::memcpy(c_.data() + n, r.data() + c.inizio, static_cast<std::size_t>(c.larghezza));
                n += static_cast<std::size_t>(c.larghezza);
            };
            copia(archive::data);
            copia(archive::ora);
            copia(archive::frequenza);
            copia(archive::modo);
        } else {
            for (const archive::campo c : {archive::data, archive::ora, archive::frequenza, archive::modo})
                n += parte(r, c.inizio, c.larghezza).copy(c_.data() + n, static_cast<std::size_t>(c.larghezza));
        }
        n_ = n + archive::chiave_nominativo(parte(r, archive::nominativo.inizio, archive::nominativo.larghezza),
                                            c_.data() + n);
    }
    std::string_view vista() const { return {c_.data(), n_}; }

private:
    static std::string_view parte(std::string_view r, int inizio, int larghezza) {
        const auto i = static_cast<std::size_t>(inizio);
        return i < r.size() ? r.substr(i, static_cast<std::size_t>(larghezza)) : std::string_view{};
    }
    // Room for each field of the key whole: all are cut to their widths
    // above.
    std::array<char, archive::data.larghezza + archive::ora.larghezza + archive::frequenza.larghezza +
                         archive::modo.larghezza + archive::nominativo.larghezza>
        c_{};
    std::size_t n_ = 0;
};

struct hash_qso {
    std::size_t operator()(const chiave_qso& k) const { return std::hash<std::string_view>{}(k.vista()); }
};
struct stesso_qso {
    bool operator()(const chiave_qso& a, const chiave_qso& b) const { return a.vista() == b.vista(); }
};
using chiavi_qso = std::pmr::unordered_set<chiave_qso, hash_qso, stesso_qso>;

// A bound as the operator reads it.
// The message of a QSO refused.
std::string rifiuto(const std::string& nome_file, long numero, const std::string& motivo) {
    return nome_file + ", QSO " + std::to_string(numero) + " rifiutato: " + motivo;
}

constexpr std::string_view nome_del_deposito = "il file temporaneo dell'importazione";

} // namespace

file_letto::~file_letto() {
    if (fd_ > STDIN_FILENO) ::close(fd_);
}

std::string file_letto::apri(const std::string& nome) {
    if (fd_ > STDIN_FILENO) ::close(fd_);
    fd_ = -1;
    misura_ = letti_ = 0;
    int fd = STDIN_FILENO;
    if (nome != "-") {
        fd = base::ritenta([&] { return ::open(command::percorso_utente(nome).c_str(), O_RDONLY | O_CLOEXEC); });
        if (fd < 0) return errno == ENOENT ? std::string("file non trovato") : command::causa(errno);
    }
    fd_ = fd;
    struct stat st;
    if (::fstat(fd, &st) != 0) return command::causa(errno);
    if (S_ISDIR(st.st_mode)) return command::causa(EISDIR);
    // An empty regular file may be a file of /proc: read as a stream.
    misura_ = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    return {};
}

long file_letto::leggi(char* dove, std::size_t quanti, std::string& errore) {
    // A regular file up to the size it had; anything else to its end, one
    // byte past the bound at most.
    if (misura_) quanti = std::min(quanti, misura_ - letti_);
    else quanti = std::min(quanti, massimo_ + 1 - letti_);
    if (quanti == 0) {
        if (!misura_) {
            errore = command::oltre_il_massimo_da_flusso(massimo_);
            return -1;
        }
        return 0;
    }
    for (;;) {
        const ssize_t k = base::ritenta([&] { return ::read(fd_, dove, std::min<std::size_t>(quanti, std::size_t{1} << 30)); });
        if (k < 0) {
            errore = command::causa(errno);
            return -1;
        }
        // The end before the size it had: cut while it was read.
        if (k == 0 && misura_) {
            errore = "il file si è accorciato mentre era letto";
            return -1;
        }
        letti_ += static_cast<std::size_t>(k);
        return static_cast<long>(k);
    }
}

// What the reader fills: each record judged as it ends, a QSO taken kept
// at the end of its country's, the messages of the QSOs refused kept
// until the whole file is read.
struct importazione::lettore final : record_in_costruzione {
    lettore(importazione& i, const std::string& nome) : imp(i), nome_file(nome) {}

    void campo(std::string_view nome, std::string_view valore) override { campi.metti(nome, valore); }
    void campo_frequente(std::size_t noto, std::string_view valore) override { campi.metti_frequente(noto, valore); }
    void scarta() override { campi.svuota(); }
    void fine(bool in_caratteri) override {
        ++numero;
        campi.in_caratteri = in_caratteri;
        da_adif(campi, imp.paesi_, imp.nuovi_, q, imp.ora_locale_);
        campi.svuota();
        if (q.esito == esito_qso::fuori_banda) {
            ++fuori_banda;
        } else if (q.esito == esito_qso::rifiutato) {
            ++rifiutati;
            metti_messaggio(rifiuto(nome_file, numero, q.motivo));
        } else {
            const auto i = static_cast<std::size_t>(q.paese - 1);
            std::string& nuovi = imp.nuovi_[i];
            nuovi += static_cast<char>(q.tagliato << cambio_tagliato | q.adattato << cambio_adattato |
                                       q.ssb_in_usb << cambio_ssb_in_usb | q.in_caratteri << cambio_in_caratteri |
                                       q.ora_ripetuta << cambio_ora_ripetuta | (q.seconda_volta ? seconda_volta : 0) |
                                       (q.dall_archivio ? l_una_o_l_altra : 0));
            ++imp.per_paese_[i].quanti;
            imp.per_paese_[i].ore_ripetute |= q.ora_ripetuta;
            if (imp.deposito_.guasto()) return;
            if (nuovi.capacity() < pezzo_in_memoria) {
                nuovi.reserve(pezzo_in_memoria + voce);
                imp.in_memoria_ += nuovi.capacity();
            }
            if (nuovi.size() + voce > pezzo_in_memoria) imp.deposita(i);
            if (imp.in_memoria_ > massimo_in_memoria) imp.deposita();
        }
    }

    // Each message ends with a NUL, which no text read holds.
    void metti_messaggio(const std::string& m) {
        messaggi += m;
        messaggi += '\0';
        std::uint64_t dove;
        if (messaggi.size() > massimo_messaggi && imp.deposito_.metti(messaggi, dove)) {
            messaggi_depositati.push_back({dove, messaggi.size()});
            messaggi.clear();
        }
    }
    // The messages out, in order; 0 or the errno of the temporary file.
    int dai_i_messaggi() const {
        const auto fuori = [](std::string_view m) {
            for (std::size_t i = 0; i < m.size();) {
                const std::size_t fine = m.find('\0', i);
                command::messaggio(std::string(m.substr(i, fine - i)));
                i = fine + 1;
            }
        };
        std::string letti;
        for (const pezzo& p : messaggi_depositati) {
            letti.resize(p.byte);
            if (const int e = imp.deposito_.leggi(p.dove, letti.data(), p.byte)) return e;
            fuori(letti);
        }
        fuori(messaggi);
        return 0;
    }

    importazione& imp;
    const std::string& nome_file;
    campi_qso campi;
    qso_importato q;
    long numero = 0, fuori_banda = 0, rifiutati = 0;
    std::string messaggi;
    std::vector<pezzo> messaggi_depositati;
};

importazione::importazione(const std::vector<std::string>& nomi, int riserva, bool ora_locale)
    : nomi_(nomi), per_paese_(nomi.size()), nuovi_(nomi.size()), ora_locale_(ora_locale) {
    for (const auto& n : nomi) paesi_.chiavi.push_back(chiave_paese_cp437(n));
    paesi_.riserva = riserva;
}

std::string importazione::leggi(const std::string& nome_file, sorgente_testo& testo) {
    lettore r(*this, nome_file);
    if (esito_lettura e = leggi_adif(testo, r); !e.buono()) return std::move(e.errore);
    if (const int e = r.dai_i_messaggi()) return std::string(nome_del_deposito) + ": " + command::causa(e);
    fuori_banda_ += r.fuori_banda;
    rifiutati_ += r.rifiutati;
    file_letti_.push_back(nome_file + ": " + std::to_string(r.numero) + " QSO nel file");
    return {};
}

void importazione::deposita(std::size_t i) {
    std::string& s = nuovi_[i];
    std::uint64_t dove;
    // What can't go stays in memory, in order.
    if (s.empty() || !deposito_.metti(s, dove)) return;
    per_paese_[i].depositati.push_back({dove, s.size()});
    s.clear();
}

void importazione::deposita() {
    for (std::size_t i = 0; i < nuovi_.size(); ++i) {
        deposita(i);
        if (nuovi_[i].empty()) std::string().swap(nuovi_[i]);
    }
    in_memoria_ = 0;
}

template <typename F> int importazione::ogni_nuovo(std::size_t i, F f) const {
    const auto ciascuno = [&](std::string_view voci) {
        for (std::size_t k = 0; k + voce <= voci.size(); k += voce)
            f(voci.substr(k, archive::lunghezza_record), static_cast<unsigned char>(voci[k + archive::lunghezza_record]));
    };
    std::unique_ptr<char[]> buffer;
    for (const pezzo& p : per_paese_[i].depositati) {
        if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(lettura_del_deposito);
        for (std::size_t fatto = 0; fatto < p.byte;) {
            const std::size_t n = std::min(p.byte - fatto, lettura_del_deposito);
            if (const int e = deposito_.leggi(p.dove + fatto, buffer.get(), n)) return e;
            ciascuno({buffer.get(), n});
            fatto += n;
        }
    }
    ciascuno(nuovi_[i]);
    return 0;
}

namespace {

// What writes a country's file as it is judged: the old tokens (each whole,
// however long), then the new QSOs that are not there already.
using scrittura = archive::scrittore_archivio;

// The QSOs of a country (or of one part of it) as they are judged: the
// old ones first, then the new in the order of the files.
//
// A local time the clocks going back give twice: the archive's record
// can't tell which of the two UTC times its QSO was, so each QSO of the
// archive at that time and station stands for one new QSO there, of
// either time. Of the new ones, two of the same UTC are one QSO; one that
// QUIVO's own export sent as the first time (marked so) may be either, and
// is new unless a QSO of the archive stands for it.
class giudizio {
public:
    giudizio(std::pmr::memory_resource* memoria, std::size_t quanti) : visti_(memoria), ripetute_(memoria) {
        visti_.max_load_factor(0.5f);
        visti_.reserve(quanti);
    }
    // A new QSO, before any old one: its time is given twice.
    void ripetuto(std::string_view r, unsigned char cambi) {
        if (cambi >> importazione::cambio_ora_ripetuta & 1) ripetute_.try_emplace(chiave_qso(r));
    }
    void vecchio(std::string_view t) {
        const chiave_qso k(t);
        visti_.insert(k);
        if (!ripetute_.empty())
            if (const auto o = ripetute_.find(k); o != ripetute_.end()) ++o->second.vecchi;
    }
    // Whether a new QSO is one already there, or before it in the files.
    bool doppio(std::string_view r, unsigned char cambi) {
        if (!(cambi >> importazione::cambio_ora_ripetuta & 1)) return !visti_.emplace(r).second;
        ora_ripetuta& o = ripetute_.find(chiave_qso(r))->second;
        bool* vista = cambi & importazione::l_una_o_l_altra
                          ? nullptr
                          : &o.viste[cambi & importazione::seconda_volta ? 1 : 0];
        const bool gia = (vista && *vista) || o.vecchi > 0;
        if (!(vista && *vista) && o.vecchi > 0) --o.vecchi;
        if (vista) *vista = true;
        return gia;
    }

private:
    struct ora_ripetuta {
        long vecchi = 0;                // the archive's QSOs not yet matched
        bool viste[2] = {false, false}; // each of the two times, among the new
    };
    chiavi_qso visti_;
    std::pmr::unordered_map<chiave_qso, ora_ripetuta, hash_qso, stesso_qso> ripetute_;
};

} // namespace

int importazione::giudica(std::size_t i, const vecchi_di& v, std::vector<bool>& doppio, scrittura* w,
                          bool& del_deposito) {
    paese_import& p = per_paese_[i];
    const auto n = static_cast<std::size_t>(p.quanti);
    const std::size_t parti = (v.quanti + n + chiavi_per_volta - 1) / chiavi_per_volta;
    const auto conta = [&](unsigned char cambi) {
        if (cambi == 0) return; // most QSOs come in unchanged
        for (int c = 0; c < cambi_noti; ++c) p.cambiati[c] += cambi >> c & 1;
    };
    // The QSOs already there, each whole token as the copy keeps it; a new
    // QSO is the same as one there, or as one before it in the files.
    std::pmr::monotonic_buffer_resource memoria;
    if (parti == 1) {
        // In one part: the keys all fit. Judged and, with `w`, written in
        // the same pass.
        giudizio g(&memoria, v.quanti + n);
        if (p.ore_ripetute) {
            if (const int e = ogni_nuovo(i, [&](std::string_view r, unsigned char cambi) { g.ripetuto(r, cambi); })) {
                del_deposito = true;
                return e;
            }
        }
        if (v.c_e) {
            archive::lettore_token f(v.nome, archive::misura_token::intera);
            std::string_view t;
            while (f.prossimo(t)) {
                g.vecchio(t);
                if (w) w->token(t);
            }
            if (f.errore()) return f.errore();
        }
        std::size_t j = 0;
        const int e = ogni_nuovo(i, [&](std::string_view r, unsigned char cambi) {
            if (g.doppio(r, cambi)) {
                doppio[j++] = true;
                return;
            }
            ++j;
            conta(cambi);
            if (w) w->token(r);
        });
        if (e) del_deposito = true;
        return e;
    }
    // Else in parts, each of the QSOs whose key falls in it by its hash, so
    // that equal keys meet in one part; each QSO's part first (a byte each:
    // the old ones, then the new).
    std::vector<unsigned char> parte_di;
    const auto parte = [&](const chiave_qso& k) {
        return static_cast<unsigned char>((hash_qso{}(k) >> 32) % parti);
    };
    parte_di.reserve(v.quanti + n);
    if (v.c_e) {
        archive::lettore_token f(v.nome, archive::misura_token::intera);
        std::string_view t;
        while (f.prossimo(t)) parte_di.push_back(parte(chiave_qso(t)));
        if (f.errore()) return f.errore();
    }
    const std::size_t vecchi = parte_di.size();
    if (const int e = ogni_nuovo(i, [&](std::string_view r, unsigned char) { parte_di.push_back(parte(chiave_qso(r))); })) {
        del_deposito = true;
        return e;
    }
    for (std::size_t questa = 0; questa < parti; ++questa) {
        memoria.release();
        giudizio g(&memoria, (vecchi + n) / parti + (vecchi + n) / parti / 8);
        if (p.ore_ripetute) {
            std::size_t j = 0;
            if (const int e = ogni_nuovo(i, [&](std::string_view r, unsigned char cambi) {
                    if (parte_di[vecchi + j++] == questa) g.ripetuto(r, cambi);
                })) {
                del_deposito = true;
                return e;
            }
        }
        if (v.c_e) {
            archive::lettore_token f(v.nome, archive::misura_token::intera);
            std::string_view t;
            for (std::size_t k = 0; f.prossimo(t); ++k)
                if (k < vecchi && parte_di[k] == questa) g.vecchio(t);
            if (f.errore()) return f.errore();
        }
        std::size_t j = 0;
        const int e = ogni_nuovo(i, [&](std::string_view r, unsigned char cambi) {
            if (parte_di[vecchi + j] == questa) {
                if (g.doppio(r, cambi)) doppio[j] = true;
                else conta(cambi);
            }
            ++j;
        });
        if (e) {
            del_deposito = true;
            return e;
        }
    }
    return 0;
}

bool importazione::scrivi(bool prova, const std::function<void()>& prima_di_scrivere) {
    std::vector<std::string> avvisi(per_paese_.size());
    // The QSOs already there, country by country, before anything is
    // written: the archive finds a file whatever the case of its name by a
    // listing of its folder, which every rewrite makes it read again.
    std::vector<vecchi_di> vecchi(per_paese_.size());
    for (std::size_t i = 0; i < per_paese_.size(); ++i) {
        if (per_paese_[i].quanti == 0) continue;
        vecchi_di& v = vecchi[i];
        archive::lettore_token f(archive::nome_del_file(static_cast<int>(i + 1)), archive::misura_token::intera);
        std::string_view t;
        while (f.prossimo(t)) ++v.quanti;
        // Only a missing file opens without an error, and holds nothing.
        v.errore = f.errore();
        v.c_e = f.aperto();
        v.nome = archive::nome_sul_disco(archive::nome_del_file(static_cast<int>(i + 1)));
    }
    // Then country by country, in the order of the list: its duplicates
    // judged, and its file rewritten through the one temporary name. Until
    // the first file is written (and the backup made before it), a country
    // is judged first and written only when it gets a QSO; then judged as
    // it is written, its rewrite given up when it gets none.
    std::vector<bool> doppio;
    bool scritto_qualcosa = false;
    for (std::size_t i = 0; i < per_paese_.size(); ++i) {
        paese_import& p = per_paese_[i];
        if (p.quanti == 0) continue;
        const std::string file = archive::nome_del_file(static_cast<int>(i + 1));
        const std::string non_importati = "; i QSO di " + nome_leggibile(nomi_[i]) + " non sono stati importati";
        const vecchi_di& v = vecchi[i];
        if (v.errore) {
            avvisi[i] = file + ": " + command::causa(v.errore) + non_importati;
            continue;
        }
        doppio.assign(static_cast<std::size_t>(p.quanti), false);
        const auto giudicato = [&] {
            const auto doppi = static_cast<long>(std::count(doppio.begin(), doppio.end(), true));
            doppi_ += doppi;
            p.importati = p.quanti - doppi;
        };
        const bool in_una_parte = v.quanti + static_cast<std::size_t>(p.quanti) <= chiavi_per_volta;
        bool del_deposito = false;
        if (prova || !scritto_qualcosa || !in_una_parte) {
            if (const int e = giudica(i, v, doppio, nullptr, del_deposito)) {
                avvisi[i] = (del_deposito ? std::string(nome_del_deposito) : file) + ": " + command::causa(e) + non_importati;
                for (long& c : p.cambiati) c = 0;
                continue;
            }
            giudicato();
            if (prova || p.importati == 0) continue;
            if (prima_di_scrivere && !scritto_qualcosa) prima_di_scrivere();
        }
        const bool gia_giudicato = !scritto_qualcosa || !in_una_parte;
        scritto_qualcosa = true;
        int errore_del_deposito = 0;
        const int errore = archive::riscrivi_file(file, temporaneo, [&](scrittura& w) {
            if (!gia_giudicato) {
                if (const int e = giudica(i, v, doppio, &w, del_deposito)) {
                    if (del_deposito) errore_del_deposito = e;
                    return w.annulla(e);
                }
                giudicato();
                // Nothing new: the old file stays as it is.
                if (p.importati == 0) w.annulla(ECANCELED);
                return;
            }
            if (v.c_e) {
                archive::lettore_token f(v.nome, archive::misura_token::intera);
                std::string_view t;
                while (f.prossimo(t)) w.token(t);
                if (f.errore()) return w.annulla(f.errore());
            }
            std::size_t j = 0;
            errore_del_deposito = ogni_nuovo(i, [&](std::string_view r, unsigned char) {
                if (!doppio[j++]) w.token(r);
            });
            if (errore_del_deposito) w.annulla(errore_del_deposito);
        });
        if (errore_del_deposito) {
            avvisi[i] = std::string(nome_del_deposito) + ": " + command::causa(errore_del_deposito) + non_importati;
            for (long& c : p.cambiati) c = 0;
        } else if (errore == ECANCELED && p.importati == 0) {
            // Every QSO was there already.
        } else if (errore) {
            avvisi[i] = nome_leggibile(archive::messaggio_errore(errore, file)) + non_importati;
        } else {
            p.scritto = true;
        }
    }
    bool tutto = true;
    for (const std::string& a : avvisi)
        if (!a.empty()) {
            command::messaggio(a);
            tutto = false;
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
        "Nell'ora che si ripete quando l'orologio torna indietro (l'ora locale non distingue le due volte)",
    };
    for (int c = 0; c < cambi_noti; ++c)
        if (cambiati[c]) std::printf("%s: %ld\n", voci[c], cambiati[c]);
    rapporto_paesi(paesi_, nomi_);
}

} // namespace exchange

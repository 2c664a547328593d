#include "exchange/archive_export.hpp"

#include "archive/country_list.hpp"
#include "archive/token_reader.hpp"
#include "exchange/command_support.hpp"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>

namespace scambio {
namespace {

// A batch's records, at most: enough to keep a thread busy for a while,
// few enough that the batches in flight stay a few megabytes.
constexpr std::size_t qso_per_lotto = 1024;

// Records of one country's file, and what became of them.
struct lotto {
    int paese = 0;
    std::string_view nome; // the country's
    std::string file;
    long prima_riga = 0; // the number in its file of the first record
    testo_log token;     // the records one after another
    std::vector<std::size_t> lunghezze;
    int errore_lettura = 0; // the file could not be read past these records

    // Made by whoever works the batch.
    testo_log testo;
    std::vector<std::string> avvisi;
    long esportati = 0, scartati = 0;

    // Where it stands, under the lock of the threads.
    std::size_t numero = 0; // the batches before it
    bool pronto = false;

    std::size_t quanti() const { return lunghezze.size(); }
};

// The files in the order of the list, a batch at a time.
class lettura {
public:
    lettura(const std::vector<std::string>& nomi, int primo, int ultimo)
        : nomi_(nomi), paese_(primo), ultimo_(ultimo) {}

    // The next records into `b`: at most a batch, all of one file; false
    // when every file is read.
    bool prossimo_lotto(lotto& b) {
        while (paese_ <= ultimo_) {
            if (!lettore_) {
                file_ = archivio::nome_del_file(paese_);
                lettore_ = std::make_unique<archivio::lettore_token>(file_);
                riga_ = 0;
            }
            b.paese = paese_;
            b.nome = nomi_[static_cast<std::size_t>(paese_ - 1)];
            b.file = file_;
            b.prima_riga = riga_ + 1;
            b.token.svuota();
            b.lunghezze.clear();
            b.errore_lettura = 0;
            std::string_view t;
            while (b.quanti() < qso_per_lotto && lettore_->prossimo(t)) {
                ++riga_;
                b.token.metti(t);
                b.lunghezze.push_back(t.size());
            }
            if (b.quanti() == qso_per_lotto) return true;
            // The file is at its end.
            if (lettore_->errore() && lettore_->errore() != ENOENT) b.errore_lettura = lettore_->errore();
            lettore_.reset();
            ++paese_;
            if (b.quanti() > 0 || b.errore_lettura) return true;
        }
        return false;
    }

private:
    const std::vector<std::string>& nomi_;
    int paese_;
    const int ultimo_;
    std::unique_ptr<archivio::lettore_token> lettore_; // of paese_, once opened
    std::string file_;
    long riga_ = 0;
};

// A batch's records checked, and the text of those that go out.
void lavora(lotto& b, forma_log& forma) {
    b.testo.svuota();
    b.avvisi.clear();
    b.esportati = b.scartati = 0;
    const bool date_adif = forma.formato() != formato_export::csv;
    const std::string_view tutti = b.token.vista();
    std::size_t da = 0;
    qso_letto q;
    for (std::size_t i = 0; i < b.quanti(); ++i) {
        const std::string_view t = tutti.substr(da, b.lunghezze[i]);
        da += t.size();
        const bool qso = leggi_record(t, q);
        if (qso && (!date_adif || data_per_adif(q))) {
            forma.qso(b.testo, q, b.paese, b.nome);
            ++b.esportati;
            continue;
        }
        ++b.scartati;
        b.avvisi.push_back(b.file + ", record " + std::to_string(b.prima_riga + static_cast<long>(i)) +
                           (qso ? ": la data non esiste in ADIF (prima del 1930 o 29 febbraio di un anno non "
                                  "bisestile), non esportato"
                                : ": non è un QSO valido, non esportato"));
    }
}

class esportazione {
public:
    esportazione(scrittore_log& w, const std::vector<std::string>& nomi, int primo, int ultimo,
                 const std::function<void(const std::string&)>& avviso)
        : w_(w), forma_(w.forma()), avviso_(avviso), lettura_(nomi, primo, ultimo) {}

    void da_solo() {
        lotto b;
        while (lettura_.prossimo_lotto(b)) {
            lavora(b, forma_);
            consegna(b);
        }
    }

    // On up to `quanti` threads besides this one, which writes; false
    // when not one could be started (nothing was done).
    bool insieme(int quanti) {
        lotti_ = std::vector<lotto>(2 * static_cast<std::size_t>(quanti + 1));
        std::vector<pthread_t> fili;
        fili.reserve(static_cast<std::size_t>(quanti));
        // The signals go to this thread, whose handlers know where the
        // output stands: the threads start with them all held back.
        sigset_t tutti, prima;
        sigfillset(&tutti);
        pthread_sigmask(SIG_SETMASK, &tutti, &prima);
        pthread_attr_t a;
        const bool con_attributi = pthread_attr_init(&a) == 0;
        // Little stack is enough, and leaves room under an address space
        // limit.
        if (con_attributi) pthread_attr_setstacksize(&a, 512 * 1024);
        // pthread rather than std::thread: a thread that can't be started
        // is an error code, not an exception.
        for (int i = 0; i < quanti; ++i) {
            pthread_t t;
            if (pthread_create(&t, con_attributi ? &a : nullptr, &esportazione::lavoratore, this) != 0) break;
            fili.push_back(t);
        }
        if (con_attributi) pthread_attr_destroy(&a);
        pthread_sigmask(SIG_SETMASK, &prima, nullptr);
        if (fili.empty()) return false;
        scrivi_in_ordine();
        for (const pthread_t t : fili) pthread_join(t, nullptr);
        return true;
    }

    const conti_export& conti() const { return c_; }

private:
    // A batch in its place in the log.
    void consegna(const lotto& b) {
        w_.testo(b.testo.vista());
        for (const std::string& a : b.avvisi) avviso_(a);
        c_.esportati += b.esportati;
        c_.scartati += b.scartati;
        if (b.esportati > 0 && b.paese != ultimo_contato_) {
            ++c_.paesi;
            ultimo_contato_ = b.paese;
        }
        if (b.errore_lettura) {
            c_.errore_lettura = b.errore_lettura;
            avviso_(b.file + ": " + causa(b.errore_lettura));
        }
    }

    static void* lavoratore(void* questa) {
        static_cast<esportazione*>(questa)->lavora_finche_serve();
        return nullptr;
    }

    // Reads a batch, when it is its turn and one is free, and works it.
    void lavora_finche_serve() {
        forma_log forma = forma_;
        for (;;) {
            lotto* b = nullptr;
            {
                // One thread reads at a time: the files go in order.
                const std::lock_guard<std::mutex> leggendo(m_lettura_);
                {
                    std::unique_lock<std::mutex> chiuso(m_);
                    c_spazio_.wait(chiuso, [&] { return finita_ || letti_ - scritti_ < lotti_.size(); });
                    if (finita_) return;
                    b = &lotti_[letti_ % lotti_.size()];
                    b->numero = letti_;
                }
                const bool altro = lettura_.prossimo_lotto(*b);
                const std::lock_guard<std::mutex> chiuso(m_);
                if (!altro) {
                    finita_ = true;
                    c_scrittore_.notify_one();
                    return;
                }
                ++letti_;
            }
            lavora(*b, forma);
            const std::lock_guard<std::mutex> chiuso(m_);
            b->pronto = true;
            if (b->numero == scritti_) c_scrittore_.notify_one();
        }
    }

    void scrivi_in_ordine() {
        for (std::size_t n = 0;; ++n) {
            lotto& b = lotti_[n % lotti_.size()];
            {
                std::unique_lock<std::mutex> chiuso(m_);
                c_scrittore_.wait(chiuso, [&] { return (n < letti_ && b.pronto) || (finita_ && n == letti_); });
                if (n == letti_) return;
            }
            consegna(b);
            const std::lock_guard<std::mutex> chiuso(m_);
            b.pronto = false;
            ++scritti_;
            c_spazio_.notify_one();
        }
    }

    scrittore_log& w_;
    forma_log forma_; // each thread works with a copy
    const std::function<void(const std::string&)>& avviso_;
    conti_export c_;
    int ultimo_contato_ = 0; // the last country counted in c_.paesi

    // The reading, for one thread at a time (opening a file of another
    // case reads a listing of the directory that is kept for everyone).
    std::mutex m_lettura_;
    lettura lettura_;

    // The batches, under m_: those read (letti_) and written (scritti_)
    // so far; batch n is lotti_[n % size].
    std::mutex m_;
    std::condition_variable c_scrittore_, c_spazio_;
    std::vector<lotto> lotti_;
    std::size_t letti_ = 0, scritti_ = 0;
    bool finita_ = false;
};

} // namespace

int lavoratori_utili() {
    cpu_set_t cpu;
    CPU_ZERO(&cpu);
    const int core = sched_getaffinity(0, sizeof cpu, &cpu) == 0 ? CPU_COUNT(&cpu) : 1;
    return std::clamp(core - 1, 0, 7);
}

conti_export esporta_paesi(scrittore_log& w, const std::vector<std::string>& nomi, int primo, int ultimo,
                           int lavoratori, const std::function<void(const std::string&)>& avviso) {
    esportazione e(w, nomi, primo, ultimo, avviso);
    if (lavoratori <= 0 || !e.insieme(lavoratori)) e.da_solo();
    return e.conti();
}

} // namespace scambio

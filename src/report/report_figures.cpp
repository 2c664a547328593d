#include "report/report_figures.hpp"

#include "archive/archive_names.hpp"
#include "archive/country_list.hpp"
#include "archive/record_reading.hpp"
#include "archive/token_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <memory_resource>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <sys/stat.h>
#include <string_view>

namespace report {
namespace {

// The first year a QSO may have.
constexpr int anno_minimo = 1900;

// The most stations the table of call signs makes room for at once.
constexpr std::size_t massimo_riservato = std::size_t{1} << 21;

// A call sign in a place of its own size, no allocation for a station:
// a record's field as stored, or the station's key made of it.
struct chiave_fissa {
    char c[archive::nominativo.larghezza] = {};
    std::uint8_t n = 0;

    std::string_view vista() const { return {c, n}; }
    bool operator==(const chiave_fissa& a) const { return vista() == a.vista(); }
};
struct hash_chiave {
    // Its high half: a table's place is the hash's remainder, found sooner
    // of a smaller number.
    std::size_t operator()(const chiave_fissa& k) const { return std::hash<std::string_view>{}(k.vista()) >> 32; }
};
using conta_nominativi = std::pmr::unordered_map<chiave_fissa, std::int64_t, hash_chiave>;

// Every record's call sign field is counted as it is stored; a station
// is mostly typed the same way again and again, so its key (what the
// duplicate check compares: upper case, no blanks) is made once per way
// it was typed, when the counts are added up.

// What the countries add up to.
struct parziale {
    explicit parziale(std::pmr::memory_resource* m) : campi(m) {}
    std::int64_t qso = 0, ok = 0, sn = 0, non_richieste = 0;
    std::vector<std::int64_t> per_anno; // from anno_minimo
    std::array<std::int64_t, 12> per_mese{};
    std::array<std::int64_t, 24> per_ora{};
    std::array<std::int64_t, 6> per_modo{};
    conta_canali canali;
    conta_nominativi campi; // by call sign field as stored
    std::vector<chiave_fissa> da_contare; // each QSO's, in the order of the files
};

struct paese_in_lettura {
    cifre_paese* c = nullptr;
    const periodo* solo = nullptr;
    int errore = 0;
};

// A date and time as one number that orders as archive::chiave_qso does
// (yyyymmddhhmm): one comparison a record, not five.
std::int64_t in_minuti(const settings::momento& m) {
    return (((std::int64_t{m.anno} * 100 + m.mese) * 100 + m.giorno) * 100 + m.ore) * 100 + m.minuti;
}
std::int64_t in_minuti(const archive::chiave_qso& k) {
    return in_minuti(settings::momento{k.anno, k.mese, k.giorno, k.ora, k.minuto, 0});
}
archive::chiave_qso da_minuti(std::int64_t v) {
    return {static_cast<int>(v / 100000000), static_cast<int>(v / 1000000 % 100), static_cast<int>(v / 10000 % 100),
            static_cast<int>(v / 100 % 100), static_cast<int>(v % 100)};
}

// A country worked and never confirmed: whom to ask for a card there, of
// the call sign fields of its QSOs.
void da_inseguire(std::span<const chiave_fissa> campi, cifre_paese& c) {
    std::unordered_set<chiave_fissa, hash_chiave> stazioni;
    for (const chiave_fissa& campo : campi) {
        chiave_fissa chiave;
        chiave.n = static_cast<std::uint8_t>(archive::chiave_nominativo(campo.vista(), chiave.c));
        if (chiave.n > 0) stazioni.insert(chiave); // no call sign: nobody to ask
    }
    c.nominativi = stazioni.size();
    for (const chiave_fissa& k : stazioni) c.da_inseguire.emplace_back(k.vista());
    std::sort(c.da_inseguire.begin(), c.da_inseguire.end());
    if (c.da_inseguire.size() > quanti_da_inseguire) c.da_inseguire.resize(quanti_da_inseguire);
}

// One country's file into its own figures and the totals.
void leggi_paese(archive::lettore_token& f, paese_in_lettura& pl, parziale& p) {
    cifre_paese& c = *pl.c;
    std::string_view t;
    archive::qso_letto q;
    const bool limitato = pl.solo->limitato();
    const std::int64_t dal = in_minuti(pl.solo->dal), al = in_minuti(pl.solo->al);
    const std::size_t primo_campo = p.da_contare.size();
    // The first and the last by date and time, and the first confirmed:
    // kept with no branch on the record (the QSL states come in any order).
    constexpr std::int64_t nessuno = std::numeric_limits<std::int64_t>::max();
    std::int64_t primo = nessuno, ultimo = -1, primo_ok = nessuno;
    std::int64_t per_qsl[3] = {}; // Ok, Sn, --
    while (f.prossimo(t)) {
        // The country list's status, from every token.
        if (!limitato) c.stato = std::max(c.stato, archive::confermato(t) ? 2 : 1);
        if (!archive::controlla_record(t, q)) {
            ++c.scartati;
            continue;
        }
        // The record's date and time, as controlla_record read them.
        const std::int64_t quando = in_minuti(q.quando);
        if (quando < dal || quando > al) continue;
        primo = std::min(primo, quando);
        ultimo = std::max(ultimo, quando);
        const bool ok = q.qsl == "Ok";
        ++per_qsl[ok ? 0 : q.qsl == "Sn" ? 1 : 2];
        primo_ok = ok ? std::min(primo_ok, quando) : primo_ok;
        const auto anno = static_cast<std::size_t>(q.quando.anno - anno_minimo);
        if (anno >= p.per_anno.size()) p.per_anno.resize(anno + 1);
        ++p.per_anno[anno];
        ++p.per_mese[static_cast<std::size_t>(q.quando.mese - 1)];
        ++p.per_ora[static_cast<std::size_t>(q.quando.ore)];
        ++p.per_modo[static_cast<std::size_t>(q.cifra_modo)];
        p.canali.aggiungi(q.khz, q.cifra_modo);
        // The call sign field as stored, counted when every file is read:
        // the table then has the cache to itself.
        chiave_fissa& campo = p.da_contare.emplace_back();
        std::memcpy(campo.c, t.data() + archive::nominativo.inizio, sizeof campo.c);
        campo.n = sizeof campo.c;
    }
    c.ok = per_qsl[0];
    c.qso = per_qsl[0] + per_qsl[1] + per_qsl[2];
    p.sn += per_qsl[1];
    p.non_richieste += per_qsl[2];
    if (primo != nessuno) {
        c.primo = da_minuti(primo);
        c.ultimo = da_minuti(ultimo);
    }
    if (primo_ok != nessuno) c.primo_ok = da_minuti(primo_ok);
    // Over a period, worked and confirmed by its QSOs alone.
    if (limitato) c.stato = c.ok ? 2 : c.qso ? 1 : 0;
    if (c.stato == 1) da_inseguire(std::span(p.da_contare).subspan(primo_campo), c);
    p.qso += c.qso;
    p.ok += c.ok;
    if (f.errore() && f.errore() != ENOENT) pl.errore = f.errore();
}

} // namespace

cifre_report calcola_cifre(const std::vector<std::string>& nomi, const periodo& solo) {
    cifre_report r;
    const int quanti = static_cast<int>(nomi.size());
    r.paesi.resize(nomi.size());
    std::vector<paese_in_lettura> letti(nomi.size());
    for (int n = 1; n <= quanti; ++n) {
        cifre_paese& c = r.paesi[static_cast<std::size_t>(n - 1)];
        c.numero = n;
        c.nome = nomi[static_cast<std::size_t>(n - 1)];
        letti[static_cast<std::size_t>(n - 1)].c = &c;
        letti[static_cast<std::size_t>(n - 1)].solo = &solo;
    }

    // Room for a call sign for each record the files can hold (up to a
    // few million), and in the table of the ways they are typed, for one
    // in four: it seldom grows while it is filled. Its nodes in a few
    // large blocks.
    std::pmr::monotonic_buffer_resource memoria;
    parziale p(&memoria);
    std::size_t record = 0;
    for (int n = 1; n <= quanti; ++n) {
        struct stat st;
        if (::stat(archive::nome_sul_disco(archive::nome_del_file(n)).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            record += static_cast<std::size_t>(st.st_size) / archive::lunghezza_riga;
    }
    p.da_contare.reserve(std::min(record, massimo_riservato));
    for (int n = 1; n <= quanti; ++n) {
        archive::lettore_token f(archive::nome_del_file(n));
        leggi_paese(f, letti[static_cast<std::size_t>(n - 1)], p);
    }

    for (const paese_in_lettura& l : letti) {
        if (l.errore && !r.errore) {
            r.errore = l.errore;
            r.paese_errore = l.c->numero;
        }
        r.scartati += l.c->scartati;
        if (l.c->scartati) ++r.paesi_scartati;
    }

    r.qso = p.qso;
    r.ok = p.ok;
    r.sn = p.sn;
    r.non_richieste = p.non_richieste;
    r.per_mese = p.per_mese;
    r.per_ora = p.per_ora;
    r.per_modo = p.per_modo;
    r.canali = p.canali;
    const auto primo = std::find_if(p.per_anno.begin(), p.per_anno.end(), [](std::int64_t x) { return x > 0; });
    if (primo != p.per_anno.end()) {
        r.primo_anno = anno_minimo + static_cast<int>(primo - p.per_anno.begin());
        r.per_anno.assign(primo, p.per_anno.end());
    }

    p.campi.reserve(p.da_contare.size() / 4);
    for (const chiave_fissa& c : p.da_contare) ++p.campi[c];
    std::vector<chiave_fissa>().swap(p.da_contare);
    // The stations, and the most worked ranked by views into their table;
    // only they become strings.
    conta_nominativi stazioni(&memoria);
    stazioni.reserve(p.campi.size());
    for (const auto& [campo, qso] : p.campi) {
        chiave_fissa chiave;
        chiave.n = static_cast<std::uint8_t>(archive::chiave_nominativo(campo.vista(), chiave.c));
        if (chiave.n > 0) stazioni[chiave] += qso; // no call sign: nobody to rank
    }
    r.nominativi_diversi = static_cast<std::int64_t>(stazioni.size());
    std::vector<std::pair<const chiave_fissa*, std::int64_t>> tutte;
    tutte.reserve(stazioni.size());
    for (const auto& [k, qso] : stazioni) tutte.emplace_back(&k, qso);
    const std::size_t n = std::min(quanti_nominativi, tutte.size());
    std::partial_sort(tutte.begin(), tutte.begin() + static_cast<std::ptrdiff_t>(n), tutte.end(),
                      [](const auto& a, const auto& b) {
                          return a.second != b.second ? a.second > b.second : a.first->vista() < b.first->vista();
                      });
    for (std::size_t k = 0; k < n; ++k) r.nominativi.push_back({std::string(tutte[k].first->vista()), tutte[k].second});

    // The countries' own figures: the totals and the chase year by year.
    for (const cifre_paese& c : r.paesi) {
        if (c.stato > 0) ++r.lavorati;
        if (c.stato == 2) ++r.confermati;
        if (c.qso == 0) continue;
        if (r.primo.anno == 0 || c.primo < r.primo) r.primo = c.primo;
        if (r.ultimo.anno == 0 || r.ultimo < c.ultimo) r.ultimo = c.ultimo;
    }
    if (!r.per_anno.empty()) {
        std::vector<int> nuovi_lavorati(r.per_anno.size()), nuovi_confermati(r.per_anno.size());
        for (const cifre_paese& c : r.paesi) {
            if (c.qso == 0) continue;
            ++nuovi_lavorati[static_cast<std::size_t>(c.primo.anno - r.primo_anno)];
            if (c.ok) ++nuovi_confermati[static_cast<std::size_t>(c.primo_ok.anno - r.primo_anno)];
        }
        int lavorati = 0, confermati = 0;
        for (std::size_t i = 0; i < r.per_anno.size(); ++i) {
            lavorati += nuovi_lavorati[i];
            confermati += nuovi_confermati[i];
            r.cumulati.push_back({r.primo_anno + static_cast<int>(i), lavorati, confermati});
        }
    }
    return r;
}

} // namespace report

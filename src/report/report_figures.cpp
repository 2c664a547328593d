#include "report/report_figures.hpp"

#include "archive/archive_names.hpp"
#include "archive/country_list.hpp"
#include "archive/qso_rules.hpp"
#include "archive/record_reading.hpp"
#include "archive/token_reader.hpp"
#include "settings/station_clock.hpp"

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

// The call sign fields are counted in parts by their hash, each in a
// table of its own, a few thousand fields at a time: a table of every
// field, looked up for each QSO between the reads of the files, would be
// found far in memory every time; a part's table stays in the cache for
// the time its fields are counted.
constexpr std::size_t parti = 128;
constexpr std::size_t in_attesa = 16384; // the fields a part holds before they are counted
// The most stations the tables make room for at once, in all.
constexpr std::size_t massimo_riservato = std::size_t{1} << 21;

// A call sign in a place of its own size, no allocation for a station:
// a record's field as stored, or the station's key made of it, zeros
// after it, so that two compare in one look of a fixed size.
struct chiave_fissa {
    char c[archive::nominativo.larghezza] = {};
    std::uint8_t n = 0;

    std::string_view vista() const { return {c, n}; }
    bool operator==(const chiave_fissa& a) const { return n == a.n && std::memcmp(c, a.c, sizeof c) == 0; }
};
// The station's key of a call sign field (n 0: no call sign).
chiave_fissa chiave_di(const chiave_fissa& campo) {
    chiave_fissa chiave;
    chiave.n = static_cast<std::uint8_t>(archive::chiave_nominativo(campo.vista(), chiave.c));
    std::fill(chiave.c + chiave.n, std::end(chiave.c), '\0');
    return chiave;
}
std::size_t hash_di(const chiave_fissa& k) { return std::hash<std::string_view>{}(k.vista()); }
struct hash_chiave {
    // Its high half: a table's place is the hash's remainder, found sooner
    // of a smaller number.
    std::size_t operator()(const chiave_fissa& k) const { return hash_di(k) >> 32; }
};
// A field's part: the hash's low bits, which the tables' places do not
// take.
std::size_t parte_di(const chiave_fissa& k) { return hash_di(k) % parti; }
using conta_nominativi = std::pmr::unordered_map<chiave_fissa, std::int64_t, hash_chiave>;

// Every record's call sign field is counted as it is stored; a station
// is mostly typed the same way again and again, so its key (what the
// duplicate check compares: upper case, no blanks) is made once per way
// it was typed, when the counts are added up.

// What the countries add up to.
struct parziale {
    explicit parziale(std::pmr::memory_resource* m) {
        campi.reserve(parti);
        for (std::size_t k = 0; k < parti; ++k) campi.emplace_back(m);
    }
    std::int64_t qso = 0, ok = 0, sn = 0, non_richieste = 0;
    std::vector<std::int64_t> per_anno; // from anno_minimo
    std::array<std::int64_t, 12> per_mese{};
    std::array<std::int64_t, 24> per_ora{};
    std::int64_t senza_utc = 0;
    std::array<std::int64_t, 6> per_modo{};
    conta_canali canali;
    std::vector<conta_nominativi> campi; // by call sign field as stored, a table a part
    std::array<std::vector<chiave_fissa>, parti> attesa; // each part's fields still to count
    std::vector<chiave_fissa> del_paese; // the country's QSOs', in the order of its file

    // A part's fields waiting, into its table.
    void conta(std::size_t parte) {
        for (const chiave_fissa& k : attesa[parte]) ++campi[parte][k];
        attesa[parte].clear();
    }
};

struct paese_in_lettura {
    cifre_paese* c = nullptr;
    const periodo* solo = nullptr;
    bool ora_locale = false;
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
        const chiave_fissa chiave = chiave_di(campo);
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
    p.del_paese.clear();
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
        if (!pl.ora_locale) ++p.per_ora[static_cast<std::size_t>(q.quando.ore)];
        else if (!archive::data_gregoriana(q.quando.giorno, q.quando.mese, q.quando.anno)) ++p.senza_utc;
        else {
            // The hour in UTC, as the export turns it.
            settings::momento utc;
            settings::da_locale_a_utc(q.quando, utc);
            ++p.per_ora[static_cast<std::size_t>(utc.ore)];
        }
        ++p.per_modo[static_cast<std::size_t>(q.cifra_modo)];
        p.canali.aggiungi(q.khz, q.cifra_modo);
        // The call sign field as stored, counted when every file is read:
        // the table then has the cache to itself.
        chiave_fissa& campo = p.del_paese.emplace_back();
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
    for (const chiave_fissa& k : p.del_paese) {
        const std::size_t parte = parte_di(k);
        p.attesa[parte].push_back(k);
        if (p.attesa[parte].size() == in_attesa) p.conta(parte);
    }
    if (c.stato == 1) da_inseguire(p.del_paese, c);
    p.qso += c.qso;
    p.ok += c.ok;
    if (f.errore() && f.errore() != ENOENT) pl.errore = f.errore();
}

} // namespace

cifre_report calcola_cifre(const std::vector<std::string>& nomi, const periodo& solo, bool ora_locale) {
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
        letti[static_cast<std::size_t>(n - 1)].ora_locale = ora_locale;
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
    for (std::size_t k = 0; k < parti; ++k) {
        p.campi[k].reserve(std::min(record, massimo_riservato) / 4 / parti);
        p.attesa[k].reserve(std::min(record / parti + record / parti / 8, in_attesa));
    }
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
    r.ore_da_locale = ora_locale;
    r.senza_utc = p.senza_utc;
    r.per_modo = p.per_modo;
    r.canali = p.canali;
    const auto primo = std::find_if(p.per_anno.begin(), p.per_anno.end(), [](std::int64_t x) { return x > 0; });
    if (primo != p.per_anno.end()) {
        r.primo_anno = anno_minimo + static_cast<int>(primo - p.per_anno.begin());
        r.per_anno.assign(primo, p.per_anno.end());
    }

    std::vector<chiave_fissa>().swap(p.del_paese);
    std::size_t campi = 0;
    for (std::size_t k = 0; k < parti; ++k) {
        p.conta(k);
        std::vector<chiave_fissa>().swap(p.attesa[k]);
        campi += p.campi[k].size();
    }
    // The stations. Most are typed as the form stores a call sign typed in
    // capitals with no blank: their key and the fillers. Such a field is
    // a station of its own, named by its beginning; the QSOs of every
    // other way of typing it are added to it, or, where nobody typed it
    // so, counted apart by key. No second table of every station, then,
    // and no look far in memory for each.
    struct stazione {
        const std::pair<const chiave_fissa, std::int64_t>* voce; // of campi, the field as its key and fillers
        std::size_t lunghezza;                                   // of the key
    };
    std::vector<stazione> proprie;
    proprie.reserve(campi);
    conta_nominativi altre(&memoria);
    for (conta_nominativi& parte : p.campi) {
        for (auto& voce : parte) {
            const chiave_fissa chiave = chiave_di(voce.first);
            if (chiave.n == 0) continue; // no call sign: nobody to rank
            chiave_fissa forma = chiave;
            std::fill(forma.c + chiave.n, std::end(forma.c), '_');
            forma.n = sizeof forma.c;
            if (forma == voce.first) {
                proprie.push_back({&voce, chiave.n});
                continue;
            }
            conta_nominativi& sua = p.campi[parte_di(forma)];
            if (const auto i = sua.find(forma); i != sua.end()) i->second += voce.second;
            else altre[chiave] += voce.second;
        }
    }
    r.nominativi_diversi = static_cast<std::int64_t>(proprie.size() + altre.size());
    // The most worked ranked by views into the tables; only they become
    // strings.
    std::vector<std::pair<std::string_view, std::int64_t>> tutte;
    tutte.reserve(proprie.size() + altre.size());
    for (const stazione& s : proprie) tutte.emplace_back(s.voce->first.vista().substr(0, s.lunghezza), s.voce->second);
    for (const auto& [k, qso] : altre) tutte.emplace_back(k.vista(), qso);
    const std::size_t n = std::min(quanti_nominativi, tutte.size());
    std::partial_sort(tutte.begin(), tutte.begin() + static_cast<std::ptrdiff_t>(n), tutte.end(),
                      [](const auto& a, const auto& b) {
                          return a.second != b.second ? a.second > b.second : a.first < b.first;
                      });
    for (std::size_t k = 0; k < n; ++k) r.nominativi.push_back({std::string(tutte[k].first), tutte[k].second});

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

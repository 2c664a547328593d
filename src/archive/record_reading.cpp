#include "archive/record_reading.hpp"

#include "archive/qso_record.hpp"
#include "archive/qso_rules.hpp"
#include "archive/stored_text.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace archive {
namespace {

// A field of a whole record (every field lies within its length).
std::string_view pezzo(std::string_view record, archive::campo c) {
    return {record.data() + c.inizio, static_cast<std::size_t>(c.larghezza)};
}

// The value of a digit, and `buone` false when it is none: no branch on
// what it is.
int cifra(char c, bool& buone) {
    const auto d = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
    buone &= d < 10;
    return static_cast<int>(d);
}
int due_cifre(const char* p, bool& buone) { return cifra(p[0], buone) * 10 + cifra(p[1], buone); }

// The stored mode codes and their digits by the codes' first character:
// one look, where a search of the codes would end at a different one in
// almost every record.
struct codice_e_cifra {
    std::string_view codice;
    int cifra = -1;
};
const std::array<codice_e_cifra, 256> codici_dei_modi = [] {
    std::array<codice_e_cifra, 256> t{};
    for (int cifra = 0; !archive::codice_modo(cifra).empty(); ++cifra)
        t[static_cast<unsigned char>(archive::codice_modo(cifra)[0])] = {archive::codice_modo(cifra), cifra};
    return t;
}();

// "00" to "99", so that two digits are one copy.
constexpr std::array<char, 200> coppie_di_cifre = [] {
    std::array<char, 200> t{};
    for (int n = 0; n < 100; ++n) {
        t[static_cast<std::size_t>(2 * n)] = static_cast<char>('0' + n / 10);
        t[static_cast<std::size_t>(2 * n + 1)] = static_cast<char>('0' + n % 10);
    }
    return t;
}();

// n from 0 to 99.
void due_cifre_di(char* p, int n) { std::memcpy(p, coppie_di_cifre.data() + 2 * n, 2); }

} // namespace

bool controlla_record(std::string_view r, qso_letto& q) {
    if (r.size() != archive::lunghezza_record) return false;
    // "dd/mm/yyyy", "hh:mm" and the five digits of the kHz, each looked
    // at once, the verdict at the end.
    const char* d = r.data() + archive::data.inizio;
    const char* o = r.data() + archive::ora.inizio;
    bool buono = (d[2] == '/') & (d[5] == '/') & (o[2] == ':');
    const char* f = r.data() + archive::frequenza.inizio;
    const int giorno = due_cifre(d, buono), mese = due_cifre(d + 3, buono);
    const int anno = due_cifre(d + 6, buono) * 100 + due_cifre(d + 8, buono);
    const int ore = due_cifre(o, buono), minuti = due_cifre(o + 3, buono);
    const int khz = due_cifre(f, buono) * 1000 + due_cifre(f + 2, buono) * 10 + cifra(f[4], buono);
    if (!buono || !archive::data_valida(giorno, mese, anno) || !archive::ora_valida(ore, minuti) ||
        !archive::frequenza_valida(static_cast<unsigned long>(khz)))
        return false;
    q.modo = pezzo(r, archive::modo);
    const codice_e_cifra& m = codici_dei_modi[static_cast<unsigned char>(q.modo[0])];
    // q.modo is of the field's width: a compare of that many bytes.
    constexpr auto larghezza_modo = static_cast<std::size_t>(archive::modo.larghezza);
    if (m.codice.size() != larghezza_modo || std::memcmp(q.modo.data(), m.codice.data(), larghezza_modo) != 0)
        return false;
    q.cifra_modo = m.cifra;
    q.data_adif_giorno = {d, 2};
    q.data_adif_mese = {d + 3, 2};
    q.data_adif_anno = {d + 6, 4};
    q.ore = {o, 2};
    q.minuti = {o + 3, 2};
    q.khz = pezzo(r, archive::frequenza);
    q.qsl = pezzo(r, archive::qsl);
    q.secondi = q.data_locale = q.ora_locale = {};
    q.record = r;
    q.ora_ripetuta = false;
    q.quando = {anno, mese, giorno, ore, minuti, 0};
    return true;
}

bool leggi_record(std::string_view r, qso_letto& q) {
    if (!controlla_record(r, q)) return false;
    q.nominativo = senza_riempitivi(pezzo(r, archive::nominativo));
    q.nome = senza_riempitivi(pezzo(r, archive::nome));
    q.qth = senza_riempitivi(pezzo(r, archive::qth));
    return true;
}

bool in_utc(qso_letto& q) {
    settings::momento& m = q.quando;
    if (!data_gregoriana(m.giorno, m.mese, m.anno)) return false;
    // Most days have one offset all day, and most times moved by it stay
    // on their day: the stored date stands, and only the time's digits
    // are made.
    // A file's QSOs mostly follow one another by date: its year's days
    // are asked once.
    static int anno = 0;
    static const std::array<int, 366>* giorni = nullptr;
    if (m.anno != anno) {
        giorni = settings::scarti_dei_giorni_locali(m.anno);
        anno = m.anno;
    }
    const int o = giorni ? (*giorni)[static_cast<std::size_t>(settings::giorno_dell_anno(m))]
                         : settings::nessun_scarto_unico;
    if (o != settings::nessun_scarto_unico) {
        if (const int r = m.ore * 3600 + m.minuti * 60 + m.secondi - o; r >= 0 && r < 86400) {
            m.ore = r / 3600;
            m.minuti = r / 60 % 60;
            m.secondi = r % 60;
            char* c = q.utc_ + 8;
            due_cifre_di(c, m.ore);
            due_cifre_di(c + 2, m.minuti);
            due_cifre_di(c + 4, m.secondi);
            q.ore = {c, 2};
            q.minuti = {c + 2, 2};
            q.secondi = m.secondi ? std::string_view(c + 4, 2) : std::string_view{};
            q.ora_ripetuta = false;
            return true;
        }
    }
    const settings::momento& locale = q.quando;
    settings::momento u, seconda;
    const bool esiste = settings::da_locale_a_utc(locale, u, &seconda);
    q.ora_ripetuta = !(seconda == u);
    char* c = q.utc_;
    // Mostly the same day: its digits as stored. A UTC past 9999 has no
    // date of four digits: perche_senza_data() keeps it out.
    if (u.anno == locale.anno && u.mese == locale.mese && u.giorno == locale.giorno) {
        // The stored pieces (controlla_record) are of 4, 2 and 2 digits:
        // copies of known sizes.
        std::memcpy(c, q.data_adif_anno.data(), 4);
        std::memcpy(c + 4, q.data_adif_mese.data(), 2);
        std::memcpy(c + 6, q.data_adif_giorno.data(), 2);
        due_cifre_di(c + 8, u.ore);
        due_cifre_di(c + 10, u.minuti);
        due_cifre_di(c + 12, u.secondi);
    } else {
        settings::in_cifre(u, q.utc_);
    }
    // The stored date and time go with a UTC that does not read back as
    // them (the clocks jumped over them) or stands for either of two (the
    // clocks gave them twice): the import takes them back as they were.
    if (!esiste || q.ora_ripetuta) {
        const std::string_view pezzi[] = {q.data_adif_anno, q.data_adif_mese, q.data_adif_giorno, q.ore, q.minuti};
        char* l = q.locale_;
        for (const std::string_view p : pezzi) l = std::copy(p.begin(), p.end(), l);
        q.data_locale = {q.locale_, 8};
        q.ora_locale = {q.locale_ + 8, 4};
    }
    q.data_adif_anno = {c, 4};
    q.data_adif_mese = {c + 4, 2};
    q.data_adif_giorno = {c + 6, 2};
    q.ore = {c + 8, 2};
    q.minuti = {c + 10, 2};
    q.secondi = u.secondi ? std::string_view(c + 12, 2) : std::string_view{};
    q.quando = u;
    return true;
}

} // namespace archive

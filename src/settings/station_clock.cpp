#include "settings/station_clock.hpp"

#include "base/file_descriptor.hpp"
#include "base/interrupted_call.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace settings {
namespace {

using secondi = std::int64_t;

// The system's zone, where the C library finds it without TZ.
constexpr const char* fuso_del_sistema = "/etc/localtime";
constexpr secondi giorno = 86400;

secondi da_calendario(const momento& m) {
    using namespace std::chrono;
    const sys_days d = year_month_day{year{m.anno}, month{static_cast<unsigned>(m.mese)},
                                      day{static_cast<unsigned>(m.giorno)}};
    return secondi{d.time_since_epoch().count()} * giorno + m.ore * 3600 + m.minuti * 60 + m.secondi;
}

secondi giorno_di(secondi t) { return t >= 0 ? t / giorno : (t + 1) / giorno - 1; }

momento a_calendario(secondi t) {
    using namespace std::chrono;
    const secondi d = giorno_di(t), s = t - d * giorno;
    const year_month_day g{sys_days{days{d}}};
    return {static_cast<int>(g.year()), static_cast<int>(static_cast<unsigned>(g.month())),
            static_cast<int>(static_cast<unsigned>(g.day())), static_cast<int>(s / 3600),
            static_cast<int>(s / 60 % 60), static_cast<int>(s % 60)};
}

int anno_di(secondi t) {
    using namespace std::chrono;
    return static_cast<int>(year_month_day{sys_days{days{giorno_di(t)}}}.year());
}

// Seconds east of UTC at `t`, from the C library.
int scarto_della_libreria(secondi t) {
    const auto tt = static_cast<std::time_t>(t);
    std::tm l{};
    if (!localtime_r(&tt, &l)) return 0;
    return static_cast<int>(l.tm_gmtoff);
}

// A year of UTC: the offset at its start and every change in it, each
// found to the second. The rules are probed at the end of every day: no
// zone changes its offset twice in a day. Then, by day of the year, the
// one offset that turns every time of that local day into UTC, and the one
// that turns every time of that UTC day into local time, where no change
// lies near (nessuno where one does).
constexpr int nessuno = nessun_scarto_unico;
struct anno_del_fuso {
    bool pronto = false, giorni_pronti = false;
    int iniziale = 0;
    std::vector<std::pair<secondi, int>> cambi; // from when, the new offset
    secondi primo_giorno = 0; // 1 January, in days
    std::array<int, 366> per_locale{}, per_utc{};
};

constexpr int primo_anno = 1900, anni_noti = 300;
std::array<anno_del_fuso, anni_noti> anni;

anno_del_fuso* anno_noto(int anno) {
    return anno < primo_anno || anno >= primo_anno + anni_noti ? nullptr
                                                               : &anni[static_cast<std::size_t>(anno - primo_anno)];
}

void fai_cambi(anno_del_fuso& a, int anno) {
    if (a.pronto) return;
    const secondi inizio = da_calendario({anno, 1, 1}), fine = da_calendario({anno + 1, 1, 1});
    a.iniziale = scarto_della_libreria(inizio);
    int prima = a.iniziale;
    secondi noto = inizio; // the last second probed, at offset `prima`
    for (secondi d = inizio; d < fine; d += giorno) {
        const secondi ultimo = std::min(d + giorno, fine) - 1;
        const int dopo = scarto_della_libreria(ultimo);
        if (dopo != prima) {
            secondi basso = noto, alto = ultimo;
            while (alto - basso > 1) {
                const secondi mezzo = basso + (alto - basso) / 2;
                (scarto_della_libreria(mezzo) == prima ? basso : alto) = mezzo;
            }
            a.cambi.emplace_back(alto, dopo);
            prima = dopo;
        }
        noto = ultimo;
    }
    a.pronto = true;
}

int scarto(secondi t) {
    const int anno = anno_di(t);
    anno_del_fuso* a = anno_noto(anno);
    if (!a) return scarto_della_libreria(t);
    fai_cambi(*a, anno);
    int o = a->iniziale;
    for (const auto& [da, nuovo] : a->cambi) {
        if (t < da) break;
        o = nuovo;
    }
    return o;
}

// The one offset from `a` to `b` (days apart), or nessuno: no change in
// the tables of their years in between (made already).
int unico_scarto(secondi a, secondi b) {
    const int o = scarto(a);
    for (int anno = anno_di(a), ultimo = anno_di(b); anno <= ultimo; ++anno) {
        const anno_del_fuso* t = anno_noto(anno);
        if (!t) return nessuno;
        for (const auto& cambio : t->cambi)
            if (cambio.first > a && cambio.first <= b) return nessuno;
    }
    return o;
}

// The year's days: a local time turns into UTC within 15 hours of it.
void fai_giorni(anno_del_fuso& a, int anno) {
    if (a.giorni_pronti) return;
    for (int y = anno - 1; y <= anno + 1; ++y)
        if (anno_del_fuso* t = anno_noto(y)) fai_cambi(*t, y);
    const secondi inizio = da_calendario({anno, 1, 1}), fine = da_calendario({anno + 1, 1, 1});
    a.primo_giorno = giorno_di(inizio);
    for (std::size_t k = 0; inizio + static_cast<secondi>(k) * giorno < fine; ++k) {
        const secondi d = inizio + static_cast<secondi>(k) * giorno;
        a.per_locale[k] = unico_scarto(d - 15 * 3600, d + giorno + 15 * 3600);
        a.per_utc[k] = unico_scarto(d, d + giorno);
    }
    a.giorni_pronti = true;
}

int giorni_del_mese(int mese, int anno) {
    using namespace std::chrono;
    return static_cast<int>(static_cast<unsigned>((year{anno} / month{static_cast<unsigned>(mese)} / last).day()));
}

// The tables of `m`'s day, and its place in them (`k`); nullptr for a
// day of no table.
anno_del_fuso* tabelle_del_giorno(const momento& m, std::size_t& k) {
    anno_del_fuso* a = anno_noto(m.anno);
    if (!a) return nullptr;
    fai_giorni(*a, m.anno);
    if (m.mese < 1 || m.mese > 12 || m.giorno < 1 || m.giorno > 31) return nullptr;
    k = static_cast<std::size_t>(giorno_dell_anno(m));
    return a;
}

// The offset that turns every time of `m`'s day (local for per_locale,
// UTC for per_utc), or nessuno.
int scarto_del_giorno(const momento& m, std::array<int, 366> anno_del_fuso::*tabella) {
    // A file's QSOs mostly follow one another in date order: the last
    // day asked of each table is kept (the tables never change once made).
    struct giorno_chiesto {
        int anno = 0, mese = 0, giorno = 0, scarto = 0;
    };
    static giorno_chiesto per_locale, per_utc;
    giorno_chiesto& ultimo = tabella == &anno_del_fuso::per_locale ? per_locale : per_utc;
    if (ultimo.anno == m.anno && ultimo.mese == m.mese && ultimo.giorno == m.giorno) return ultimo.scarto;
    std::size_t k = 0;
    const anno_del_fuso* a = tabelle_del_giorno(m, k);
    if (!a) return nessuno;
    ultimo = {m.anno, m.mese, m.giorno, (a->*tabella)[k]};
    return ultimo.scarto;
}

// `m` moved by `scarto` seconds (less than a day).
momento spostato(const momento& m, int scarto) {
    momento fuori = m;
    int r = m.ore * 3600 + m.minuti * 60 + m.secondi + scarto;
    if (r < 0) {
        r += static_cast<int>(giorno);
        if (--fuori.giorno == 0 && --fuori.mese == 0) {
            fuori.mese = 12;
            --fuori.anno;
        }
        if (fuori.giorno == 0) fuori.giorno = giorni_del_mese(fuori.mese, fuori.anno);
    } else if (r >= giorno) {
        r -= static_cast<int>(giorno);
        if (++fuori.giorno > giorni_del_mese(fuori.mese, fuori.anno)) {
            fuori.giorno = 1;
            if (++fuori.mese == 13) {
                fuori.mese = 1;
                ++fuori.anno;
            }
        }
    }
    fuori.ore = r / 3600;
    fuori.minuti = r / 60 % 60;
    fuori.secondi = r % 60;
    return fuori;
}

// Printable ASCII that the ADI header text and an XML comment can hold.
std::string pulito(std::string_view nome) {
    std::string s;
    for (const char c : nome) {
        const bool buono = c > ' ' && c < 127 && c != '<' && c != '>' && c != '&' && !(c == '-' && s.ends_with('-'));
        s += buono ? c : '?';
    }
    return s;
}

// A zone file: a regular file that starts as every compiled zone does. Not
// a FIFO or a device, which would hold the reading up.
bool file_di_fuso(const std::string& percorso) {
    const base::descrittore fd(base::ritenta([&] { return ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
    if (!fd.aperto()) return false;
    struct stat st;
    char inizio[4];
    ssize_t n = -1;
    if (::fstat(fd.fd(), &st) == 0 && S_ISREG(st.st_mode)) n = base::ritenta([&] { return ::read(fd.fd(), inizio, sizeof inizio); });
    return n == static_cast<ssize_t>(sizeof inizio) && std::string_view(inizio, sizeof inizio) == "TZif";
}

// The pieces of a POSIX rule, each read from the front of `s`; false
// when it is not there as it should be.
struct lettura_regola {
    std::string_view s;

    static bool lettera(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static bool di_cifra(char c) { return c >= '0' && c <= '9'; }
    bool cifra() const { return !s.empty() && di_cifra(s[0]); }
    bool segno(char c) {
        if (s.empty() || s[0] != c) return false;
        s.remove_prefix(1);
        return true;
    }
    // From `minimo` to `massimo` digits, within `limite`.
    bool numero(std::size_t minimo, std::size_t massimo, int limite, int& n) {
        std::size_t k = 0;
        n = 0;
        while (k < massimo && k < s.size() && di_cifra(s[k])) n = n * 10 + (s[k++] - '0');
        if (k < minimo || n > limite) return false;
        s.remove_prefix(k);
        return true;
    }
    // A zone's abbreviation: three letters or more, or <...> of three or
    // more letters, digits, '+' and '-'.
    bool nome() {
        std::size_t k = 0;
        if (segno('<')) {
            while (k < s.size() && (lettera(s[k]) || di_cifra(s[k]) || s[k] == '+' || s[k] == '-')) ++k;
            if (k < 3 || k >= s.size() || s[k] != '>') return false;
            s.remove_prefix(k + 1);
            return true;
        }
        while (k < s.size() && lettera(s[k])) ++k;
        if (k < 3) return false;
        s.remove_prefix(k);
        return true;
    }
    // [+-]hh[:mm[:ss]], the hours up to `ore`.
    bool durata(int ore) {
        if (!segno('+')) segno('-');
        int n;
        if (!numero(1, ore > 99 ? 3 : 2, ore, n)) return false;
        for (int i = 0; i < 2 && segno(':'); ++i)
            if (!numero(2, 2, 59, n)) return false;
        return true;
    }
    // Jn, n or Mm.w.d, then /time.
    bool giorno() {
        int n;
        bool fatto;
        if (segno('J')) fatto = numero(1, 3, 365, n) && n >= 1;
        else if (segno('M'))
            fatto = numero(1, 2, 12, n) && n >= 1 && segno('.') && numero(1, 1, 5, n) && n >= 1 && segno('.') &&
                    numero(1, 1, 6, n);
        else fatto = cifra() && numero(1, 3, 365, n);
        // An hour of the day may run past it, a week's worth.
        return fatto && (!segno('/') || durata(167));
    }
};

// A path into the zone files by its zone's name.
std::string_view dopo_zoneinfo(std::string_view p) {
    const std::size_t z = p.find("zoneinfo/");
    return z == std::string_view::npos ? p : p.substr(z + 9);
}

} // namespace

bool da_locale_a_utc(const momento& locale, momento& utc, momento* seconda) {
    // Most days: one offset all day, from the year's table.
    if (const int o = scarto_del_giorno(locale, &anno_del_fuso::per_locale); o != nessuno) {
        utc = spostato(locale, -o);
        if (seconda) *seconda = utc;
        return true;
    }
    // The offsets before and after any change near that time: the UTC is
    // the time less one of them, whichever holds there (both, when the
    // clocks went back over it).
    const secondi l = da_calendario(locale);
    const int prima = scarto(l - giorno), dopo = scarto(l + giorno);
    const bool vale_prima = scarto(l - prima) == prima, vale_dopo = scarto(l - dopo) == dopo;
    utc = a_calendario(vale_prima || !vale_dopo ? l - prima : l - dopo);
    if (seconda) *seconda = vale_prima && vale_dopo && prima != dopo ? a_calendario(l - dopo) : utc;
    return vale_prima || vale_dopo;
}

const std::array<int, 366>* scarti_dei_giorni_locali(int anno) {
    anno_del_fuso* a = anno_noto(anno);
    if (!a) return nullptr;
    fai_giorni(*a, anno);
    return &a->per_locale;
}

momento da_utc_a_locale(const momento& utc) {
    if (const int o = scarto_del_giorno(utc, &anno_del_fuso::per_utc); o != nessuno) return spostato(utc, o);
    const secondi t = da_calendario(utc);
    return a_calendario(t + scarto(t));
}

momento da_utc_a_locale(const momento& utc, bool& ripetuta, bool& seconda) {
    ripetuta = seconda = false;
    // A UTC day of one offset into a local day of one offset: each of its
    // times is given once. The day's tables are read at once (a file's
    // days seldom follow one another as the archive's do), those of the
    // local day when it is another.
    std::size_t k = 0;
    if (const anno_del_fuso* a = tabelle_del_giorno(utc, k); a && a->per_utc[k] != nessuno) {
        const momento l = spostato(utc, a->per_utc[k]);
        if (l.giorno == utc.giorno ? a->per_locale[k] != nessuno
                                   : scarto_del_giorno(l, &anno_del_fuso::per_locale) != nessuno)
            return l;
    }
    const momento l = da_utc_a_locale(utc);
    momento prima, dopo;
    da_locale_a_utc(l, prima, &dopo);
    ripetuta = !(dopo == prima);
    seconda = ripetuta && dopo == utc;
    return l;
}

void in_cifre(const momento& m, cifre_momento& fuori) {
    const auto due = [&](int i, int n) {
        n %= 100;
        fuori[i] = static_cast<char>('0' + n / 10);
        fuori[i + 1] = static_cast<char>('0' + n % 10);
    };
    due(0, m.anno / 100);
    due(2, m.anno);
    due(4, m.mese);
    due(6, m.giorno);
    due(8, m.ore);
    due(10, m.minuti);
    due(12, m.secondi);
}

std::string nome_del_fuso() {
    if (const char* tz = std::getenv("TZ")) {
        const std::string_view n = tz[0] == ':' ? tz + 1 : tz;
        // An empty TZ is UTC to the C library.
        return n.empty() ? "UTC" : pulito(dopo_zoneinfo(n));
    }
    // No zone file: the C library takes UTC, whatever else says otherwise.
    struct stat st;
    if (::lstat(fuso_del_sistema, &st) != 0 && errno == ENOENT) return "UTC";
    char b[1024];
    const ssize_t k = readlink(fuso_del_sistema, b, sizeof b - 1);
    if (k > 0) return pulito(dopo_zoneinfo(std::string_view(b, static_cast<std::size_t>(k))));
    std::ifstream f("/etc/timezone");
    std::string n;
    if (f >> n) return pulito(n);
    return fuso_del_sistema;
}

bool regola_posix(std::string_view tz) {
    // std offset [dst [offset] [,start[/time],end[/time]]]
    lettura_regola r{tz};
    if (!r.nome() || !r.durata(24)) return false;
    if (r.s.empty()) return true;
    if (!r.nome()) return false;
    if (!r.s.empty() && r.s[0] != ',' && !r.durata(24)) return false;
    if (r.s.empty()) return true;
    return r.segno(',') && r.giorno() && r.segno(',') && r.giorno() && r.s.empty();
}

std::string fuso_sconosciuto(const char* tz) {
    if (!tz) {
        // The system's zone file, or UTC where there is none.
        struct stat st;
        if (::lstat(fuso_del_sistema, &st) != 0 && errno == ENOENT) return {};
        if (file_di_fuso(fuso_del_sistema)) return {};
        return std::string("il fuso orario del sistema (") + fuso_del_sistema + ") non è un file di fuso leggibile";
    }
    std::string_view n = tz;
    if (n.starts_with(':')) n.remove_prefix(1);
    // An empty TZ is UTC to the C library.
    if (n.empty()) return {};
    // As the C library looks: a zone file first, then a rule.
    const char* cartella = std::getenv("TZDIR");
    const std::string dove = cartella && *cartella ? cartella : "/usr/share/zoneinfo";
    const std::string file = n[0] == '/' ? std::string(n) : dove + "/" + std::string(n);
    if (file_di_fuso(file) || regola_posix(n)) return {};
    return "TZ=" + pulito(tz) + ": il fuso orario non è noto al sistema (" +
           (n[0] == '/' ? "non è un file di fuso" : "non c'è in " + pulito(dove)) +
           " e non è una regola POSIX come CET-1CEST,M3.5.0,M10.5.0/3)";
}

} // namespace settings

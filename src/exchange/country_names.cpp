#include "exchange/country_names.hpp"

#include "archive/stored_text.hpp"
#include "base/file_descriptor.hpp"
#include "base/interrupted_call.hpp"
#include "base/whole_file.hpp"
#include "command/command_support.hpp"
#include "platform/ascii.hpp"
#include "exchange/exchange_text.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exchange {
using archive::nome_leggibile;
namespace {

// The bounds of the two files: the table is about 20 KB, a map a few
// lines. A line longer than these is no line of theirs.
constexpr std::size_t massimo_tabella = std::size_t{1} << 20, riga_tabella = 4096;
constexpr std::size_t massimo_mappa = std::size_t{1} << 20, riga_mappa = 1024;
constexpr std::size_t righe_al_massimo = 10000, voci_per_riga = 200;
// The entity codes of ADIF are below 1000; room to grow.
constexpr int entita_massima = 9999;
// The names and numbers kept for the report, and those it shows.
constexpr std::size_t non_collocati_al_massimo = 1000, non_collocati_mostrati = 50;
// What of a name the report shows, in bytes of code page 437.
constexpr std::size_t nome_mostrato = 60;

std::string_view senza_spazi(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A small text file whole, at most `massimo` bytes: empty, or why not.
std::string leggi_limitato(const std::string& percorso, std::size_t massimo, std::string& testo) {
    testo.clear();
    const base::descrittore fd(base::ritenta([&] { return ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC); }));
    if (!fd.aperto()) return errno == ENOENT ? std::string("file non trovato") : command::causa(errno);
    struct stat st {};
    if (::fstat(fd.fd(), &st) != 0) return command::causa(errno);
    if (S_ISDIR(st.st_mode)) return command::causa(EISDIR);
    const int e = base::leggi_intero(fd.fd(), massimo, testo);
    if (e == EFBIG) return "più lungo di " + std::to_string(massimo) + " byte";
    return e ? command::causa(e) : std::string();
}

// Each line of `testo` (its number from 1, without its line end) to `f`,
// which returns empty or why the line is wrong; a line longer than
// `massimo` or holding a control character is wrong as it stands. The
// first wrong line's message, "NOME, riga N: ...", or empty.
template <typename F> std::string ogni_riga(std::string_view testo, const std::string& nome, std::size_t massimo, F f) {
    long numero = 0;
    for (std::size_t da = 0; da < testo.size();) {
        std::size_t fine = testo.find('\n', da);
        if (fine == std::string_view::npos) fine = testo.size();
        std::string_view riga = testo.substr(da, fine - da);
        da = fine + 1;
        ++numero;
        if (riga.ends_with('\r')) riga.remove_suffix(1);
        std::string perche;
        if (riga.size() > massimo) perche = "più lunga di " + std::to_string(massimo) + " byte";
        else if (std::any_of(riga.begin(), riga.end(), [](char c) {
                     const auto b = static_cast<unsigned char>(c);
                     return (b < ' ' && b != '\t') || b == 127;
                 }))
            perche = "un carattere di controllo";
        else if (const std::string_view t = senza_spazi(riga); !t.empty() && t[0] != '#') perche = f(t, numero);
        if (!perche.empty()) return nome + ", riga " + std::to_string(numero) + ": " + perche;
    }
    return {};
}

// Text of a file as the operator reads it in a message: UTF-8, cut.
std::string mostra(std::string_view esterno) {
    std::string cp437;
    da_esterno(esterno, cp437);
    if (cp437.size() > nome_mostrato) cp437.resize(nome_mostrato);
    return nome_leggibile(cp437);
}

// The pieces of `s` between the `sep`s, without blanks around them.
std::vector<std::string_view> pezzi(std::string_view s, char sep) {
    std::vector<std::string_view> v;
    for (std::size_t da = 0;;) {
        const std::size_t k = s.find(sep, da);
        v.push_back(senza_spazi(s.substr(da, k == std::string_view::npos ? std::string_view::npos : k - da)));
        if (k == std::string_view::npos) return v;
        da = k + 1;
    }
}

} // namespace

std::string chiave_nome(std::string_view esterno) {
    std::string cp437;
    da_esterno(esterno, cp437);
    return chiave_paese_cp437(cp437);
}

std::string leggi_tabella(const std::string& percorso, tabella_dei_nomi& t) {
    std::string testo;
    if (std::string perche = leggi_limitato(percorso, massimo_tabella, testo); !perche.empty())
        return percorso + ": " + perche;
    return leggi_tabella_da(testo, percorso, t);
}

std::string leggi_tabella_da(std::string_view testo, const std::string& nome, tabella_dei_nomi& t) {
    t.righe.clear();
    std::map<int, long> numeri, entita; // the line of each
    std::map<std::string, long> nomi;
    std::string perche = ogni_riga(testo, nome, riga_tabella, [&](std::string_view riga, long n) -> std::string {
        if (!testo_utf8(riga)) return "non è UTF-8";
        if (t.righe.size() == righe_al_massimo) return "più di " + std::to_string(righe_al_massimo) + " paesi";
        const auto campi = pezzi(riga, '|');
        if (campi.size() != 4)
            return std::to_string(campi.size()) + " campi, non 4 (numero | nome nella lista | entità | altri nomi)";
        riga_dei_nomi r;
        r.riga = n;
        if (!(r.numero = command::numero_paese(campi[0], entita_massima)))
            return "\"" + std::string(campi[0]) + "\" non è il numero di un paese";
        if (const auto [i, nuovo] = numeri.emplace(r.numero, n); !nuovo)
            return "il paese " + std::to_string(r.numero) + " è già alla riga " + std::to_string(i->second);
        da_esterno(campi[1], r.nome);
        if (chiave_paese_cp437(r.nome).empty()) return "manca il nome nella lista";
        if (campi[2] != "-") {
            const auto codici = pezzi(campi[2], ',');
            if (codici.size() > voci_per_riga) return "più di " + std::to_string(voci_per_riga) + " entità";
            for (const std::string_view c : codici) {
                const int e = command::numero_paese(c, entita_massima);
                if (!e) return "\"" + std::string(c) + "\" non è un'entità DXCC (da 1 a 9999, o - per nessuna)";
                if (const auto [i, nuovo] = entita.emplace(e, n); !nuovo)
                    return "l'entità " + std::to_string(e) + " è già alla riga " + std::to_string(i->second);
                r.entita.push_back(e);
            }
        }
        std::vector<std::string_view> altri;
        if (!campi[3].empty()) altri = pezzi(campi[3], ';');
        if (altri.size() > voci_per_riga) return "più di " + std::to_string(voci_per_riga) + " nomi";
        // Its own name in the list is one of its names too: no two rows
        // may share one, or a name would lead to two countries.
        altri.insert(altri.begin(), campi[1]);
        for (std::size_t j = 0; j < altri.size(); ++j) {
            const std::string_view a = altri[j];
            if (a.empty()) return "un nome vuoto fra due \";\"";
            std::string k = chiave_nome(a);
            if (k.empty()) return "\"" + std::string(a) + "\" non ha né lettere né cifre";
            if (const auto [i, nuovo] = nomi.emplace(k, n); !nuovo) {
                if (i->second != n) return "\"" + std::string(a) + "\" è già alla riga " + std::to_string(i->second);
                continue;
            }
            if (j > 0) r.chiavi.push_back(std::move(k));
        }
        t.righe.push_back(std::move(r));
        return {};
    });
    if (perche.empty() && t.righe.empty()) perche = nome + ": nessun paese";
    if (!perche.empty()) t.righe.clear();
    return perche;
}

std::string leggi_mappa(const std::string& percorso, const std::string& nome, int paesi, mappa_dei_paesi& m) {
    std::string testo;
    if (std::string perche = leggi_limitato(percorso, massimo_mappa, testo); !perche.empty())
        return nome + ": " + perche;
    return leggi_mappa_da(testo, nome, paesi, m);
}

std::string leggi_mappa_da(std::string_view testo, const std::string& nome, int paesi, mappa_dei_paesi& m) {
    m = {};
    std::map<std::string, std::pair<int, long>> visti; // the key's country and line
    std::string perche = ogni_riga(testo, nome, riga_mappa, [&](std::string_view riga, long n) -> std::string {
        if (m.nomi.size() + m.entita.size() == righe_al_massimo)
            return "più di " + std::to_string(righe_al_massimo) + " righe";
        const std::size_t uguale = riga.rfind('=');
        if (uguale == std::string_view::npos) return "manca \"=\" (nome o numero = numero del paese)";
        const std::string_view chi = senza_spazi(riga.substr(0, uguale)), dove = senza_spazi(riga.substr(uguale + 1));
        if (chi.empty()) return "manca il nome o il numero prima di \"=\"";
        const int paese = command::numero_paese(dove, paesi);
        if (!paese)
            return "\"" + mostra(dove) + "\" non è il numero di un paese della lista (da 1 a " + std::to_string(paesi) +
                   ")";
        std::string chiave;
        int e = 0;
        if (platform::solo_cifre(chi)) {
            if (!(e = command::numero_paese(chi, entita_massima))) return "\"" + std::string(chi) + "\" non è un'entità DXCC";
            chiave = "#" + std::to_string(e);
        } else if ((chiave = chiave_nome(chi)).empty()) {
            return "\"" + mostra(chi) + "\" non ha né lettere né cifre";
        }
        if (const auto [i, nuovo] = visti.emplace(chiave, std::pair{paese, n}); !nuovo) {
            if (i->second.first != paese)
                return "\"" + mostra(chi) + "\" è già alla riga " + std::to_string(i->second.second) +
                       ", con un altro paese";
            return {};
        }
        if (e) m.entita.emplace_back(e, paese);
        else m.nomi.emplace_back(std::move(chiave), paese);
        return {};
    });
    if (!perche.empty()) m = {};
    return perche;
}

indice_paesi::indice_paesi(std::vector<std::string> chiavi, const tabella_dei_nomi* tabella_,
                           const mappa_dei_paesi* mappa_)
    : chiavi_(std::move(chiavi)) {
    // The first of a name twice in the list takes it; QUIVO's own number
    // tells the two apart.
    for (std::size_t i = 0; i < chiavi_.size(); ++i)
        if (!chiavi_[i].empty()) nomi_.emplace(chiavi_[i], meta{static_cast<int>(i + 1), lista});
    if (mappa_) {
        for (const auto& [k, p] : mappa_->nomi) nomi_.emplace(k, meta{p, mappa});
        for (const auto& [e, p] : mappa_->entita) entita_.emplace(e, meta{p, mappa});
    }
    if (!tabella_) return;
    for (const riga_dei_nomi& r : tabella_->righe) {
        // Its country: at its number while the list keeps its name there,
        // else wherever the list has that name.
        const std::string k = chiave_paese_cp437(r.nome);
        meta m{0, tabella};
        if (r.numero <= paesi() && chiave_di(r.numero) == k) m.paese = r.numero;
        else if (const auto i = nomi_.find(k); i != nomi_.end() && i->second.da == lista) m.paese = i->second.paese;
        if (!m.paese) {
            m.assente = static_cast<int>(assenti_.size());
            assenti_.push_back(nome_leggibile(r.nome));
        }
        nomi_.emplace(k, m);
        for (const std::string& c : r.chiavi) nomi_.emplace(c, m);
        for (const int e : r.entita) entita_.emplace(e, m);
    }
}

const indice_paesi::meta* indice_paesi::per_nome(const std::string& chiave) const {
    const auto i = nomi_.find(chiave);
    return i == nomi_.end() ? nullptr : &i->second;
}

const indice_paesi::meta* indice_paesi::per_entita(int codice) const {
    const auto i = entita_.find(codice);
    return i == entita_.end() ? nullptr : &i->second;
}

namespace {

// What the fields of a QSO give, into `u`.
void trova(const paesi_import& paesi, std::string_view intl, std::string_view country, std::string_view numero,
           std::string_view dxcc, paesi_import::ultimo_trovato& u) {
    const indice_paesi& x = *paesi.indice;
    const std::string_view nomi[2] = {intl, country};
    std::string chiavi[2];
    for (int i = 0; i < 2; ++i)
        if (!nomi[i].empty()) chiavi[i] = chiave_nome(nomi[i]);
    u.paese = 0;
    u.motivo.clear();
    u.chiave.clear();
    u.mostrato.clear();
    const auto trovato = [&](int p, modo_paese m) {
        u.paese = p;
        u.modo = m;
    };
    // QUIVO's own number, while the list still gives it the name the QSO gives.
    if (const int n = command::numero_paese(numero, x.paesi()))
        for (const std::string& k : chiavi)
            if (!k.empty() && x.chiave_di(n) == k) return trovato(n, modo_paese::numero_quivo);
    // The names: the list's own first, then the map's, then the table's.
    const indice_paesi::meta* scelto = nullptr;
    int quale = 0;
    for (int i = 0; i < 2; ++i)
        if (!chiavi[i].empty())
            if (const auto* m = x.per_nome(chiavi[i]); m && (!scelto || m->da < scelto->da)) {
                scelto = m;
                quale = i;
            }
    if (scelto && scelto->paese) return trovato(scelto->paese, modo_paese::nome);
    // The number where no name is known.
    const long per_cifre = platform::numero_di_cifre(dxcc, 5);
    const int entita = per_cifre < 0 ? 0 : static_cast<int>(per_cifre);
    const indice_paesi::meta* per_numero = scelto ? nullptr : x.per_entita(entita);
    if (per_numero && per_numero->paese) return trovato(per_numero->paese, modo_paese::dxcc);

    // Nothing placed it: it is counted under the name or number it gave.
    if (!scelto) quale = nomi[0].empty() ? 1 : 0;
    const std::string_view nome = nomi[quale];
    const std::string numero_dato(dxcc.substr(0, 12));
    u.chiave = chiavi[quale] + '\x1F' + (scelto ? std::string() : numero_dato);
    if (!nome.empty()) u.mostrato = "\"" + mostra(nome) + "\"";
    if (!numero_dato.empty() && !scelto) u.mostrato += (nome.empty() ? "DXCC " : " (DXCC ") + mostra(numero_dato) + (nome.empty() ? "" : ")");
    // A country of the table that this list no longer has: no guess.
    if (const indice_paesi::meta* m = scelto ? scelto : per_numero) {
        const std::string& assente = x.assente(m->assente);
        u.mostrato += " (" + assente + " nella lista di QUIVO)";
        u.motivo = (scelto ? std::string(nome) : "DXCC " + numero_dato) + " è " + assente +
                   " nella lista di QUIVO, che questa lista non ha";
        return trovato(0, modo_paese::nessuno);
    }
    if (u.mostrato.empty()) u.mostrato = "(nessun paese indicato)";
    if (paesi.riserva) return trovato(paesi.riserva, modo_paese::riserva);
    if (nome.empty() && numero_dato.empty()) u.motivo = "nessun paese indicato";
    else if (nome.empty()) u.motivo = "paese sconosciuto: DXCC " + numero_dato;
    else u.motivo = "paese sconosciuto: " + std::string(nome) + (numero_dato.empty() ? "" : " (DXCC " + numero_dato + ")");
    trovato(0, modo_paese::nessuno);
}

} // namespace

int paese_del_qso(paesi_import& paesi, std::string_view intl, std::string_view country, std::string_view numero,
                  std::string_view dxcc, std::string& motivo) {
    if (!paesi.indice) paesi.indice = std::make_shared<const indice_paesi>(paesi.chiavi, nullptr, nullptr);
    auto& u = paesi.ultimo;
    const std::string_view dati[4] = {intl, country, numero, dxcc};
    if (!(u.valido && std::equal(std::begin(dati), std::end(dati), std::begin(u.dati)))) {
        u.valido = false;
        for (int i = 0; i < 4; ++i) u.dati[i].assign(dati[i]);
        trova(paesi, intl, country, numero, dxcc, u);
        u.valido = true;
    }
    ++paesi.per_modo[static_cast<int>(u.modo)];
    if (!u.chiave.empty()) {
        if (const auto i = paesi.non_collocati.find(u.chiave); i != paesi.non_collocati.end()) ++i->second.qso;
        else if (paesi.non_collocati.size() < non_collocati_al_massimo)
            paesi.non_collocati.emplace(u.chiave, non_collocato{u.mostrato, 1, u.paese == 0});
        else ++paesi.altri_non_collocati;
    }
    if (!u.paese) motivo = u.motivo;
    return u.paese;
}

void rapporto_paesi(const paesi_import& paesi, const std::vector<std::string>& nomi) {
    static constexpr const char* voci[] = {"Country dal numero di QUIVO", "Country dal nome", "Country dal numero DXCC",
                                           "Country da --country"};
    for (int m = 0; m < 4; ++m)
        if (paesi.per_modo[m]) std::printf("%s: %ld\n", voci[m], paesi.per_modo[m]);
    std::vector<const non_collocato*> ordine;
    for (const auto& [k, v] : paesi.non_collocati) ordine.push_back(&v);
    std::stable_sort(ordine.begin(), ordine.end(), [](const non_collocato* a, const non_collocato* b) {
        return a->qso > b->qso;
    });
    for (const bool rifiutati : {true, false}) {
        std::size_t mostrati = 0;
        long altri = 0;
        for (const non_collocato* v : ordine) {
            if (v->rifiutato != rifiutati) continue;
            if (mostrati == 0) {
                if (rifiutati) std::printf("Non riconosciuti, QSO rifiutati:\n");
                else
                    std::printf("Non riconosciuti, QSO in %d %s (--country):\n", paesi.riserva,
                                nome_leggibile(nomi[static_cast<std::size_t>(paesi.riserva - 1)]).c_str());
            }
            if (mostrati++ < non_collocati_mostrati) std::printf("  %s: %ld\n", v->mostrato.c_str(), v->qso);
            else altri += v->qso;
        }
        if (altri) std::printf("  altri nomi e numeri: %ld\n", altri);
    }
    if (paesi.altri_non_collocati) std::printf("Altri nomi e numeri non riconosciuti: %ld\n", paesi.altri_non_collocati);
}

} // namespace exchange

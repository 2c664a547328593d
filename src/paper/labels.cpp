#include "paper/labels.hpp"

#include "paper/paper_size.hpp"

#include "archive/country_list.hpp"
#include "archive/qso_record.hpp"
#include "archive/record_reading.hpp"
#include "archive/regular_file.hpp"
#include "archive/safe_rewrite.hpp"
#include "archive/stored_text.hpp"
#include "archive/token_reader.hpp"
#include "command/command_support.hpp"
#include "settings/settings_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <unistd.h>

namespace paper {
namespace {

// The editor's temporary name: marking a card sent is an edit of its QSO.
constexpr const char* temporaneo = "########.tmp";

std::string_view da_spedire() { return archive::codice_qsl(2); } // "--"
std::string_view spedita() { return archive::codice_qsl(0); }    // "Sn"

// Room around the text inside each label.
constexpr double margine = 3 * punti_per_mm;
// Many lasers print nothing this close to the paper's edge: where a label
// reaches it, the text keeps off it.
constexpr double bordo_carta = 4 * punti_per_mm;

// The sizes of the QSO rows, from the largest that reads well at arm's
// length down to the smallest still legible.
constexpr double corpo_massimo = 12, corpo_minimo = 7;
// Rows a label should hold before its type is made smaller.
constexpr int righe_volute = 3;

// The widest QSO row: every field at its full width.
constexpr std::string_view esempio_di_riga = "2026-12-24 17:30 27555 DIG  PSE";
constexpr std::string_view titoli = "Data       UTC   kHz   Modo QSL";
constexpr std::string_view a_radio = "To Radio ";

// Where the text of the label at `posto` may go.
struct area_testo {
    double x0, y0, x1, y1;
};
area_testo area_di(const foglio_etichette& f, int posto) {
    const double x = f.sinistra + (posto % f.colonne) * f.passo_x, y = f.alto + (posto / f.colonne) * f.passo_y;
    return {std::max(x + margine, bordo_carta), std::max(y + margine, bordo_carta),
            std::min(x + f.larghezza - margine, f.pagina.larghezza - bordo_carta),
            std::min(y + f.altezza - margine, f.pagina.altezza - bordo_carta)};
}

// What every label of a sheet has the room for.
struct misure_etichetta {
    double corpo_titolo, corpo_riga;
    double passo_titolo, passo_riga;
    int righe_qso;
};

// The heading, the line of what it confirms, the column titles and the
// card's line around the QSO rows; one size for the whole sheet, that of
// its smallest text area.
misure_etichetta misure(documento_pdf& doc, const foglio_etichette& f) {
    double largo = f.larghezza, alto = f.altezza;
    for (int k = 0; k < f.per_foglio(); ++k) {
        const area_testo a = area_di(f, k);
        largo = std::min(largo, a.x1 - a.x0);
        alto = std::min(alto, a.y1 - a.y0);
    }
    const auto prova = [&](double corpo) {
        misure_etichetta m{};
        m.corpo_riga = corpo;
        m.corpo_titolo = std::clamp(corpo * 1.6, 10.0, 18.0);
        m.passo_titolo = doc.altezza_riga(m.corpo_titolo, true);
        m.passo_riga = doc.altezza_riga(corpo);
        m.righe_qso = static_cast<int>((alto - m.passo_titolo - 3 * m.passo_riga) / m.passo_riga);
        return m;
    };
    const auto entra = [&](double corpo) {
        for (const std::string_view t : {riga_della_qsl(false), titoli, esempio_di_riga})
            if (doc.larghezza(t, corpo) > largo) return false;
        return true;
    };
    misure_etichetta scelta = prova(corpo_minimo);
    for (double corpo = corpo_massimo; corpo > corpo_minimo - 0.01; corpo -= 0.25) {
        const misure_etichetta m = prova(corpo);
        if (!entra(corpo)) continue;
        if (m.righe_qso >= righe_volute || m.righe_qso > scelta.righe_qso) {
            scelta = m;
            break;
        }
    }
    if (scelta.righe_qso < 1) scelta.righe_qso = 1;
    return scelta;
}

// A line at its size, or smaller where the label is too narrow for it.
void riga(documento_pdf& doc, double x, double y, double larghezza, std::string_view t, double corpo,
          bool grassetto = false) {
    const double serve = doc.larghezza(t, corpo, grassetto);
    if (serve > larghezza) corpo *= larghezza / serve * 0.999;
    doc.testo(x, y, t, corpo, grassetto);
}

// Up to n bytes of fd, fewer only at its end: how many, or minus the errno.
long leggi(int fd, char* p, std::size_t n) {
    std::size_t fatto = 0;
    while (fatto < n) {
        const ssize_t k = ::read(fd, p + fatto, n - fatto);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return -errno;
        if (k == 0) break;
        fatto += static_cast<std::size_t>(k);
    }
    return static_cast<long>(fatto);
}

} // namespace

std::string nominativo_leggibile(std::string_view campo) {
    return archive::nome_leggibile(archive::senza_riempitivi(campo));
}

std::string riga_del_qso(std::string_view r, bool ora_locale) {
    const auto pezzo = [&](archive::campo c) { return std::string(archive::parte(r, c.inizio, c.larghezza)); };
    std::string modo = pezzo(archive::modo);
    while (!modo.empty() && modo.back() == '_') modo.pop_back();
    const std::string data = pezzo(archive::data); // dd/mm/yyyy
    std::string quando = data.substr(6, 4) + "-" + data.substr(3, 2) + "-" + data.substr(0, 2) + " " + pezzo(archive::ora);
    std::string dopo;
    // The other station logs in UTC: the time the export sends, turned as
    // the export turns it.
    archive::qso_letto q;
    if (ora_locale && archive::leggi_record(r, q)) {
        if (archive::in_utc(q))
            quando = std::string(q.data_adif_anno) + "-" + std::string(q.data_adif_mese) + "-" +
                     std::string(q.data_adif_giorno) + " " + std::string(q.ore) + ":" + std::string(q.minuti) +
                     (q.secondi.empty() ? "" : ":" + std::string(q.secondi));
        else // a day the calendar lacks (29/02/1900) has no UTC: as logged, and said
            dopo = " (ora locale)";
    }
    modo.resize(4, ' ');
    return quando + " " + pezzo(archive::frequenza) + " " + modo + " " + (archive::confermato(r) ? "TNX" : "PSE") + dopo;
}

std::string_view titoli_delle_colonne() { return titoli; }

std::string_view riga_della_qsl(bool ricevuta) {
    return ricevuta ? "Grazie per la tua QSL!" : "Per favore, inviami la tua QSL.";
}

lettura_stazioni stazioni_da_etichettare(int primo, int ultimo) {
    lettura_stazioni l;
    for (int n = primo; n <= ultimo; ++n) {
        const std::string nome = archive::nome_del_file(n);
        archive::lettore_token f(nome);
        std::map<std::string, std::size_t> per_chiave; // index in l.stazioni
        std::string_view t;
        for (int posizione = 1; f.prossimo(t); ++posizione) {
            archive::qso_letto q;
            if (!archive::leggi_record(t, q)) continue;
            const std::string chiave = archive::chiave_nominativo(archive::parte(t, archive::nominativo.inizio,
                                                                                 archive::nominativo.larghezza));
            if (q.qsl != da_spedire()) continue;
            auto [dove, nuovo] = per_chiave.try_emplace(chiave, l.stazioni.size());
            if (nuovo) {
                stazione s;
                s.paese = n;
                s.nominativo = archive::parte(t, archive::nominativo.inizio, archive::nominativo.larghezza);
                l.stazioni.push_back(std::move(s));
            }
            stazione& s = l.stazioni[dove->second];
            s.record.emplace_back(t);
            s.posizioni.push_back(posizione);
        }
        if (f.errore() && f.errore() != ENOENT) {
            l.errore = f.errore();
            l.file = nome;
            return l;
        }
    }
    // Each station's QSOs as the day went, not as the file has them.
    for (stazione& s : l.stazioni) {
        std::vector<std::size_t> ordine(s.record.size());
        for (std::size_t k = 0; k < ordine.size(); ++k) ordine[k] = k;
        std::stable_sort(ordine.begin(), ordine.end(), [&](std::size_t a, std::size_t b) {
            return archive::chiave_di(s.record[a]) < archive::chiave_di(s.record[b]);
        });
        stazione ordinata;
        ordinata.paese = s.paese;
        ordinata.nominativo = std::move(s.nominativo);
        for (const std::size_t k : ordine) {
            ordinata.record.push_back(std::move(s.record[k]));
            ordinata.posizioni.push_back(s.posizioni[k]);
        }
        s = std::move(ordinata);
    }
    return l;
}

int pdf_delle_etichette(const std::vector<stazione>& stazioni, const foglio_etichette& foglio, int inizio,
                        std::string_view mio_nominativo, std::string& pdf, etichette_disegnate& fatto) {
    documento_pdf doc(foglio.pagina);
    doc.titolo(titolo_di_oggi("Etichette QSL " + std::string(foglio.nome)));
    const bool ora_locale = settings::correnti().orario == settings::orologio::locale;
    const std::string con = mio_nominativo.empty() ? std::string() : " con " + std::string(mio_nominativo);
    const misure_etichetta m = misure(doc, foglio);
    const auto quanti = static_cast<std::size_t>(m.righe_qso);
    // The smaller type beside the call sign sits on its baseline.
    const double abbassa = (m.passo_titolo - m.passo_riga) * 0.8;
    int posto = inizio; // the next label's place on the sheet
    fatto = {};
    fatto.fogli = 1;
    for (const stazione& s : stazioni) {
        const std::string titolo = nominativo_leggibile(s.nominativo);
        const std::string conferma =
            (s.record.size() == 1 ? std::string("Conferma il QSO") : "Conferma " + std::to_string(s.record.size()) + " QSO") + con;
        const std::size_t etichette = (s.record.size() + quanti - 1) / quanti;
        for (std::size_t primo = 0; primo < s.record.size(); primo += quanti) {
            if (posto == foglio.per_foglio()) {
                doc.pagina_nuova();
                ++fatto.fogli;
                posto = 0;
            }
            const area_testo a = area_di(foglio, posto);
            const double largo = a.x1 - a.x0;
            // The heading: to whom, and which of the station's labels this is.
            const double radio = doc.larghezza(a_radio, m.corpo_riga);
            doc.testo(a.x0, a.y0 + abbassa, a_radio, m.corpo_riga);
            double resta = largo - radio;
            if (etichette > 1) {
                const std::size_t numero = primo / quanti + 1;
                const std::string parte =
                    std::to_string(numero) + "/" + std::to_string(etichette) + (numero < etichette ? " segue" : "");
                const double w = doc.larghezza(parte, m.corpo_riga);
                doc.testo(a.x1 - w, a.y0 + abbassa, parte, m.corpo_riga);
                resta -= w + doc.larghezza("  ", m.corpo_riga);
            }
            // A call sign too long for the room is set smaller, on the same baseline.
            double corpo = m.corpo_titolo;
            if (const double serve = doc.larghezza(titolo, corpo, true); serve > resta) corpo *= resta / serve * 0.999;
            doc.testo(a.x0 + radio, a.y0 + (m.passo_titolo - doc.altezza_riga(corpo, true)) * 0.8, titolo, corpo, true);
            double y = a.y0 + m.passo_titolo;
            riga(doc, a.x0, y, largo, conferma, m.corpo_riga);
            y += m.passo_riga;
            riga(doc, a.x0, y, largo, titoli, m.corpo_riga, true);
            y += m.passo_riga;
            const std::size_t fine = std::min(s.record.size(), primo + quanti);
            bool tutte_ricevute = true;
            for (std::size_t k = primo; k < fine; ++k, y += m.passo_riga) {
                riga(doc, a.x0, y, largo, riga_del_qso(s.record[k], ora_locale), m.corpo_riga);
                tutte_ricevute = tutte_ricevute && archive::confermato(s.record[k]);
                ++fatto.qso;
            }
            riga(doc, a.x0, a.y1 - m.passo_riga, largo, riga_della_qsl(tutte_ricevute), m.corpo_riga);
            ++posto;
            ++fatto.etichette;
        }
    }
    if (const int e = doc.chiudi()) return e;
    pdf = doc.byte();
    return 0;
}

int segna_spedite(const std::vector<stazione>& stazioni, int& errore, std::string& file) {
    // The places to change, by country file.
    std::map<int, std::map<int, const std::string*>> per_paese;
    for (const stazione& s : stazioni)
        for (std::size_t k = 0; k < s.record.size(); ++k) per_paese[s.paese][s.posizioni[k]] = &s.record[k];
    int falliti = 0;
    for (const auto& voce : per_paese) {
        // A lambda may not take a structured binding in C++20.
        const auto& posti = voce.second;
        const std::string nome = archive::nome_del_file(voce.first);
        // The tokens say where each QSL field to change lies; then the
        // file's bytes are copied with those two changed: its line ends,
        // a second record on a line and whatever follows "#FINE" stay as
        // they are.
        std::vector<std::int64_t> dove_qsl;
        int e = 0;
        {
            archive::lettore_token f(nome, archive::misura_token::intera);
            e = f.aperto() ? 0 : f.errore() ? f.errore() : ENOENT;
            std::string_view t;
            for (int posizione = 1; !e && f.prossimo(t); ++posizione) {
                const auto dove = posti.find(posizione);
                // Only the very QSO that went on the label, still unsent.
                if (dove != posti.end() && t == *dove->second)
                    dove_qsl.push_back(f.inizio_token() + archive::qsl.inizio);
            }
            if (!e) e = f.errore();
        }
        const int fd = e ? -1 : archive::apri_file_normale(nome);
        if (!e && fd < 0) e = -fd;
        if (!e)
            e = archive::riscrivi_byte(nome, temporaneo, [&](archive::scrittore_archivio& w) {
                std::string b(64 * 1024, '\0');
                std::int64_t base = 0;
                std::size_t prossimo = 0; // the next byte to change: dove_qsl[prossimo / 2] + prossimo % 2
                for (;;) {
                    const long n = leggi(fd, b.data(), b.size());
                    if (n < 0) return w.annulla(static_cast<int>(-n));
                    for (; prossimo < 2 * dove_qsl.size(); ++prossimo) {
                        const std::int64_t qui = dove_qsl[prossimo / 2] + static_cast<std::int64_t>(prossimo % 2) - base;
                        if (qui >= n) break;
                        char& c = b[static_cast<std::size_t>(qui)];
                        // The token's byte, or the file changed between the
                        // two readings.
                        if (c != da_spedire()[prossimo % 2]) return w.annulla(EIO);
                        c = spedita()[prossimo % 2];
                    }
                    if (n == 0) break;
                    w.byte({b.data(), static_cast<std::size_t>(n)});
                    base += n;
                }
                if (prossimo < 2 * dove_qsl.size()) w.annulla(EIO);
            });
        if (fd >= 0) ::close(fd);
        if (e && falliti++ == 0) {
            errore = e;
            file = nome;
        }
    }
    return falliti;
}

} // namespace paper

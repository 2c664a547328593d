/*
 * Runs the cluster connection inside the logbook, on the turns given while it waits for a key. The
 * constructor of cluster_del_logbook creates the one session, in `corrente`, and hooks it to the
 * key wait and to the storing of QSOs; the destructor undoes this. Each turn passes the spots in
 * the band to accogli(), which keeps them, judges them and prepares the notice of a new country.
 * Without a session the queries give neutral answers and the other calls do nothing, so callers
 * need not ask whether a cluster is set.
 */
#include "cluster/logbook_cluster.hpp"

#include "archive/qso_record.hpp"
#include "cluster/archive_watch.hpp"
#include "console/line_editor.hpp"
#include "console/screen_path.hpp"
#include "platform/ascii.hpp"
#include "platform/conio.hpp"
#include "qso/new_qso.hpp"
#include "settings/settings_file.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace cluster {
namespace {

// The key wait watches the keyboard alone: the node's socket is looked
// at again this soon whatever the client would wait for.
constexpr unsigned ms_del_turno = 200;
// The calls already said as new countries, forgotten past so many.
constexpr std::size_t detti_massimi = 10'000;

// The list belongs to the logbook and must outlive the session, which holds a bare pointer to it.
struct sessione {
    archive::punt lista = nullptr;
    std::unique_ptr<client_cluster> client;
    std::unique_ptr<indice_verdetti> indice;
    std::vector<impronta> visto;
    std::deque<spot_arrivato> spot;
    // Numbers the spots from 1 and is never set back, so a spot keeps its number when older ones
    // drop off the front.
    unsigned long prossimo = 1;
    // Grows when the list of spots or the connection's state changes; comparing it with a value
    // kept earlier tells whether to draw again.
    unsigned long versione = 0;
    std::string stato_visto;
    std::unordered_set<std::string> detti;
    // At most one notice waits: a newer one takes its place.
    std::optional<std::string> avviso;
    bool in_vista = false;
};

// The hooks are plain functions with no argument for a session, so they find it here.
std::unique_ptr<sessione> corrente;

int quanti_paesi(archive::punt lista) {
    int n = 0;
    for (archive::punt p = lista; p; p = p->next) ++n;
    return n;
}

// The marks come first, so that a country's file rewritten while the index is being built shows as
// changed at the next comparison.
void leggi_l_archivio(sessione& s) {
    s.visto = impronte(quanti_paesi(s.lista));
    s.indice = std::make_unique<indice_verdetti>(s.lista);
}

void scrivi_avviso(sessione& s) {
    if (!s.avviso) return;
    char riga[larghezza_del_cluster + 1];
    const std::string testo = console::percorso_sullo_schermo(*s.avviso, 4 * larghezza_del_cluster);
    // Both padded and cut to the exact width, so a short notice covers all of a longer one before
    // it.
    std::snprintf(riga, sizeof riga, "%-*.*s", larghezza_del_cluster, larghezza_del_cluster, testo.c_str());
    platform::scrivi_e_torna(colonna_del_cluster, riga_del_cluster, platform::colore::giallo,
                             platform::colore::nero, riga);
    // Written once, then forgotten: a later turn does not write it over what the screen shows by
    // then.
    s.avviso.reset();
}

unsigned turno_del_cluster() {
    if (!corrente) return ms_del_turno;
    sessione& s = *corrente;
    std::vector<spot> arrivati;
    const unsigned ms = s.client->turno(arrivati);
    for (const spot& x : arrivati)
        if (nella_banda(x)) accogli(x);
    if (s.client->stato() != s.stato_visto) {
        s.stato_visto = s.client->stato();
        ++s.versione;
    }
    // Catches a notice still waiting; those of this turn were already written by accogli() if the
    // list is in view.
    if (s.in_vista) scrivi_avviso(s);
    // Between tries there is no socket to look at: the client's own pause.
    return s.client->descrittore() >= 0 ? std::min(ms, ms_del_turno) : ms;
}

// A QSO the form stored: counted at once, and its file known as changed
// by us.
void qso_registrato(int paese, std::string_view record) {
    if (!corrente || !corrente->indice) return;
    // The record goes straight into the index, so the next spot of that call is judged with it.
    corrente->indice->aggiungi(record, paese);
    // Entry 0 is country.lst, so the country's number is its own index. Without the new mark,
    // dopo_un_comando() would take our own write for a change and read the whole archive again.
    if (paese > 0 && static_cast<std::size_t>(paese) < corrente->visto.size())
        corrente->visto[static_cast<std::size_t>(paese)] = impronta_di(archive::nome_del_file(paese));
}

} // namespace

cluster_del_logbook::cluster_del_logbook(archive::punt lista, tempi_cluster tempi) {
    const settings::impostazioni& imp = settings::correnti();
    if (!imp.cluster || corrente) return;
    auto s = std::make_unique<sessione>();
    s->lista = lista;
    leggi_l_archivio(*s);
    s->client = std::make_unique<client_cluster>(*imp.cluster, imp.nominativo, tempi);
    s->stato_visto = s->client->stato();
    // In place before the hooks are set, since both do nothing without it.
    corrente = std::move(s);
    qso::al_qso_registrato(qso_registrato);
    platform::aggiungi_turno(turno_del_cluster);
}

cluster_del_logbook::~cluster_del_logbook() {
    if (!corrente) return;
    platform::togli_turno(turno_del_cluster);
    qso::al_qso_registrato(nullptr);
    corrente.reset();
}

bool attivo() { return corrente != nullptr; }

const std::deque<spot_arrivato>& spot_recenti() {
    // A reference is returned, so the empty answer needs an object that outlives the call.
    static const std::deque<spot_arrivato> nessuno;
    return corrente ? corrente->spot : nessuno;
}

unsigned long versione() { return corrente ? corrente->versione : 0; }

collegamento come_sta() {
    if (!corrente) return collegamento::giu;
    const client_cluster& c = *corrente->client;
    if (c.dentro()) return collegamento::dentro;
    // The client reports a pause only after a first try, so a session just created counts as in
    // progress, not down.
    return c.in_pausa() ? collegamento::giu : collegamento::in_corso;
}

std::string stato_del_collegamento() {
    if (!corrente) return {};
    const client_cluster& c = *corrente->client;
    switch (come_sta()) {
    case collegamento::dentro:
        return "Collegato a " + c.nodo() + " come " + settings::correnti().nominativo;
    case collegamento::in_corso: {
        std::string t = c.stato();
        if (!t.empty()) t[0] = platform::maiuscola(t[0]);
        return t;
    }
    case collegamento::giu: break;
    }
    // Worked out at each call, so the seconds count down on the screen, while the client's own
    // text keeps the pause as first set. Rounded up: 4200 ms left reads 5 s.
    const unsigned s = (c.ms_al_tentativo() + 999) / 1000;
    return "Nodo " + c.nodo() + " giù: " + c.perche() + "; riprovo fra " + std::to_string(s) + " s";
}

verdetto giudica(const spot& s) {
    if (!corrente || !corrente->indice) return {};
    return corrente->indice->giudica(s.nominativo);
}

// Stores the spot whatever its verdict; only one from a new country goes on to the notice.
void accogli(const spot& x) {
    if (!corrente) return;
    sessione& s = *corrente;
    s.spot.push_back({s.prossimo++, x});
    if (s.spot.size() > spot_tenuti) s.spot.pop_front();
    ++s.versione;
    const verdetto v = giudica(x);
    if (v.esito != giudizio::nuovo_paese) return;
    // Said once a run for each call, however often it is spotted.
    if (s.detti.size() >= detti_massimi) s.detti.clear();
    // The key, not the call as spotted, is remembered. After the set is emptied at 10000 entries,
    // a call already announced can be announced again.
    if (!s.detti.insert(archive::chiave_nominativo(x.nominativo)).second) return;
    s.avviso = testo_nuovo_paese(x, v, s.lista);
    if (s.in_vista) scrivi_avviso(s);
}

void dopo_un_comando() {
    if (!corrente) return;
    sessione& s = *corrente;
    // The countries are counted afresh: one added to the list makes the vector longer, hence
    // different, even if the old files are untouched.
    if (impronte(quanti_paesi(s.lista)) != s.visto) leggi_l_archivio(s);
}

void elenco_in_vista(bool in_vista) {
    if (!corrente) return;
    corrente->in_vista = in_vista;
    // A notice that came while the list was out of view is shown now.
    if (in_vista) scrivi_avviso(*corrente);
}

void avvisi_visti() {
    if (corrente) corrente->avviso.reset();
}

std::string testo_nuovo_paese(const spot& s, const verdetto& v, archive::punt lista) {
    std::string paese;
    // Without a country number, or with one not in the list, the notice goes without the name.
    // Otherwise Isole_Canarie becomes (Isole Canarie), cut at 24 characters.
    if (const archive::punt p = v.paese > 0 ? archive::paese_numero(lista, v.paese) : nullptr) {
        paese = p->country;
        std::replace(paese.begin(), paese.end(), '_', ' ');
        paese = " (" + paese.substr(0, 24) + ")";
    }
    return "Cluster: NUOVO PAESE" + paese + " " + s.nominativo + " su " + frequenza_testo(s) + " kHz alle " +
           s.ora + ", F6 gli spot";
}

std::string nominativo_per_il_modulo(const spot& s) {
    std::string v;
    for (const char c : s.nominativo) {
        // The limit counts accepted characters: refused ones are skipped without using up room.
        if (v.size() == 13) break;
        // The second argument tells whether the character would be the first of the field.
        if (console::carattere_accettato(static_cast<unsigned char>(c), v.empty())) v += c;
    }
    return v;
}

} // namespace cluster

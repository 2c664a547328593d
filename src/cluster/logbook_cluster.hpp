// The DX cluster while the logbook runs, with `cluster` in quivo.conf:
// the connection looked after in a turn beside every key wait (so spots
// keep arriving whatever screen is open, and no key waits for the node),
// the latest 11-metre spots, their verdicts from the index of the
// archive kept current, and the notice of a new country on the country
// list's free row. Without the setting nothing here runs.
#pragma once

#include "archive/country_list.hpp"
#include "cluster/cluster_client.hpp"
#include "cluster/spot.hpp"
#include "cluster/verdict_index.hpp"

#include <deque>
#include <string>

namespace cluster {

// The country list's black row between the list and the command window,
// which no command writes on: the cluster's notices.
inline constexpr int riga_del_cluster = 20;
inline constexpr int colonna_del_cluster = 4, larghezza_del_cluster = 76;

// A spot kept for the screen, with its number in the run (one more for
// each spot kept, so the screen keeps the one chosen as others come).
struct spot_arrivato {
    unsigned long numero = 0;
    spot s;
};

// For the lifetime of the object (the main command loop), when the
// settings name a cluster: the connection, the index built from `lista`,
// the turn.
class cluster_del_logbook {
public:
    cluster_del_logbook(archive::punt lista, tempi_cluster tempi = {});
    ~cluster_del_logbook();
    cluster_del_logbook(const cluster_del_logbook&) = delete;
    cluster_del_logbook& operator=(const cluster_del_logbook&) = delete;
};

// True while a cluster_del_logbook with the setting lives.
bool attivo();

// The 11-metre spots kept, newest last; at most spot_tenuti.
const std::deque<spot_arrivato>& spot_recenti();
// Grows whenever the spots or the connection's words change.
unsigned long versione();
// The connection now, in words for the screen, and how it stands.
enum class collegamento { in_corso, dentro, giu };
collegamento come_sta();
std::string stato_del_collegamento();

// What the archive knows of a call now.
verdetto giudica(const spot& s);

// Takes a spot as if the node had sent it (the turn does so with each).
void accogli(const spot& s);

// After a command that may have changed the archive: the index is read
// again when a file changed other than through the form's own QSOs.
void dopo_un_comando();

// The country list is on screen (true around its key wait): a notice
// not yet said is written on its row now, and later ones as they come.
void elenco_in_vista(bool in_vista);

// The spot screen showed every spot: a notice not yet said is dropped.
void avvisi_visti();

// The words of the notice of a new country for `s` (its verdict `v`) on
// the country list's row, the list's country names from `lista`.
std::string testo_nuovo_paese(const spot& s, const verdetto& v, archive::punt lista);

// The call of `s` as the QSO form stores it: the characters the form
// accepts, at most 13.
std::string nominativo_per_il_modulo(const spot& s);

} // namespace cluster

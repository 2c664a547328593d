// quivo cluster: the spots of the node in quivo.conf, one line each with
// what the log knows of the call, until Ctrl-C.
#pragma once

#include "cluster/spot.hpp"
#include "cluster/verdict_index.hpp"
#include "command/command_error.hpp"
#include "command/command_options.hpp"

#include <string>

namespace cluster {

// Its usage, for --help and after a word it can't take.
extern const char* const uso_cluster;

// Ends with Ctrl-C (or SIGTERM), all done.
command::errore esegui_cluster(const command::parole& p);

// The line printed for a spot: time, frequency, call, spotter, comment,
// verdict; the verdict in colour when `colore`.
std::string riga_del_spot(const spot& s, const verdetto& v, bool colore);

} // namespace cluster

// main()'s arguments: the options before a sub-command, the sub-command
// table, the archive directory. Nothing here knows a terminal exists: the
// interactive program is handed in by main().
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cli {

// A sub-command's own arguments, after its name.
using argomenti = std::span<const std::string>;

struct sottocomando {
    std::string_view nome;
    // Runs in the archive directory when it needs one (see below); returns
    // the exit code.
    int (*esegui)(argomenti args);
    // The archive directory is chosen and entered before it runs.
    bool nel_archivio;
};

// Every sub-command, in the order the usage lists them.
std::span<const sottocomando> sottocomandi();

// The whole command line: the options, then the interactive program
// (`interattivo`, run in the archive directory) or a sub-command.
// Returns the exit code.
int principale(int argc, char** argv, int (*interattivo)());

} // namespace cli

// main()'s arguments: the options before a sub-command, the sub-command
// table, the archive directory. Nothing here knows a terminal exists: the
// interactive program is handed in by main().
#pragma once

#include "command/command_error.hpp"
#include "command/command_options.hpp"

#include <span>
#include <string>
#include <string_view>

namespace cli {

struct sottocomando {
    std::string_view nome;
    // Runs in the archive directory when it needs one (see below) with its
    // words as its row reads them; returns the exit code and what went
    // wrong, which the command line says.
    command::errore (*esegui)(const command::parole& p);
    // The archive directory is chosen and entered before it runs, as for
    // the interactive program.
    bool nel_archivio;
    // One line of Italian for --help; the usage of its arguments first
    // ("[DIRECTORY]  crea un archivio ...").
    std::string_view descrizione;
    // The exit code when the archive directory given with -C can't be
    // entered (each sub-command has its own for a missing archive).
    command::esito senza_archivio;
    // The exit code when memory runs out while it runs.
    command::esito senza_memoria;
    // Its options, how many other words it takes, its usage: the command
    // line reads its words by these with getopt_long before it runs, and
    // says its usage for --help.
    command::modello parole;
};

// The program's own options, before any sub-command: -C/--archive,
// -V/--version (and -h/--help, as every command's).
const command::modello& modello_del_programma();

// What the command line asks of this run: the program's own options, and
// the sub-command with its words.
struct riga_di_comando {
    std::string archivio;                  // -C/--archive DIRECTORY; empty without
    bool aiuto = false;                    // -h/--help
    bool versione = false;                 // -V/--version
    const sottocomando* comando = nullptr; // none: the interactive program
    command::parole suoi;                  // the sub-command's words, read
};

// The words after the program's name, read; on a word that can't be
// understood the message, exit code 2.
command::errore leggi_la_riga_di_comando(std::span<const std::string> parole, riga_di_comando& r);

// Every sub-command, in the order the usage lists them.
std::span<const sottocomando> sottocomandi();

// The interactive program, run in the archive directory. `se_manca_la_lista`
// is the line to leave on the normal screen when the directory turns out to
// hold no country list (how to make an archive); `archivio_creato` the
// default archive made by this run, the first on the account, as the
// operator is told of it (~ for the home), empty on every other run.
using programma_interattivo = int (*)(std::string_view se_manca_la_lista, std::string_view archivio_creato);

// The whole command line: the options, then the interactive program or a
// sub-command. Returns the exit code.
int principale(int argc, char** argv, programma_interattivo interattivo);

// The directory named with -C/--archive for this run, empty without one
// (already entered by the time a sub-command runs).
const std::string& archivio_indicato();

} // namespace cli

// A command's options, as its row of the command table names them, and the
// one parser of its words: glibc's getopt_long, so that abbreviations,
// -oFILE, --opt=VALUE and -- are taken as every GNU program takes them.
#pragma once

#include "command/command_error.hpp"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace command {

// One option: --lunga, and -corta when it has one.
struct opzione {
    const char* lunga;     // without the dashes: "format"
    char corta = 0;        // 'o' for -o; 0 for none
    // What its value is, for the message when it is missing ("un file",
    // "una directory"); nullptr for an option that takes none.
    const char* valore = nullptr;
};

// What a command's words may be: its options (-h/--help is every
// command's, and never listed), how many other words it takes at most
// (files, directories), and its usage, for --help and after a word it
// can't take.
struct modello {
    std::span<const opzione> opzioni;
    std::size_t argomenti = 0;
    const char* uso = nullptr;
    // The options end at the first other word, as the program's own end at
    // the sub-command; otherwise they may come after the files, as getopt
    // lets them.
    bool fino_al_primo_argomento = false;
};

// A command's words, read: the options given and the other words.
class parole {
public:
    // -h/--help was given.
    bool aiuto() const { return aiuto_; }
    // The option was given (by its long name, as the table has it).
    bool ha(std::string_view lunga) const;
    // The value it was given last, or `altrimenti` when it wasn't given.
    std::string valore(std::string_view lunga, std::string_view altrimenti = {}) const;
    // The words that are not options, in their order.
    const std::vector<std::string>& argomenti() const { return argomenti_; }

private:
    friend errore leggi_parole(std::string_view, const modello&, std::span<const std::string>, parole&);
    const opzione& cerca(std::string_view lunga) const;
    std::span<const opzione> opzioni_;
    std::vector<std::pair<const opzione*, std::string>> date_;
    std::vector<std::string> argomenti_;
    bool aiuto_ = false;
};

// Reads `args` (the words after the command's name) as `m` says, with
// getopt_long. A word it can't take is an error of use (exit code 2) with
// one message in every command, "comando: opzione sconosciuta: --x"
// (nothing before it for the program's own options), then m.uso: an
// unknown option, a prefix of several ("l'opzione --x è ambigua: --xa,
// --xb"), a value missing or empty ("l'opzione -o vuole un file"), a value
// for an option that takes none, a word more than m.argomenti.
errore leggi_parole(std::string_view comando, const modello& m, std::span<const std::string> args, parole& p);

} // namespace command

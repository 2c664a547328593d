#include "cli/command_line.hpp"

#include "exchange/exchange_commands.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace cli {
namespace {

constexpr int esito_uso = 2; // a command line we can't make sense of

int errore_uso(const char* formato, const std::string& cosa) {
    std::fprintf(stderr, "quivo: ");
    std::fprintf(stderr, formato, cosa.c_str());
    std::fprintf(stderr, "\n");
    return esito_uso;
}

const sottocomando* trova(std::string_view nome) {
    for (const auto& s : sottocomandi())
        if (s.nome == nome) return &s;
    return nullptr;
}

} // namespace

std::span<const sottocomando> sottocomandi() {
    // The sub-commands join this table as they are written.
    static constexpr sottocomando tabella[] = {
        {"export", scambio::esegui_export, true},
        {"import", scambio::esegui_import, true},
    };
    return tabella;
}

int principale(int argc, char** argv, int (*interattivo)()) {
    const std::vector<std::string> parole(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string archivio;
    std::size_t i = 0;
    for (; i < parole.size(); ++i) {
        const std::string& p = parole[i];
        if (p == "-C" || p == "--archive") {
            if (i + 1 == parole.size()) return errore_uso("l'opzione %s vuole una directory", p);
            archivio = parole[++i];
        } else if (p.starts_with("--archive=")) {
            archivio = p.substr(std::strlen("--archive="));
        } else if (p.size() > 2 && p.starts_with("-C")) {
            archivio = p.substr(2);
        } else if (p == "--") {
            ++i;
            break;
        } else if (p.starts_with("-") && p != "-") {
            return errore_uso("opzione sconosciuta: %s", p);
        } else {
            break;
        }
    }

    const sottocomando* s = nullptr;
    if (i < parole.size()) {
        s = trova(parole[i]);
        if (!s) return errore_uso("comando sconosciuto: %s", parole[i]);
    }
    if (!archivio.empty() && (!s || s->nel_archivio) && ::chdir(archivio.c_str()) != 0) {
        std::fprintf(stderr, "quivo: %s: %s\n", archivio.c_str(), std::strerror(errno));
        return 1;
    }
    if (!s) return interattivo();
    return s->esegui(argomenti(parole).subspan(i + 1));
}

} // namespace cli

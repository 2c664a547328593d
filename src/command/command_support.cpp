#include "command/command_support.hpp"

#include "archive/token_reader.hpp"
#include "platform/ascii.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace command {
namespace {

// Taken before main() runs, before the command line enters the archive.
const std::string cartella_di_partenza = [] {
    char b[PATH_MAX];
    return ::getcwd(b, sizeof b) ? std::string(b) : std::string();
}();

// 0, the errno of a read that failed, or ENOENT for no list or no name.
int nomi_dei_paesi(std::vector<std::string>& nomi) {
    nomi.clear();
    archive::lettore_token f("country.lst");
    std::string_view t;
    while (f.prossimo(t)) nomi.emplace_back(t);
    if (f.errore()) return f.errore();
    return nomi.empty() ? ENOENT : 0;
}

} // namespace

std::string percorso_utente(const std::string& p) {
    if (p.empty() || p[0] == '/' || p == "-" || cartella_di_partenza.empty()) return p;
    return cartella_di_partenza + "/" + p;
}

errore lista_dei_paesi(std::vector<std::string>& nomi) {
    const int e = nomi_dei_paesi(nomi);
    if (e == ENOENT) return {esito::senza_archivio, "non trovo il file country.lst: qui non c'è un archivio"};
    if (e) return {esito::errore_file, "country.lst: " + causa(e) + "; nulla è stato fatto"};
    return {};
}

bool opzione(std::span<const std::string> args, std::size_t& i, std::string_view lunga, std::string_view corta,
             std::string& valore, bool& mancante) {
    const std::string& a = args[i];
    if (a == lunga || (!corta.empty() && a == corta)) {
        // An empty value is no value: "-o ''" is not standard output, nor
        // "--country=" every country.
        if (i + 1 == args.size() || args[i + 1].empty()) {
            mancante = true;
            return true;
        }
        valore = args[++i];
        return true;
    }
    if (a.size() > lunga.size() && a.starts_with(lunga) && a[lunga.size()] == '=') {
        valore = a.substr(lunga.size() + 1);
        mancante = valore.empty();
        return true;
    }
    // A short option takes its value attached, as getopt does: -ofile.
    if (!corta.empty() && a.size() > corta.size() && a.starts_with(corta)) {
        valore = a.substr(corta.size());
        return true;
    }
    return false;
}

std::string completa_opzioni(std::vector<std::string>& args, std::string_view nomi, bool fino_al_comando) {
    struct nome_di_opzione {
        std::string_view nome;
        bool vuole_valore;
    };
    std::vector<nome_di_opzione> tabella;
    for (std::size_t da = nomi.find_first_not_of(' '); da != std::string_view::npos;) {
        const std::size_t fine = std::min(nomi.find(' ', da), nomi.size());
        const std::string_view n = nomi.substr(da, fine - da);
        const bool valore = n.ends_with('=');
        tabella.push_back({valore ? n.substr(0, n.size() - 1) : n, valore});
        da = nomi.find_first_not_of(' ', fine);
    }
    auto esatta = [&](std::string_view n) -> const nome_di_opzione* {
        for (const auto& t : tabella)
            if (t.nome == n) return &t;
        return nullptr;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string& a = args[i];
        if (a == "--") break;
        if (fino_al_comando && (!a.starts_with("-") || a == "-")) break;
        const std::size_t uguale = a.find('=');
        const std::string_view scritto = std::string_view(a).substr(0, uguale);
        const nome_di_opzione* o = esatta(scritto);
        if (!o && scritto.starts_with("--") && scritto.size() > 2) {
            std::vector<const nome_di_opzione*> candidati;
            for (const auto& t : tabella)
                if (t.nome.starts_with(scritto)) candidati.push_back(&t);
            if (candidati.size() > 1) {
                std::string perche = "l'opzione " + std::string(scritto) + " è ambigua:";
                for (const auto* c : candidati) perche.append(c == candidati.front() ? " " : ", ").append(c->nome);
                return perche;
            }
            if (candidati.size() == 1) {
                o = candidati.front();
                a.replace(0, scritto.size(), o->nome);
            }
        }
        // The value of "-o FILE" or "--format F" is the next word, whatever it looks like.
        if (o && o->vuole_valore && uguale == std::string::npos) ++i;
    }
    return {};
}

int numero_paese(std::string_view s, int massimo) {
    const long n = platform::numero_di_cifre(s, 6);
    return n >= 1 && n <= massimo ? static_cast<int>(n) : 0;
}

} // namespace command

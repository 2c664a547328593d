#include "command/command_options.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>

namespace command {
namespace {

constexpr opzione opzione_aiuto{"help", 'h'};

// A long option without a short one is told apart by getopt_long's value
// for it: its place in the table, past every character.
constexpr int primo_senza_corta = 256;

} // namespace

const opzione& parole::cerca(std::string_view lunga) const {
    for (const auto& o : opzioni_)
        if (lunga == o.lunga) return o;
    // A name the command reads that its row doesn't list: a slip in the code.
    std::fprintf(stderr, "quivo: il comando legge l'opzione --%.*s, che la sua riga non ha\n",
                 static_cast<int>(lunga.size()), lunga.data());
    std::abort();
}

bool parole::ha(std::string_view lunga) const {
    const opzione* o = &cerca(lunga);
    for (const auto& [data, valore] : date_)
        if (data == o) return true;
    return false;
}

std::string parole::valore(std::string_view lunga, std::string_view altrimenti) const {
    const opzione* o = &cerca(lunga);
    for (auto it = date_.rbegin(); it != date_.rend(); ++it)
        if (it->first == o) return it->second;
    return std::string(altrimenti);
}

errore leggi_parole(std::string_view comando, const modello& m, std::span<const std::string> args, parole& p) {
    p = parole{};
    p.opzioni_ = m.opzioni;
    const std::string chi = comando.empty() ? std::string() : std::string(comando) + ": ";
    auto sbagliata = [&](const std::string& perche) { return errore_di_uso(chi + perche, m.uso); };

    // getopt_long's tables: the row's options, then -h/--help. A leading
    // ':' tells a missing value from an unknown option.
    std::vector<const opzione*> tutte;
    for (const auto& o : m.opzioni) tutte.push_back(&o);
    tutte.push_back(&opzione_aiuto);
    std::vector<::option> lunghe;
    std::string corte = m.fino_al_primo_argomento ? "+:" : ":";
    for (std::size_t i = 0; i < tutte.size(); ++i) {
        const opzione& o = *tutte[i];
        const int val = o.corta ? static_cast<unsigned char>(o.corta) : primo_senza_corta + static_cast<int>(i);
        lunghe.push_back({o.lunga, o.valore ? required_argument : no_argument, nullptr, val});
        if (o.corta) corte.append(1, o.corta).append(o.valore ? ":" : "");
    }
    lunghe.push_back({nullptr, 0, nullptr, 0});
    auto di = [&](int val) -> const opzione* {
        for (std::size_t i = 0; i < tutte.size(); ++i)
            if (val == (tutte[i]->corta ? static_cast<unsigned char>(tutte[i]->corta)
                                        : primo_senza_corta + static_cast<int>(i)))
                return tutte[i];
        return nullptr;
    };
    // The option as it was written: -o, or --output for any prefix of it.
    auto scritta = [](const opzione& o, const char* parola) {
        return std::strncmp(parola, "--", 2) == 0 ? "--" + std::string(o.lunga) : std::string("-") + o.corta;
    };

    // getopt_long reorders the words it is given: a copy of them.
    std::vector<std::string> copia(args.begin(), args.end());
    std::string nome = "quivo";
    std::vector<char*> argv{nome.data()};
    for (auto& a : copia) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;

    // optind = 0 starts glibc's parser afresh (and reads POSIXLY_CORRECT
    // again); its own English messages stay unsaid, ours are below.
    ::optind = 0;
    ::opterr = 0;
    for (int c; (c = ::getopt_long(argc, argv.data(), corte.c_str(), lunghe.data(), nullptr)) != -1;) {
        const char* parola = argv[::optind - 1];
        if (c == ':') {
            const opzione* o = di(::optopt);
            return sbagliata("l'opzione " + scritta(*o, parola) + " vuole " + o->valore);
        }
        if (c == '?') {
            // A value given to a long option that takes none.
            if (const opzione* o = ::optopt ? di(::optopt) : nullptr)
                return sbagliata("l'opzione --" + std::string(o->lunga) + " non vuole un valore");
            if (::optopt) return sbagliata("opzione sconosciuta: -" + std::string(1, static_cast<char>(::optopt)));
            // A long one: unknown, or a prefix of several.
            const std::string_view data = std::string_view(parola).substr(0, std::string_view(parola).find('='));
            std::string candidate;
            int quante = 0;
            for (const opzione* o : tutte)
                if (data.size() > 2 && std::string_view(o->lunga).starts_with(data.substr(2))) {
                    candidate.append(quante++ ? ", --" : " --").append(o->lunga);
                }
            if (quante > 1) return sbagliata("l'opzione " + std::string(data) + " è ambigua:" + candidate);
            return sbagliata("opzione sconosciuta: " + std::string(data));
        }
        const opzione* o = di(c);
        if (o == &opzione_aiuto) {
            p.aiuto_ = true;
            continue;
        }
        // An empty value is no value: "-o ''" is not standard output, nor
        // "--country=" every country.
        if (o->valore && !*::optarg)
            return sbagliata("l'opzione " + scritta(*o, ::optarg == parola ? argv[::optind - 2] : parola) + " vuole " +
                             o->valore);
        p.date_.emplace_back(o, o->valore ? ::optarg : "");
    }
    for (int i = ::optind; i < argc; ++i) {
        if (p.argomenti_.size() == m.argomenti) return sbagliata("argomento di troppo: " + std::string(argv[i]));
        p.argomenti_.emplace_back(argv[i]);
    }
    return {};
}

} // namespace command

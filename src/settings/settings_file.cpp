#include "settings/settings_file.hpp"

#include "base/file_descriptor.hpp"
#include "base/interrupted_call.hpp"
#include "base/whole_file.hpp"

#include <cerrno>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {
namespace {

impostazioni valori_della_corsa;

std::string_view senza_spazi(std::string_view s) {
    const auto primo = s.find_first_not_of(" \t\r");
    if (primo == std::string_view::npos) return {};
    const auto ultimo = s.find_last_not_of(" \t\r");
    return s.substr(primo, ultimo - primo + 1);
}

// What a line says, or the reason it can't be taken (empty when it can).
std::string errore_carta(std::string_view v, impostazioni& imp) {
    if (v == "a4" || v == "A4") imp.carta = formato_carta::a4;
    else if (v == "letter" || v == "Letter") imp.carta = formato_carta::letter;
    else return "carta vuole a4 o letter, non \"" + std::string(v) + "\"";
    return {};
}

std::string errore_orario(std::string_view v, impostazioni& imp) {
    if (v == "utc") imp.orario = orologio::utc;
    else if (v == "locale") imp.orario = orologio::locale;
    else return "orario vuole utc o locale, non \"" + std::string(v) + "\"";
    return {};
}

std::string errore_nominativo(std::string_view v, impostazioni& imp) {
    constexpr std::size_t massimo = 20;
    if (v.empty()) return "nominativo vuole un nominativo, per esempio 1AT001";
    if (v.size() > massimo) return "il nominativo è lungo più di 20 caratteri";
    for (const char c : v) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 0x7f) return "il nominativo vuole lettere, cifre e / senza spazi";
    }
    imp.nominativo = v;
    return {};
}

std::string errore_stampante(std::string_view v, const std::string& casa, impostazioni& imp) {
    const auto spazio = v.find_first_of(" \t");
    const std::string_view modo = v.substr(0, spazio);
    const std::string_view resto = spazio == std::string_view::npos ? std::string_view{} : senza_spazi(v.substr(spazio));
    if (modo == "porta" && resto.empty()) {
        imp.stampante = uscita_stampa::porta;
        imp.destinazione_stampa.clear();
        return {};
    }
    if (modo == "pdf") {
        if (resto.empty()) return "stampante = pdf vuole una directory (stampante = pdf ~/QSL)";
        std::string cartella(resto);
        if (cartella == "~") cartella = casa;
        else if (cartella.starts_with("~/")) cartella = casa + cartella.substr(1);
        if (!cartella.starts_with("/")) return "la directory di stampante = pdf va data intera, da / o da ~/";
        imp.stampante = uscita_stampa::pdf;
        imp.destinazione_stampa = cartella;
        return {};
    }
    if (modo == "lp") {
        // A CUPS queue name: it is handed to lp as one argument, and a
        // name that looked like an option must not become one.
        const bool sembra_opzione = !resto.empty() && resto.front() == '-';
        for (const char c : resto) {
            const auto u = static_cast<unsigned char>(c);
            if (sembra_opzione || !(std::isalnum(u) || c == '_' || c == '-' || c == '.'))
                return "la coda di stampante = lp vuole lettere, cifre, _ - e . (come le code di CUPS)";
        }
        imp.stampante = uscita_stampa::lp;
        imp.destinazione_stampa = resto;
        return {};
    }
    return "stampante vuole pdf DIRECTORY, lp [CODA] o porta, non \"" + std::string(v) + "\"";
}

std::string errore_backup(std::string_view v, impostazioni& imp) {
    int n = -1;
    const auto [fine, err] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (err != std::errc() || fine != v.data() + v.size() || n < 0 || n > 1000)
        return "backup vuole un numero da 0 (nessun backup) a 1000, non \"" + std::string(v) + "\"";
    imp.backup = n;
    return {};
}

// HOST or HOST:PORT into `host` and `porta` (left as it is without one);
// an IPv6 address in brackets when a port follows it ([::1]:4532), bare
// without one. Empty when it holds; `uso` when the form is wrong, or what
// is wrong with the port of `chiave`.
std::string indirizzo_e_porta(std::string_view indirizzo, std::string_view chiave, const std::string& uso,
                              std::string& host, int& porta) {
    std::string_view numero;
    if (indirizzo.starts_with('[')) {
        const auto chiusa = indirizzo.find(']');
        if (chiusa == std::string_view::npos) return uso;
        const std::string_view dopo = indirizzo.substr(chiusa + 1);
        if (!dopo.empty() && (dopo.front() != ':' || dopo.size() == 1)) return uso;
        if (!dopo.empty()) numero = dopo.substr(1);
        indirizzo = indirizzo.substr(1, chiusa - 1);
    } else if (const auto due_punti = indirizzo.rfind(':');
               due_punti != std::string_view::npos && indirizzo.find(':') == due_punti) {
        numero = indirizzo.substr(due_punti + 1);
        indirizzo = indirizzo.substr(0, due_punti);
        if (numero.empty()) return uso;
    }
    // A host name or an address, as getaddrinfo reads them: nothing a
    // shell would, nor a terminal take for a control sequence when shown.
    if (indirizzo.empty() || indirizzo.size() > 253) return uso;
    for (const char c : indirizzo) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '.' || c == '-' || c == '_' || c == ':' || c == '%')) return uso;
    }
    host = indirizzo;
    if (!numero.empty()) {
        int n = 0;
        const auto [fine, err] = std::from_chars(numero.data(), numero.data() + numero.size(), n);
        if (err != std::errc() || fine != numero.data() + numero.size() || n < 1 || n > 65535)
            return "la porta di " + std::string(chiave) + " va da 1 a 65535, non \"" + std::string(numero) + "\"";
        porta = n;
    }
    return {};
}

// rigctld, rigctld HOST, rigctld HOST:PORT.
std::string errore_radio(std::string_view v, impostazioni& imp) {
    const std::string uso = "radio vuole rigctld, rigctld HOST o rigctld HOST:PORTA, non \"" + std::string(v) + "\"";
    const auto spazio = v.find_first_of(" \t");
    if (v.substr(0, spazio) != "rigctld") return uso;
    rigctld r;
    const std::string_view indirizzo =
        spazio == std::string_view::npos ? std::string_view{} : senza_spazi(v.substr(spazio));
    if (!indirizzo.empty())
        if (std::string e = indirizzo_e_porta(indirizzo, "radio = rigctld", uso, r.host, r.porta); !e.empty())
            return e;
    imp.radio = r;
    return {};
}

// HOST or HOST:PORT.
std::string errore_cluster(std::string_view v, impostazioni& imp) {
    const std::string uso = "cluster vuole HOST o HOST:PORTA, non \"" + std::string(v) + "\"";
    nodo_cluster nodo;
    if (std::string e = indirizzo_e_porta(v, "cluster", uso, nodo.host, nodo.porta); !e.empty()) return e;
    imp.cluster = nodo;
    return {};
}

} // namespace

std::string cartella_di_casa() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

std::string cartella_xdg(const char* variabile, std::string_view sotto_casa) {
    const char* xdg = std::getenv(variabile);
    if (xdg && xdg[0] == '/') return xdg;
    return cartella_di_casa() + "/" + std::string(sotto_casa);
}

std::string percorso_predefinito() { return cartella_xdg("XDG_CONFIG_HOME", ".config") + "/quivo/quivo.conf"; }

lettura interpreta(std::string_view testo, const std::string& casa) {
    lettura esito;
    // An editor's UTF-8 byte-order mark is no part of the first line.
    if (testo.starts_with("\xEF\xBB\xBF")) testo.remove_prefix(3);
    struct {
        std::string_view chiave;
        int riga = 0;
    } gia_date[7] = {{"orario"}, {"nominativo"}, {"stampante"}, {"backup"}, {"carta"}, {"radio"}, {"cluster"}};
    int numero = 0;
    while (!testo.empty() || numero == 0) {
        ++numero;
        const auto a_capo = testo.find('\n');
        const std::string_view riga = senza_spazi(testo.substr(0, a_capo));
        testo = a_capo == std::string_view::npos ? std::string_view{} : testo.substr(a_capo + 1);
        if (riga.empty() || riga.front() == '#') {
            if (testo.empty()) break;
            continue;
        }
        auto sbaglia = [&](const std::string& perche) {
            esito.riuscita = false;
            esito.errore = "quivo.conf, riga " + std::to_string(numero) + ": " + perche;
            return esito;
        };
        const auto uguale = riga.find('=');
        if (uguale == std::string_view::npos) return sbaglia("manca \"=\": le righe sono chiave = valore");
        const std::string_view chiave = senza_spazi(riga.substr(0, uguale));
        const std::string_view valore = senza_spazi(riga.substr(uguale + 1));
        std::string perche;
        if (chiave == "orario") perche = errore_orario(valore, esito.valori);
        else if (chiave == "nominativo") perche = errore_nominativo(valore, esito.valori);
        else if (chiave == "stampante") perche = errore_stampante(valore, casa, esito.valori);
        else if (chiave == "backup") perche = errore_backup(valore, esito.valori);
        else if (chiave == "carta") perche = errore_carta(valore, esito.valori);
        else if (chiave == "radio") perche = errore_radio(valore, esito.valori);
        else if (chiave == "cluster") perche = errore_cluster(valore, esito.valori);
        else if (chiave.empty()) perche = "manca la chiave prima di \"=\"";
        else perche = "chiave sconosciuta \"" + std::string(chiave) + "\" (orario, nominativo, stampante, backup, carta, radio, cluster)";
        if (!perche.empty()) return sbaglia(perche);
        for (auto& g : gia_date) {
            if (g.chiave != chiave) continue;
            if (g.riga) return sbaglia(std::string(chiave) + " è già data alla riga " + std::to_string(g.riga));
            g.riga = numero;
        }
        if (testo.empty()) break;
    }
    // The node is logged in to with the station's call sign.
    if (esito.valori.cluster && esito.valori.nominativo.empty()) {
        esito.riuscita = false;
        esito.errore = "quivo.conf, riga " + std::to_string(gia_date[6].riga) +
                       ": cluster vuole anche nominativo = IL_TUO_NOMINATIVO, con cui entrare nel nodo";
    }
    return esito;
}

lettura leggi(const std::string& percorso) {
    lettura esito;
    auto sbaglia = [&](const std::string& perche) {
        esito.riuscita = false;
        esito.errore = percorso + ": " + perche;
        return esito;
    };
    // Without waiting: a FIFO's open would block until a writer came, before
    // fstat could tell it is no settings file. A regular file reads the
    // same either way.
    const base::descrittore f(base::ritenta([&] { return ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
    const int fd = f.fd();
    if (fd < 0) {
        if (errno == ENOENT) return esito;
        esito.errore_di_sistema = errno;
        return sbaglia("");
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return sbaglia("non è un file regolare");
    // A settings file is a few lines; a huge one is a mistake.
    constexpr off_t massimo = 64 * 1024;
    std::string testo;
    const int e = st.st_size > massimo ? EFBIG : base::leggi_intero(fd, massimo, testo);
    if (e == EFBIG) return sbaglia("il file supera i 64 KiB");
    if (e) {
        esito.errore_di_sistema = e;
        return sbaglia("");
    }
    return interpreta(testo, cartella_di_casa());
}

const impostazioni& correnti() { return valori_della_corsa; }

void imposta(const impostazioni& valori) { valori_della_corsa = valori; }

} // namespace settings

#include "cli/backup_commands.hpp"

#include "archive/archive_lock.hpp"
#include "backup/backup_folder.hpp"
#include "backup/restore.hpp"
#include "command/command_support.hpp"
#include "exchange/export_output.hpp"
#include "settings/settings_file.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cli {

const char* const uso_backup =
    "uso: quivo backup [-o FILE] [--list]\n"
    "  Scrive un backup dell'archivio: un file .tar.gz con country.lst, i file .cnt,\n"
    "  testo.qvo e un manifesto (nomi, misure, SHA-256), riletto e controllato prima\n"
    "  di prendere il suo nome. Senza -o va nella cartella dei backup,\n"
    "  $XDG_STATE_HOME/quivo/backups (~/.local/state/quivo/backups), con la data e\n"
    "  l'ora nel nome.\n"
    "  -o, --output FILE  il file da scrivere (sostituito solo a backup riuscito, mai\n"
    "                     se è un file dell'archivio; non -: il backup va riletto);\n"
    "                     una cartella: dentro, col nome datato\n"
    "  --list             elenca i backup della cartella dal più recente: data,\n"
    "                     misura, QSO\n"
    "  -h, --help         mostra questo aiuto\n"
    "Codici di uscita:\n"
    "  0  fatto\n"
    "  2  comando errato, o FILE è un file dell'archivio\n"
    "  4  archivio mancante\n"
    "  5  archivio in uso da QUIVO\n"
    "  6  errore di lettura o scrittura (nessun backup scritto)\n"
    "  7  memoria esaurita\n";

const char* const uso_restore =
    "uso: quivo restore FILE DIR\n"
    "  Rimette il backup FILE nella cartella DIR, che non deve esistere o dev'essere\n"
    "  vuota. Tutto il backup è controllato prima di scrivere: solo i nomi dei file\n"
    "  dell'archivio, nessun percorso o collegamento, misure e SHA-256 come dice il\n"
    "  manifesto. Se qualcosa non va, DIR resta com'era.\n"
    "  -h, --help   mostra questo aiuto\n"
    "Codici di uscita:\n"
    "  0  fatto\n"
    "  2  comando errato, o DIR non è vuota o contiene un archivio\n"
    "  3  FILE mancante, danneggiato o non un backup di QUIVO\n"
    "  6  errore di lettura o scrittura (DIR resta com'era)\n"
    "  7  memoria esaurita\n";

namespace {

command::esito codice_di(backup::guasto g) {
    switch (g) {
    case backup::guasto::nessuno: return command::esito::fatto;
    case backup::guasto::backup: return command::esito::file_da_leggere;
    case backup::guasto::destinazione: return command::esito::uso;
    case backup::guasto::archivio:
    case backup::guasto::uscita:
    case backup::guasto::interrotto: return command::esito::errore_file;
    }
    return command::esito::errore_file;
}

std::string misura_leggibile(std::uint64_t byte) {
    char b[32];
    const double kb = static_cast<double>(byte) / 1024;
    if (kb < 1024) std::snprintf(b, sizeof b, "%.1f kB", kb);
    else std::snprintf(b, sizeof b, "%.1f MB", kb / 1024);
    std::string s = b;
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

command::esito elenca() {
    const std::string cartella = backup::cartella_dei_backup();
    const auto v = backup::elenco_dei_backup(cartella);
    if (v.empty()) {
        std::printf("Nessun backup in %s\n", cartella.c_str());
    } else {
        std::printf("Backup in %s, dal più recente:\n", cartella.c_str());
        for (const auto& b : v) {
            if (!b.letto) {
                std::printf("%s  %s  illeggibile: %s\n", b.nome.c_str(), misura_leggibile(b.misura).c_str(),
                            b.perche.c_str());
                continue;
            }
            const auto t = static_cast<std::time_t>(b.m.secondi);
            std::tm tm{};
            ::localtime_r(&t, &tm);
            char data[32];
            std::strftime(data, sizeof data, "%d/%m/%Y %H:%M:%S", &tm);
            std::printf("%s  %s  %9s  %8ld QSO  %s\n", b.nome.c_str(), data, misura_leggibile(b.misura).c_str(),
                        b.m.qso, backup::mostrabile(b.m.archivio).c_str());
        }
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return command::esito::errore_file;
    return command::esito::fatto;
}

// Where -o sends the backup: into a folder it names, or onto the file
// (the one a link leads to). Empty `perche` when it may go there.
struct uscita_scelta {
    backup::destinazione dove;
    std::string perche;
    command::esito codice = command::esito::fatto;
};

uscita_scelta scegli_uscita(const std::string& uscita) {
    uscita_scelta s;
    const std::string p = command::percorso_utente(uscita);
    struct stat st;
    if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        s.dove.cartella = p;
        return s;
    }
    exchange::uscita_export controllo;
    if (const int e = controllo.trova(p)) {
        s.perche = uscita + ": " + (e == ENOENT ? std::string("la directory non esiste") : command::causa(e)) +
                   "; nessun backup scritto";
        s.codice = command::esito::errore_file;
        return s;
    }
    if (const std::string suo = controllo.file_dell_archivio(); !suo.empty()) {
        s.perche = "backup: " + uscita + " è il file " + suo + " dell'archivio: il backup non lo sovrascrive";
        s.codice = command::esito::uso;
        return s;
    }
    if (controllo.diretta()) {
        s.perche = "backup: " + uscita + " non è un file normale: il backup va riletto prima di avere un nome";
        s.codice = command::esito::uso;
        return s;
    }
    // The file a link leads to is replaced, not the link.
    char vero[PATH_MAX];
    s.dove.file = ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(p.c_str(), vero) ? vero : p;
    return s;
}

} // namespace

bool backup_nell_archivio(const command::parole& p) { return !p.ha("list"); }

command::errore esegui_backup(const command::parole& p) {
    const std::string uscita = p.valore("output");
    const bool elenco = p.ha("list");
    if (uscita == "-")
        return command::errore_di_uso(
            "backup: -o - non va bene: il backup va riletto prima di avere un nome, e lo standard output "
            "non si rilegge; indica un file",
            uso_backup);
    if (elenco && !uscita.empty())
        return command::errore_di_uso("backup: --list non scrive alcun backup, senza -o", uso_backup);
    if (elenco) return elenca();

    backup::destinazione dove;
    if (!uscita.empty()) {
        const uscita_scelta s = scegli_uscita(uscita);
        if (!s.perche.empty()) {
            if (s.codice == command::esito::uso) return command::errore_di_uso(s.perche, uso_backup);
            return {s.codice, s.perche};
        }
        dove = s.dove;
    }
    std::vector<std::string> nomi;
    if (command::errore e = command::lista_dei_paesi(nomi)) return e;
    // Nobody changes the archive while it is read.
    archive::blocco_archivio blocco;
    if (blocco.prendi() == EWOULDBLOCK) {
        return {command::esito::archivio_in_uso, command::archivio_in_uso()};
    }
    const backup::segnali_trattenuti trattenuti;
    // Into the backup folder, with the rotation of the automatic ones.
    const backup::esito x = dove.cartella.empty() && dove.file.empty()
                                ? backup::backup_nella_cartella(settings::correnti().backup)
                                : backup::scrivi_backup(dove);
    if (!x.riuscito()) {
        return {codice_di(x.tipo), "backup non riuscito: " + x.perche};
    }
    if (!x.avviso.empty()) command::messaggio(x.avviso);
    std::printf("Backup scritto: %s (%zu file, %ld QSO)\n", x.percorso.c_str(), x.file, x.qso);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return command::esito::errore_file;
    return command::esito::fatto;
}

command::errore esegui_restore(const command::parole& p) {
    const std::vector<std::string>& posti = p.argomenti();
    if (posti.size() != 2) return command::errore_di_uso("restore: vuole il backup e la cartella", uso_restore);
    if (posti[0].empty() || posti[1].empty())
        return command::errore_di_uso(posti[0].empty() ? "restore: il nome del backup è vuoto"
                                                        : "restore: il nome della cartella è vuoto",
                                       uso_restore);
    const backup::esito x =
        backup::ripristina(command::percorso_utente(posti[0]), command::percorso_utente(posti[1]));
    if (!x.riuscito()) {
        const std::string testo = "restore: " + x.perche + "; nulla è stato ripristinato";
        if (x.tipo == backup::guasto::destinazione) return command::errore_di_uso(testo, uso_restore);
        return {codice_di(x.tipo), testo};
    }
    std::printf("Ripristinato in %s: %zu file, %ld QSO\n", posti[1].c_str(), x.file, x.qso);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return command::esito::errore_file;
    return command::esito::fatto;
}

} // namespace cli

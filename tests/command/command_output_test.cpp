// The one writer of a command's output, on real files: a file is replaced
// only once the new one is whole, a failed write leaves it as it was with
// nothing beside it, an archive file or the settings file is refused
// before anything is opened, standard output and devices are written as
// they are.
#include "command/command_output.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using prova::leggi_file;
using prova::scrivi_file;

constexpr command::parole_uscita parole = {"prova", "nulla è stato scritto", "l'uscita è incompleta",
                                           "la prova non lo sovrascrive", "uso: quivo prova\n"};

// A folder's entries and their bytes.
std::map<std::string, std::string> voci(const fs::path& d) {
    std::map<std::string, std::string> v;
    for (const auto& e : fs::directory_iterator(d))
        v[e.path().filename().string()] = e.is_regular_file() && !e.is_symlink() ? leggi_file(e.path()) : "(altro)";
    return v;
}

// Writes `testo` whole: 0 or the errno.
int scrivi(int fd, const std::string& testo) {
    return ::write(fd, testo.data(), testo.size()) == static_cast<ssize_t>(testo.size()) ? 0 : errno;
}

// A name as the command line gives it: absolute, since a relative one is
// taken from the directory the program started in.
std::string qui(const prova::cartella_temporanea& dir, const std::string& nome) {
    return (dir.percorso() / nome).string();
}

TEST(UscitaDelComando, IlFileCambiaSoloAScritturaRiuscita) {
    prova::cartella_temporanea dir;
    const std::string x = qui(dir, "fuori/x.txt");
    fs::create_directory("fuori");
    scrivi_file("fuori/x.txt", "vecchio\n");
    fs::permissions("fuori/x.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Half written, then the write fails; a failure of the command's own;
    // memory running out half way.
    const struct {
        const char* come;
        std::function<int(int)> scrittura;
        std::string messaggio;
    } casi[] = {
        {"disco pieno", [](int fd) { return scrivi(fd, "mezzo") ? EIO : ENOSPC; },
         x + ": disco pieno; nulla è stato scritto"},
        {"già detto", [](int fd) { return scrivi(fd, "mezzo") ? EIO : command::gia_detto; },
         x + ": nulla è stato scritto"},
    };
    for (const auto& c : casi) {
        bool visto = false;
        const command::errore e = command::scrivi_uscita(x, parole, [&](int fd) {
            // Meanwhile the old file is there as it was.
            visto = leggi_file("fuori/x.txt") == "vecchio\n";
            return c.scrittura(fd);
        });
        EXPECT_TRUE(visto) << c.come;
        EXPECT_EQ(e.codice, command::esito::errore_file) << c.come;
        EXPECT_EQ(e.testo, c.messaggio) << c.come;
        EXPECT_EQ(voci("fuori"), (std::map<std::string, std::string>{{"x.txt", "vecchio\n"}})) << c.come;
    }
    EXPECT_THROW(command::scrivi_uscita(x, parole,
                                        [](int fd) -> int {
                                            if (scrivi(fd, "mezzo")) return EIO;
                                            throw std::bad_alloc();
                                        }),
                 std::bad_alloc);
    EXPECT_EQ(voci("fuori"), (std::map<std::string, std::string>{{"x.txt", "vecchio\n"}}));

    // Done: the new bytes under the old name, with its permissions.
    const command::errore e = command::scrivi_uscita(x, parole, [](int fd) { return scrivi(fd, "nuovo\n"); });
    EXPECT_FALSE(e) << e.testo;
    EXPECT_EQ(voci("fuori"), (std::map<std::string, std::string>{{"x.txt", "nuovo\n"}}));
    EXPECT_EQ(fs::status("fuori/x.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Through a link, the file it leads to.
    fs::create_symlink("x.txt", "fuori/verso");
    EXPECT_FALSE(command::scrivi_uscita(qui(dir, "fuori/verso"), parole, [](int fd) { return scrivi(fd, "terzo\n"); }));
    EXPECT_EQ(leggi_file("fuori/x.txt"), "terzo\n");
    EXPECT_TRUE(fs::is_symlink("fuori/verso"));
}

// An archive file (of the working directory, whatever the way to it) and
// the settings file are refused before anything is opened, with the
// command's usage; a folder that is not there is said as such.
TEST(UscitaDelComando, RifiutaLArchivioELeImpostazioni) {
    prova::cartella_temporanea dir;
    const fs::path conf = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quivo" / "quivo.conf";
    fs::create_directories(conf.parent_path());
    scrivi_file(conf, "orario = utc\n");
    scrivi_file("country.lst", prova::lista_di(3));
    scrivi_file("2.cnt", "#FINE");
    fs::create_directory("fuori");
    fs::create_symlink("../2.cnt", "fuori/al_paese");
    fs::create_hard_link(conf, "fuori/conf");
    const std::string al_paese = qui(dir, "fuori/al_paese"), conf_2 = qui(dir, "fuori/conf");
    const std::string manca = qui(dir, "manca/x.txt"), cartella = qui(dir, "fuori");
    const struct {
        std::string nome, testo;
        command::esito codice;
    } casi[] = {
        {qui(dir, "country.lst"),
         "prova: " + qui(dir, "country.lst") + " è il file country.lst dell'archivio: la prova non lo sovrascrive",
         command::esito::uso},
        {"/dev/../" + qui(dir, "7.CNT"),
         "prova: /dev/../" + qui(dir, "7.CNT") + " è il file 7.CNT dell'archivio: la prova non lo sovrascrive",
         command::esito::uso},
        {al_paese, "prova: " + al_paese + " è il file 2.cnt dell'archivio: la prova non lo sovrascrive",
         command::esito::uso},
        {conf.string(), "prova: " + conf.string() + " è il file delle impostazioni: la prova non lo sovrascrive",
         command::esito::uso},
        {conf_2, "prova: " + conf_2 + " è il file delle impostazioni: la prova non lo sovrascrive",
         command::esito::uso},
        {manca, manca + ": la directory non esiste; nulla è stato scritto", command::esito::errore_file},
        {cartella, cartella + ": è una cartella; nulla è stato scritto", command::esito::errore_file},
    };
    const auto prima = voci("."), fuori = voci("fuori");
    // Nor does an output become the settings file where there is none yet.
    const fs::path nuova = fs::path(std::getenv("XDG_CONFIG_HOME")) / "nuova";
    fs::create_directories(nuova / "quivo");
    for (const auto& c : casi) {
        bool chiamata = false;
        const command::errore e = command::scrivi_uscita(c.nome, parole, [&](int) {
            chiamata = true;
            return 0;
        });
        EXPECT_FALSE(chiamata) << c.nome;
        EXPECT_EQ(e.codice, c.codice) << c.nome;
        EXPECT_EQ(e.testo, c.testo) << c.nome;
        EXPECT_EQ(e.uso, c.codice == command::esito::uso ? parole.uso : nullptr) << c.nome;
        EXPECT_EQ(leggi_file(conf), "orario = utc\n");
        EXPECT_EQ(voci("fuori"), fuori) << c.nome;
    }
    const char* prima_xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string xdg = prima_xdg;
    ::setenv("XDG_CONFIG_HOME", nuova.c_str(), 1);
    const std::string nuovo_conf = (nuova / "quivo" / "quivo.conf").string();
    const command::errore n = command::scrivi_uscita(nuovo_conf, parole, [](int) { return 0; });
    ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    EXPECT_EQ(n.testo, "prova: " + nuovo_conf + " è il file delle impostazioni: la prova non lo sovrascrive");
    EXPECT_FALSE(fs::exists(nuovo_conf));
    EXPECT_EQ(voci("."), prima);
    // Any other name is an output like any other.
    EXPECT_FALSE(command::scrivi_uscita(qui(dir, "007.cnt"), parole, [](int fd) { return scrivi(fd, "x"); }));
    EXPECT_EQ(leggi_file("007.cnt"), "x");
}

// "-" is standard output and a device is written as it is: what could
// not be written is said as incomplete, and where to say what was written
// keeps clear of the output itself.
TEST(UscitaDelComando, StandardOutputEUnDispositivoPieni) {
    prova::cartella_temporanea dir;
    const std::string testo(100000, 'x');
    const auto scrittura = [&](int fd) { return scrivi(fd, testo); };
    command::uscita u;
    ASSERT_FALSE(u.trova("-", parole));
    EXPECT_TRUE(u.diretta());
    EXPECT_EQ(u.riepilogo(), stderr);
    // Standard output on a full disk, for the call.
    const int salvato = ::dup(STDOUT_FILENO);
    const int pieno = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(pieno, 0);
    ::dup2(pieno, STDOUT_FILENO);
    const command::errore e = u.scrivi(scrittura);
    ::dup2(salvato, STDOUT_FILENO);
    ::close(salvato);
    ::close(pieno);
    EXPECT_EQ(e.codice, command::esito::errore_file);
    EXPECT_EQ(e.testo, "standard output: disco pieno, l'uscita è incompleta");

    const command::errore d = command::scrivi_uscita("/dev/full", parole, scrittura);
    EXPECT_EQ(d.codice, command::esito::errore_file);
    EXPECT_EQ(d.testo, "/dev/full: disco pieno, l'uscita è incompleta");
    command::uscita nulla;
    ASSERT_FALSE(nulla.trova("/dev/null", parole));
    EXPECT_TRUE(nulla.diretta());
    EXPECT_EQ(nulla.riepilogo(), stdout);
    EXPECT_FALSE(nulla.scrivi(scrittura));
    EXPECT_TRUE(voci(".").empty());
}

} // namespace

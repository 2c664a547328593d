// The backups of the real binary: the one a run leaves when it changed
// the archive (and none when it did not), on ESC s and on an end signal,
// the one an import leaves before it writes, and the commands.
#include "exchange_support.hpp"
#include "program_pid.hpp"
#include "qso_typing.hpp"
#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using prova::sessione_tmux;

using file_per_nome = std::map<std::string, std::string>;

fs::path cartella_dei_backup() { return fs::path(std::getenv("XDG_STATE_HOME")) / "quivo" / "backups"; }

std::vector<fs::path> backup_fatti() {
    std::vector<fs::path> v;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cartella_dei_backup(), ec)) v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
}

// The archive's files, the lock aside.
file_per_nome archivio_in(const fs::path& d) {
    file_per_nome f;
    for (const auto& e : fs::directory_iterator(d))
        if (e.path().filename() != "quivo.lck") f[e.path().filename().string()] = prova::leggi_file(e.path());
    return f;
}

class BackupE2E : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
    fs::path archivio = dir.percorso() / "archivio";

    void SetUp() override {
        fs::create_directory(archivio);
        prova::scrivi_file(archivio / "country.lst", prova::lista_di(3));
        prova::scrivi_file(archivio / "1.cnt", prova::file_di({prova::record("01/02/1999", "10:00", "27125", "AM", "IT9ABC")}));
    }
    prova::esito quivo(const std::string& argomenti, const fs::path& dove) {
        return prova::esegui_in(dove, "'" QUIVO_BINARY "' " + argomenti, dir.percorso());
    }
    // What the backup holds, restored into a folder of its own.
    file_per_nome contenuto(const fs::path& b) {
        const fs::path dove = dir.percorso() / "ripristino";
        fs::remove_all(dove);
        const prova::esito r = quivo("restore '" + b.string() + "' '" + dove.string() + "'", dir.percorso());
        EXPECT_EQ(r.codice, 0) << r.errori;
        file_per_nome f = archivio_in(dove);
        fs::remove_all(dove);
        return f;
    }
    // A QSO for country 2, typed and confirmed.
    void un_qso(sessione_tmux& t) {
        ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
        t.tasti({"Down"});
        ASSERT_TRUE(prova::apri_il_modulo(t));
        prova::digita_qso(t, "0", "AB 12", "XY", "Roma", "1");
        ASSERT_TRUE(t.aspetta("E = Confermi e ritorni ai prefissi")) << t.schermo();
        t.testo("e");
        ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    }
};

TEST_F(BackupE2E, UnaCorsaCheCambiaLArchivioLasciaUnBackupLeAltreNo) {
    {
        // Looked at, nothing changed: no backup.
        sessione_tmux t(archivio, QUIVO_BINARY);
        ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
        t.tasti({"Enter"});
        ASSERT_TRUE(t.aspetta("QSO totali: 1")) << t.schermo();
        t.tasti({"Space"});
        ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
        EXPECT_EQ(t.esci(), 0);
    }
    EXPECT_TRUE(backup_fatti().empty());
    {
        sessione_tmux t(archivio, QUIVO_BINARY);
        un_qso(t);
        EXPECT_EQ(t.esci(), 0);
        // The normal screen is as clean as ever.
        EXPECT_EQ(t.schermo().find_first_not_of(" \n"), std::string::npos) << t.schermo();
    }
    const auto fatti = backup_fatti();
    ASSERT_EQ(fatti.size(), 1u);
    // The archive as the run left it, the new QSO in it.
    const file_per_nome ora = archivio_in(archivio);
    ASSERT_TRUE(ora.count("2.cnt"));
    EXPECT_EQ(contenuto(fatti[0]), ora);
}

TEST_F(BackupE2E, UnSegnaleDiFineDopoUnCambiamentoLasciaIlBackup) {
    for (const int segnale : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(segnale);
        fs::remove_all(cartella_dei_backup());
        fs::remove(archivio / "2.cnt");
        sessione_tmux t(archivio, QUIVO_BINARY);
        un_qso(t);
        const pid_t pid = prova::pid_di_quivo(archivio);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, segnale), 0);
        EXPECT_EQ(t.aspetta_fine(), 128 + segnale);
        const auto fatti = backup_fatti();
        ASSERT_EQ(fatti.size(), 1u);
        EXPECT_EQ(contenuto(fatti[0]), archivio_in(archivio));
    }
}

TEST_F(BackupE2E, UnBackupNonRiuscitoLoDiceInUnaRigaEIlProgrammaFinisce) {
    // The folder's place taken by a file.
    fs::create_directories(cartella_dei_backup().parent_path());
    prova::scrivi_file(cartella_dei_backup(), "");
    sessione_tmux t(archivio, QUIVO_BINARY);
    un_qso(t);
    EXPECT_EQ(t.esci(), 0);
    EXPECT_TRUE(t.aspetta("QUIVO: backup non riuscito: ")) << t.schermo();
    EXPECT_TRUE(prova::esiste(archivio / "2.cnt"));
}

TEST_F(BackupE2E, LImportazioneFaUnBackupPrimaDiScrivere) {
    const fs::path log = dir.percorso() / "log.adi";
    prova::scrivi_file(log, "<EOH>\n<CALL:6>IZ0XYZ <QSO_DATE:8>20010203 <TIME_ON:4>1200 <FREQ:6>27.125 "
                            "<MODE:2>AM <COUNTRY:7>Paese 3 <EOR>\n");
    const file_per_nome prima = archivio_in(archivio);
    // A trial writes nothing, and makes no backup.
    EXPECT_EQ(quivo("import --dry-run '" + log.string() + "'", archivio).codice, 0);
    EXPECT_TRUE(backup_fatti().empty());
    const prova::esito r = quivo("import '" + log.string() + "'", archivio);
    EXPECT_EQ(r.codice, 0) << r.errori;
    EXPECT_EQ(r.errori, "");
    ASSERT_TRUE(prova::esiste(archivio / "3.cnt"));
    auto fatti = backup_fatti();
    ASSERT_EQ(fatti.size(), 1u);
    // The archive as it was before the import.
    EXPECT_EQ(contenuto(fatti[0]), prima);
    // Nothing new to write (all duplicates): no backup either.
    EXPECT_EQ(quivo("import '" + log.string() + "'", archivio).codice, 0);
    EXPECT_EQ(backup_fatti().size(), 1u);

    // A backup that can't be made is said, and the import goes on.
    fs::remove_all(cartella_dei_backup());
    prova::scrivi_file(cartella_dei_backup(), "");
    prova::scrivi_file(log, "<EOH>\n<CALL:6>IZ0QQQ <QSO_DATE:8>20010203 <TIME_ON:4>1300 <FREQ:6>27.125 "
                            "<MODE:2>AM <COUNTRY:7>Paese 3 <EOR>\n");
    const prova::esito f = quivo("import '" + log.string() + "'", archivio);
    EXPECT_EQ(f.codice, 0) << f.errori;
    EXPECT_NE(f.errori.find("quivo: backup non riuscito: "), std::string::npos) << f.errori;
    EXPECT_NE(f.errori.find("; l'importazione prosegue\n"), std::string::npos) << f.errori;
    EXPECT_NE(prova::leggi_file(archivio / "3.cnt").find("IZ0QQQ"), std::string::npos);
}

TEST_F(BackupE2E, ComandiBackupElencoERipristino) {
    // Never over an archive file, by any name.
    const std::string uno = prova::leggi_file(archivio / "1.cnt");
    for (const char* nome : {"1.cnt", "COUNTRY.LST", "testo.qvo"}) {
        const prova::esito r = quivo(std::string("backup -o ") + nome, archivio);
        EXPECT_EQ(r.codice, 2) << nome << r.errori;
        EXPECT_NE(r.errori.find("il backup non lo sovrascrive"), std::string::npos) << r.errori;
    }
    EXPECT_EQ(prova::leggi_file(archivio / "1.cnt"), uno);
    EXPECT_FALSE(prova::esiste(archivio / "testo.qvo"));

    {
        // Not while the logbook holds the archive: it could copy a change half made.
        sessione_tmux t(archivio, QUIVO_BINARY);
        ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
        const pid_t pid = prova::pid_di_quivo(archivio);
        const prova::esito in_uso = quivo("backup", archivio);
        EXPECT_EQ(in_uso.codice, 5) << in_uso.errori;
        EXPECT_EQ(in_uso.errori, "quivo: l'archivio è in uso: QUIVO è aperto su questa cartella (processo " +
                                     std::to_string(pid) + "); chiudilo e riprova\n");
        EXPECT_EQ(t.esci(), 0);
    }
    EXPECT_TRUE(backup_fatti().empty());
    const prova::esito b = quivo("backup", archivio);
    EXPECT_EQ(b.codice, 0) << b.errori;
    EXPECT_NE(b.uscita.find("Backup scritto: " + cartella_dei_backup().string() + "/quivo-"), std::string::npos)
        << b.uscita;
    EXPECT_NE(b.uscita.find("(2 file, 1 QSO)"), std::string::npos) << b.uscita;
    const prova::esito o = quivo("backup -o ../copia.tar.gz", archivio);
    EXPECT_EQ(o.codice, 0) << o.errori;
    EXPECT_EQ(contenuto(dir.percorso() / "copia.tar.gz"), archivio_in(archivio));

    const prova::esito l = quivo("backup --list", dir.percorso());
    EXPECT_EQ(l.codice, 0) << l.errori;
    EXPECT_NE(l.uscita.find("Backup in " + cartella_dei_backup().string()), std::string::npos) << l.uscita;
    EXPECT_NE(l.uscita.find("       1 QSO  " + fs::canonical(archivio).string()), std::string::npos) << l.uscita;

    // The exit codes of restore.
    fs::create_directory(dir.percorso() / "piena");
    prova::scrivi_file(dir.percorso() / "piena" / "x", "");
    prova::scrivi_file(dir.percorso() / "rotto.tar.gz", "niente");
    struct caso {
        std::string argomenti;
        int codice;
        const char* messaggio;
    };
    for (const caso& c : {caso{"restore copia.tar.gz piena", 2, "non è vuota"},
                          caso{"restore copia.tar.gz archivio", 2, "contiene già un archivio"},
                          caso{"restore manca.tar.gz nuova", 3, "file non trovato"},
                          caso{"restore rotto.tar.gz nuova", 3, "non è un backup di QUIVO"},
                          caso{"restore copia.tar.gz", 2, "vuole il backup e la cartella"},
                          caso{"restore copia.tar.gz ''", 2, "il nome della cartella è vuoto"},
                          caso{"restore '' nuova", 2, "il nome del backup è vuoto"},
                          caso{"backup --bah", 2, "opzione sconosciuta: --bah"}}) {
        const prova::esito r = quivo(c.argomenti, dir.percorso());
        EXPECT_EQ(r.codice, c.codice) << c.argomenti << "\n" << r.errori;
        EXPECT_NE(r.errori.find(c.messaggio), std::string::npos) << c.argomenti << "\n" << r.errori;
    }
    EXPECT_FALSE(prova::esiste(dir.percorso() / "nuova"));
    // Standard output can't be read back: no file named "-" either.
    const prova::esito meno = quivo("backup -o -", archivio);
    EXPECT_EQ(meno.codice, 2) << meno.errori;
    EXPECT_NE(meno.errori.find("il backup va riletto prima di avere un nome"), std::string::npos) << meno.errori;
    EXPECT_EQ(meno.uscita, "");
    EXPECT_FALSE(prova::esiste(archivio / "-"));
    const prova::esito r = quivo("restore copia.tar.gz nuova", dir.percorso());
    EXPECT_EQ(r.codice, 0) << r.errori;
    EXPECT_EQ(r.uscita, "Ripristinato in nuova: 2 file, 1 QSO\n");
}

// A sheet that is a FIFO is no sheet: the command and the backup before an
// import leave it out and say so, once each.
TEST_F(BackupE2E, UnFoglioCheEUnaFifoRestaFuoriDalBackup) {
    ASSERT_EQ(::mkfifo((archivio / "testo.qvo").c_str(), 0600), 0);
    const std::string detto = "quivo: testo.qvo: non è un file normale, lasciato fuori dal backup";
    const prova::esito b = quivo("backup", archivio);
    EXPECT_EQ(b.codice, 0) << b.errori;
    EXPECT_EQ(b.errori, detto + "\n");
    EXPECT_NE(b.uscita.find("(2 file, 1 QSO)"), std::string::npos) << b.uscita;
    const fs::path log = dir.percorso() / "log.adi";
    prova::scrivi_file(log, "<EOH>\n<CALL:6>IZ0XYZ <QSO_DATE:8>20010203 <TIME_ON:4>1200 <FREQ:6>27.125 "
                            "<MODE:2>AM <COUNTRY:7>Paese 3 <EOR>\n");
    const prova::esito i = quivo("import '" + log.string() + "'", archivio);
    EXPECT_EQ(i.codice, 0) << i.errori;
    EXPECT_EQ(i.errori, detto + "; l'importazione prosegue\n");
    EXPECT_EQ(backup_fatti().size(), 2u);
}

// A command that holds the archive is named, with its process: here an
// import waiting for its standard input.
TEST_F(BackupE2E, UnArchivioInUsoDiceChiLoTiene) {
    const fs::path ingresso = dir.percorso() / "ingresso";
    ASSERT_EQ(::mkfifo(ingresso.c_str(), 0600), 0);
    const std::string riga = "cd '" + archivio.string() + "' && exec '" QUIVO_BINARY "' import - <'" +
                             ingresso.string() + "' >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(riga.c_str()), 0);
    int scrive = -1;
    const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((scrive = ::open(ingresso.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
           std::chrono::steady_clock::now() < fine)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(scrive, 0) << "the import never opened its input";
    const pid_t pid = prova::pid_di_quivo(archivio);
    ASSERT_GT(pid, 0);
    const std::string record = std::to_string(pid) + " quivo import\n";
    while (prova::leggi_file(archivio / "quivo.lck") != record && std::chrono::steady_clock::now() < fine)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const prova::esito r = quivo("backup", archivio);
    ::close(scrive);
    EXPECT_EQ(r.codice, 5) << r.errori;
    EXPECT_EQ(r.errori, "quivo: l'archivio è in uso: quivo import (processo " + std::to_string(pid) +
                            ") ci sta lavorando; riprova quando avrà finito\n");
    // Once it has ended, the backup goes.
    while (prova::pid_di_quivo(archivio, 0) > 0 && std::chrono::steady_clock::now() < fine)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(quivo("backup", archivio).codice, 0);
}

// Listing the backups writes nothing: it works in the program's own data
// folder too, where a backup of it is refused.
TEST_F(BackupE2E, LElencoVaAncheNellaCartellaDeiDati) {
    const fs::path dati = dir.percorso() / "inst/share/quivo-data", binario = dir.percorso() / "inst/bin/quivo";
    fs::create_directories(dati);
    fs::create_directories(binario.parent_path());
    fs::copy_file(QUIVO_BINARY, binario);
    prova::scrivi_file(dati / "country.lst", prova::lista_di(3));
    ASSERT_EQ(quivo("backup", archivio).codice, 0);
    const prova::esito l = prova::esegui_in(dati, "'" + binario.string() + "' backup --list", dir.percorso());
    EXPECT_EQ(l.codice, 0) << l.errori;
    EXPECT_NE(l.uscita.find("Backup in " + cartella_dei_backup().string() + ", dal più recente:\n"), std::string::npos)
        << l.uscita;
    const prova::esito b = prova::esegui_in(dati, "'" + binario.string() + "' backup", dir.percorso());
    EXPECT_EQ(b.codice, 1);
    EXPECT_NE(b.errori.find("è la directory dei dati di QUIVO"), std::string::npos) << b.errori;
    std::vector<std::string> li;
    for (const auto& e : fs::directory_iterator(dati)) li.push_back(e.path().filename().string());
    EXPECT_EQ(li, std::vector<std::string>{"country.lst"});
}

// A backup folder on a read-only file system (a mount of the test's own,
// in a namespace of its own) is named as such, not as the archive.
TEST_F(BackupE2E, UnaCartellaDeiBackupInSolaLetturaLoDice) {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no mount namespace here";
    const std::string c = cartella_dei_backup().string();
    fs::create_directories(c);
    const prova::esito r = quivo("backup", archivio);
    ASSERT_EQ(r.codice, 0) << r.errori;
    const prova::esito ro = prova::esegui_in(archivio, "unshare -rm sh -c \"mount --bind -o ro '" + c + "' '" + c +
                                                           "' && exec '" QUIVO_BINARY "' backup\"",
                                             dir.percorso());
    EXPECT_EQ(ro.codice, 6) << ro.errori;
    EXPECT_EQ(ro.errori, "quivo: backup non riuscito: " + c + ": in sola lettura\n");
    EXPECT_EQ(backup_fatti().size(), 1u);
}

} // namespace

// A fresh account, as the desktop entry meets it: the first start makes
// the archive and says where; the program's own data folder is never an
// archive; the station's clock fills the date and time of a QSO.
#include "support/temp_dir.hpp"
#include "qso_typing.hpp"
#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using prova::sessione_tmux;

std::string lista_di_serie() { return prova::leggi_file(fs::path(QUIVO_DATA_DIR) / "country.lst"); }

std::string nomi_in(const fs::path& cartella) {
    std::string nomi;
    for (const auto& f : fs::directory_iterator(cartella)) nomi += f.path().filename().string() + "\n";
    return nomi;
}

TEST(PrimoAvvioE2E, AvvisoPoiListaNellArchivioPredefinito) {
    prova::cartella_temporanea dir;
    fs::create_directories(dir.percorso() / "casa");
    fs::create_directories(dir.percorso() / "lavoro");
    const fs::path archivio = dir.percorso() / "casa/dati/quivo";
    const std::string comando = "env HOME=" + (dir.percorso() / "casa").string() +
                                " XDG_DATA_HOME=" + (dir.percorso() / "casa/dati").string() + " " + QUIVO_BINARY;
    {
        sessione_tmux t(dir.percorso() / "lavoro", comando);
        ASSERT_TRUE(t.aspetta("Benvenuto in QUIVO!")) << t.schermo();
        EXPECT_NE(t.riga(14).find("~/dati/quivo"), std::string::npos) << t.schermo();
        EXPECT_NE(t.riga(17).find("Premi INVIO per continuare"), std::string::npos) << t.schermo();
        EXPECT_EQ(prova::leggi_file(archivio / "country.lst"), lista_di_serie());
        // Only INVIO goes on.
        t.testo("x");
        t.tasti({"Escape"});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(t.schermo().find("Exit to DOS"), std::string::npos) << t.schermo();
        t.tasti({"Enter"});
        ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
        EXPECT_NE(t.riga(7).find("Italia"), std::string::npos) << t.schermo();
        EXPECT_EQ(t.esci(), 0) << t.schermo();
    }
    // Said once: the next start opens the list at once.
    {
        sessione_tmux t(dir.percorso() / "lavoro", comando);
        ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
        EXPECT_EQ(t.schermo().find("Benvenuto"), std::string::npos) << t.schermo();
        EXPECT_EQ(t.esci(), 0) << t.schermo();
    }
    EXPECT_EQ(nomi_in(dir.percorso() / "lavoro"), "");
    EXPECT_EQ(prova::leggi_file(archivio / "country.lst"), lista_di_serie());
}

// Started where its shipped list lies (a copy of the program with its
// share/quivo-data beside it), the logbook refuses before it takes the terminal.
TEST(PrimoAvvioE2E, LaCartellaDeiDatiNonDiventaUnArchivio) {
    prova::cartella_temporanea dir;
    const fs::path dati = dir.percorso() / "inst/share/quivo-data";
    fs::create_directories(dir.percorso() / "inst/bin");
    fs::create_directories(dati);
    fs::copy_file(QUIVO_BINARY, dir.percorso() / "inst/bin/quivo");
    fs::copy_file(fs::path(QUIVO_DATA_DIR) / "country.lst", dati / "country.lst");
    sessione_tmux t(dati, "sh -c 'env HOME=" + dir.percorso().string() + " " +
                              (dir.percorso() / "inst/bin/quivo").string() + "; e=$?; sleep 0.5; exit $e'");
    EXPECT_EQ(t.aspetta_fine(), 1) << t.schermo();
    // The line may wrap in the pane, anywhere: the folder is in TMPDIR.
    EXPECT_NE(t.schermo_unito().find("dei dati di QUIVO, non un archivio"), std::string::npos) << t.schermo();
    EXPECT_EQ(nomi_in(dati), "country.lst\n");
}

// The system's reading of the clock, by date(1): "dd/mm/yyyy_hh:mm", as
// the record stores it.
std::string adesso(const std::string& tz, bool utc) {
    std::vector<std::string> argv = {"env", "TZ=" + tz, "date", "+%d/%m/%Y_%H:%M"};
    if (utc) argv.insert(argv.begin() + 3, "-u");
    std::string s = prova::esegui_comando(argv);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// Polls the file until `pronto` says yes; what it holds at the end.
template <class F> std::string aspetta_file(const fs::path& p, F pronto) {
    std::string s;
    for (int i = 0; i < 100; ++i) {
        s = prova::esiste(p) ? prova::leggi_file(p) : std::string();
        if (pronto(s)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return s;
}

// With orario in quivo.conf, ENTER on the empty date and hour fields of a
// new QSO and of the editor takes that clock's date and time, in a zone
// fourteen hours from UTC so that the two clocks differ in both.
TEST(OrologioE2E, DataEOraDellaStazioneNelModuloENellEditor) {
    const std::string vecchio = "01/01/2001_10:00_27000_AM____K1____________Nome_________Qth____________Sn";
    for (const char* orario : {"utc", "locale"}) {
        SCOPED_TRACE(orario);
        const bool utc = std::string(orario) == "utc";
        const std::string tz = "<+14>-14";
        prova::cartella_temporanea dir;
        fs::create_directories(dir.percorso() / "config/quivo");
        prova::scrivi_file(dir.percorso() / "config/quivo/quivo.conf", std::string("orario = ") + orario + "\n");
        prova::scrivi_file(dir.percorso() / "country.lst", prova::lista_di(3));
        const fs::path file = dir.percorso() / "1.cnt";
        prova::scrivi_file(file, vecchio + "\r\n#FINE");
        sessione_tmux t(dir.percorso(), "env HOME=" + dir.percorso().string() + " XDG_CONFIG_HOME=" +
                                            (dir.percorso() / "config").string() + " TZ='" + tz + "' " +
                                            QUIVO_BINARY);
        ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
        const std::string prima = adesso(tz, utc);

        // A new QSO: ENTER, ENTER, then the rest typed.
        ASSERT_TRUE(prova::apri_il_modulo(t));
        t.tasti({"Enter", "Enter"});
        t.testo("27155");
        t.tasti({"Enter"});
        t.testo("0");
        t.testo("AB1");
        t.tasti({"Enter", "Enter", "Enter"});
        t.testo("0");
        ASSERT_TRUE(t.aspetta("E = Confermi e ritorni ai prefissi")) << t.schermo();
        const std::string riga_data = t.riga(11), riga_ora = t.riga(12);
        t.testo("e");
        const std::string nuovo = aspetta_file(file, [](const std::string& s) { return s.size() > 80; });
        ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();

        // The editor: the date field chosen and ENTER, then the time.
        ASSERT_TRUE(prova::apri_il_primo_qso(t, 2));
        t.tasti({"Enter", "Enter"});
        aspetta_file(file, [&](const std::string& s) { return !s.starts_with("01/01/2001"); });
        ASSERT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
        t.tasti({"Down"});
        ASSERT_TRUE(t.aspetta("►Ora◄")) << t.schermo();
        t.tasti({"Enter", "Enter"});
        const std::string cambiato =
            aspetta_file(file, [&](const std::string& s) { return s.size() > 16 && s.substr(11, 5) != "10:00"; });
        ASSERT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
        t.tasti({"Escape"});
        ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
        EXPECT_EQ(t.esci(), 0) << t.schermo();
        const std::string dopo = adesso(tz, utc);

        // Each value is one of the two readings (a minute may turn meanwhile).
        auto letto = [&](const std::string& valore, std::size_t da, std::size_t quanti) {
            return valore == prima.substr(da, quanti) || valore == dopo.substr(da, quanti);
        };
        ASSERT_GT(nuovo.size(), 2 * 75u) << nuovo;
        const std::string registrato = nuovo.substr(75, 73);
        EXPECT_TRUE(letto(registrato.substr(0, 10), 0, 10)) << registrato << " " << prima << " " << dopo;
        EXPECT_TRUE(letto(registrato.substr(11, 5), 11, 5)) << registrato << " " << prima << " " << dopo;
        EXPECT_EQ(registrato.substr(16), "_27155_USB___AB1" + std::string(10, '_') + "_" + std::string(12, '_') +
                                             "_" + std::string(13, '_') + "__Sn");
        // On the screen as typed.
        EXPECT_NE(riga_data.find(registrato.substr(0, 10)), std::string::npos) << riga_data;
        EXPECT_NE(riga_ora.find(registrato.substr(11, 5)), std::string::npos) << riga_ora;

        ASSERT_GT(cambiato.size(), 75u) << cambiato;
        EXPECT_TRUE(letto(cambiato.substr(0, 10), 0, 10)) << cambiato << " " << prima << " " << dopo;
        EXPECT_TRUE(letto(cambiato.substr(11, 5), 11, 5)) << cambiato << " " << prima << " " << dopo;
        EXPECT_EQ(cambiato.substr(16, 57), vecchio.substr(16));
    }
}

} // namespace

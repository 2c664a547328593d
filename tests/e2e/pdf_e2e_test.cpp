// quivo pdf and the printer setting: printouts as PDF, read back with
// poppler's tools; the printer dialogue in a real terminal.
#include "e2e/paper_support.hpp"
#include "platform/cp437.hpp"
#include "support/sanitizer.hpp"
#include "support/cups_scheduler.hpp"
#include "support/temp_dir.hpp"
#include "qso_typing.hpp"
#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using platform::cp437;

namespace fs = std::filesystem;

const std::string quivo = std::string("'") + QUIVO_BINARY + "'";
const std::string testata =
    "\n\rQUIVO * Quinzaretto Log * By CB-Linux\n\r-------------------------------------\n\r";

void impostazioni(const std::string& testo) {
    const fs::path d = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quivo";
    fs::create_directories(d);
    prova::scrivi_file(d / "quivo.conf", testo);
}

// Two printouts, as lpt1.prn collects them: a card's frame and a list
// with accented names.
std::string due_stampe() {
    return testata + std::string(cp437("╔════╤═══╗\n\r║ TO │ è ║\n\r╚════╧═══╝\n\r").vista()) + testata +
           std::string(cp437("  1]     Città del Vaticano\n\r  2]     Perù\n\r").vista());
}

TEST(StampaPdf, UnaPaginaPerStampaConIGlifiGiusti) {
    RICHIEDE_POPPLER();
    prova::cartella_temporanea dir;
    prova::scrivi_file(dir.percorso() / "country.lst", prova::lista_di(2));
    prova::scrivi_file(dir.percorso() / "lpt1.prn", due_stampe());
    const prova::esito e = prova::esegui_in(dir.percorso(), quivo + " pdf --paper letter", dir.percorso());
    ASSERT_EQ(e.codice, 0) << e.errori;
    const fs::path pdf = dir.percorso() / "lpt1.pdf";
    EXPECT_EQ(prova::pdfinfo(pdf, dir.percorso(), "Pages"), "2");
    EXPECT_NE(prova::pdfinfo(pdf, dir.percorso(), "Page size").find("(letter)"), std::string::npos);
    EXPECT_NE(prova::strumento("pdffonts '" + pdf.string() + "'", dir.percorso()).find("DejaVuSansMono"),
              std::string::npos);
    const std::string testo = prova::strumento("pdftotext -layout '" + pdf.string() + "' -", dir.percorso());
    const auto pagina_due = testo.find('\f');
    ASSERT_NE(pagina_due, std::string::npos) << testo;
    EXPECT_NE(testo.find("╔════╤═══╗"), std::string::npos) << testo;
    EXPECT_NE(testo.find("║ TO │ è ║"), std::string::npos) << testo;
    EXPECT_LT(testo.find("╚════╧═══╝"), pagina_due) << testo;
    EXPECT_GT(testo.find("Città del Vaticano"), pagina_due) << testo;
    EXPECT_NE(testo.find("Perù"), std::string::npos) << testo;
}

// The paper: --paper, else `carta` of quivo.conf, else the locale's
// (a US locale built into the test's folder), else A4; and a Title.
TEST(StampaPdf, LaCartaDaQuivoConfODalLocaleEIlTitolo) {
    RICHIEDE_POPPLER();
    prova::cartella_temporanea dir;
    prova::scrivi_file(dir.percorso() / "lpt1.prn", due_stampe());
    const bool locale_usa =
        prova::comando_presente("localedef") &&
        prova::esegui_in(dir.percorso(), "localedef -i en_US -f UTF-8 '" + (dir.percorso() / "en_US.UTF-8").string() + "'",
                         dir.percorso()).codice == 0;
    const auto carta = [&](const std::string& conf, const std::string& prima, const std::string& opzioni) {
        impostazioni(conf);
        const fs::path pdf = dir.percorso() / "p.pdf";
        fs::remove(pdf);
        const prova::esito e = prova::esegui_in(dir.percorso(), "env -u LC_ALL " + prima + " " + quivo + " pdf -o p.pdf " + opzioni,
                                                dir.percorso());
        EXPECT_EQ(e.codice, 0) << e.errori;
        return prova::pdfinfo(pdf, dir.percorso(), "Page size");
    };
    const std::string usa = "LOCPATH='" + dir.percorso().string() + "' LC_PAPER=en_US.UTF-8";
    EXPECT_NE(carta("", "LC_PAPER=C", "").find("(A4)"), std::string::npos);
    EXPECT_NE(carta("carta = letter\n", "LC_PAPER=C", "").find("(letter)"), std::string::npos);
    EXPECT_NE(carta("carta = letter\n", "LC_PAPER=C", "--paper a4").find("(A4)"), std::string::npos);
    if (locale_usa) {
        EXPECT_NE(carta("", usa, "").find("(letter)"), std::string::npos);
        EXPECT_NE(carta("carta = a4\n", usa, "").find("(A4)"), std::string::npos);
    }
    EXPECT_TRUE(std::regex_match(prova::pdfinfo(dir.percorso() / "p.pdf", dir.percorso(), "Title"),
                                 std::regex(R"(Stampa QUIVO, \d{4}-\d\d-\d\d)")))
        << prova::pdfinfo(dir.percorso() / "p.pdf", dir.percorso(), "Title");
}

// Without -o the PDF takes the next free name: the one of the last run
// stays as it was.
TEST(StampaPdf, IlNomePredefinitoNonSostituisceUnFile) {
    prova::cartella_temporanea dir;
    prova::scrivi_file(dir.percorso() / "lpt1.prn", due_stampe());
    prova::scrivi_file(dir.percorso() / "lpt1.pdf", "il PDF di ieri");
    const prova::esito e = prova::esegui_in(dir.percorso(), quivo + " pdf", dir.percorso());
    ASSERT_EQ(e.codice, 0) << e.errori;
    EXPECT_TRUE(prova::leggi_file(dir.percorso() / "lpt1.pdf") == "il PDF di ieri") << "lpt1.pdf was written over";
    EXPECT_TRUE(prova::leggi_file(dir.percorso() / "lpt1-2.pdf").starts_with("%PDF-"));
    EXPECT_NE(e.uscita.find("PDF scritto in lpt1-2.pdf"), std::string::npos) << e.uscita;
}

// A stream that never ends stops at the import's bound, with its words,
// and what was read is never held: the pages are drawn as they come. The
// cap on memory keeps a reader that holds it all from taking the machine's.
TEST(StampaPdf, UnFlussoSenzaFineSiFermaAlLimiteDellImport) {
    prova::cartella_temporanea dir;
    if (prova::con_address_sanitizer()) GTEST_SKIP() << "the address sanitizer cannot run under an address space limit";
    const prova::esito e = prova::esegui_in(dir.percorso(), "ulimit -v 1000000; " + quivo + " pdf - -o zero.pdf",
                                            dir.percorso(), "/dev/zero");
    EXPECT_EQ(e.codice, 3) << e.errori;
    EXPECT_NE(e.errori.find("standard input: più lungo di 1 GiB, il massimo che si legge da una pipe o da un "
                            "dispositivo; salvalo prima in un file; nessun PDF è stato scritto"),
              std::string::npos)
        << e.errori;
    EXPECT_FALSE(prova::esiste(dir.percorso() / "zero.pdf"));
}

TEST(StampaPdf, NullaDaStampareENomiSbagliati) {
    prova::cartella_temporanea dir;
    prova::scrivi_file(dir.percorso() / "vuoto.prn", "\n\r\n\r");
    prova::esito e = prova::esegui_in(dir.percorso(), quivo + " pdf vuoto.prn", dir.percorso());
    EXPECT_EQ(e.codice, 1) << e.errori;
    EXPECT_FALSE(prova::esiste(dir.percorso() / "vuoto.pdf"));
    e = prova::esegui_in(dir.percorso(), quivo + " pdf manca.prn", dir.percorso());
    EXPECT_EQ(e.codice, 3) << e.errori;
    e = prova::esegui_in(dir.percorso(), quivo + " pdf --paper a3 vuoto.prn", dir.percorso());
    EXPECT_EQ(e.codice, 2) << e.errori;
}

// The QSL card of a QSO, printed from the editor with F1.
void stampa_la_qsl(prova::sessione_tmux& t) {
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    ASSERT_TRUE(prova::apri_il_primo_qso(t, 1));
    t.tasti({"F1"});
    ASSERT_TRUE(t.aspetta("Quando sei pronto premi INVIO.")) << t.schermo();
    t.tasti({"Enter"});
}

struct archivio_con_un_qso {
    prova::cartella_temporanea dir;
    archivio_con_un_qso() {
        prova::scrivi_file(dir.percorso() / "country.lst", prova::lista_di(2));
        prova::scrivi_file(dir.percorso() / "1.cnt",
                           prova::file_di({prova::record("05/03/1998", "14:07", "27155", "USB", "AB 12", "XY", "ZZ")}));
    }
};

// The PDFs a folder holds.
std::vector<fs::path> pdf_in(const fs::path& d) {
    std::vector<fs::path> v;
    for (const auto& f : fs::directory_iterator(d))
        if (f.path().extension() == ".pdf") v.push_back(f.path());
    return v;
}

TEST(StampantePdf, LaQslDiventaUnPdfNellaCartella) {
    RICHIEDE_POPPLER();
    archivio_con_un_qso a;
    const fs::path cartella = a.dir.percorso() / "QSL";
    fs::create_directory(cartella);
    impostazioni("stampante = pdf " + cartella.string() + "\ncarta = letter\n");
    prova::sessione_tmux t(a.dir.percorso(), QUIVO_BINARY);
    stampa_la_qsl(t);
    for (int volta = 1; volta <= 2; ++volta) {
        if (volta == 2) {
            t.tasti({"F1"});
            ASSERT_TRUE(t.aspetta("Quando sei pronto premi INVIO.")) << t.schermo();
            t.tasti({"Enter"});
        }
        ASSERT_TRUE(t.aspetta("Premi INVIO per ritornare ai prefissi", 30000)) << t.schermo();
        t.tasti({"Enter"});
        ASSERT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
        ASSERT_EQ(pdf_in(cartella).size(), static_cast<std::size_t>(volta));
    }
    EXPECT_FALSE(prova::esiste(a.dir.percorso() / "lpt1.prn")) << "the port is left alone";
    // Named by date, time and kind; the second within the minute gets a count.
    std::vector<std::string> nomi;
    for (const auto& p : pdf_in(cartella)) nomi.push_back(p.filename().string());
    std::sort(nomi.begin(), nomi.end());
    for (const auto& n : nomi)
        EXPECT_TRUE(std::regex_match(n, std::regex(R"(\d{4}-\d\d-\d\d_\d{4}_qsl(-2)?\.pdf)"))) << n;
    const fs::path pdf = cartella / nomi.front();
    EXPECT_EQ(prova::pdfinfo(pdf, a.dir.percorso(), "Pages"), "1");
    EXPECT_NE(prova::pdfinfo(pdf, a.dir.percorso(), "Page size").find("(letter)"), std::string::npos);
    EXPECT_TRUE(std::regex_match(prova::pdfinfo(pdf, a.dir.percorso(), "Title"),
                                 std::regex(R"(Stampa QUIVO qsl, \d{4}-\d\d-\d\d)")))
        << prova::pdfinfo(pdf, a.dir.percorso(), "Title");
    const std::string testo = prova::strumento("pdftotext -layout '" + pdf.string() + "' -", a.dir.percorso());
    EXPECT_NE(testo.find("nice QSO date 05/03/1998 at 14:07"), std::string::npos) << testo;
    EXPECT_NE(testo.find("TO: AB 12"), std::string::npos) << testo;
    EXPECT_NE(testo.find("╚════"), std::string::npos) << testo;
}

// The rows of a screen with their colours, from 1.
std::vector<std::string> righe_a_colori(const prova::sessione_tmux& t) {
    std::vector<std::string> v{""};
    std::istringstream s(t.schermo_colori());
    for (std::string r; std::getline(s, r);) v.push_back(r);
    return v;
}

// The printer-error box of a QSL card that can't be printed.
std::vector<std::string> box_d_errore(const fs::path& cartella, const std::string& programma = QUIVO_BINARY,
                                      int millisecondi = 5000) {
    prova::sessione_tmux t(cartella, programma);
    stampa_la_qsl(t);
    EXPECT_TRUE(t.aspetta("Errore nella stampante. Premi SPAZIO per continuare", millisecondi)) << t.schermo();
    std::vector<std::string> v = righe_a_colori(t);
    t.testo(" ");
    EXPECT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
    return v;
}

// What went wrong is said under the box, on rows the box leaves free: every
// row above is the printer port's own error box, cell for cell.
TEST(StampantePdf, UnaCartellaCheNonCeEUnGuastoDellaStampante) {
    archivio_con_un_qso a;
    // A port that can't be opened: the dialogue's own box.
    fs::create_directory(a.dir.percorso() / "lpt1.prn");
    const std::vector<std::string> porta = box_d_errore(a.dir.percorso());
    fs::remove(a.dir.percorso() / "lpt1.prn");
    const fs::path manca = a.dir.percorso() / "manca";
    impostazioni("stampante = pdf " + manca.string() + "\n");
    const std::vector<std::string> pdf = box_d_errore(a.dir.percorso());
    ASSERT_GE(pdf.size(), 17u);
    ASSERT_GE(porta.size(), 17u);
    for (int r = 1; r <= 14; ++r) EXPECT_EQ(pdf[r], porta[r]) << "row " << r;
    EXPECT_NE(pdf[15].find("Manca la cartella delle stampe (stampante = pdf):"), std::string::npos) << pdf[15];
    // The folder, its end kept where it is longer than the row.
    std::string riga16 = pdf[16];
    riga16 = std::regex_replace(riga16, std::regex("\x1b\\[[0-9;]*m"), "");
    while (!riga16.empty() && riga16.back() == ' ') riga16.pop_back();
    const std::string cartella = manca.string();
    EXPECT_TRUE(riga16.ends_with(cartella.size() <= 66 ? cartella : cartella.substr(cartella.size() - 63))) << riga16;
}

// An lp that never ends is stopped after its time, and the printout is a
// printer error that says so; the logbook goes on.
TEST(StampanteLp, UnLpCheNonFinisceMaiEFermato) {
    archivio_con_un_qso a;
    const fs::path finto = a.dir.percorso() / "finto-lp";
    fs::create_directory(finto);
    const fs::path pid = a.dir.percorso() / "lp.pid";
    prova::scrivi_file(finto / "lp", "#!/bin/sh\necho $$ > '" + pid.string() + "'\nexec sleep 100000\n");
    fs::permissions(finto / "lp", fs::perms::owner_all);
    impostazioni("stampante = lp\n");
    const auto inizio = std::chrono::steady_clock::now();
    const std::vector<std::string> box =
        box_d_errore(a.dir.percorso(), "PATH='" + finto.string() + "':\"$PATH\" " + quivo, 40000);
    const auto secondi =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inizio).count();
    EXPECT_GE(secondi, 20);
    EXPECT_LT(secondi, 35);
    ASSERT_GE(box.size(), 17u);
    EXPECT_NE(box[15].find("lp non ha risposto in 20 secondi ed è stato fermato:"), std::string::npos) << box[15];
    EXPECT_NE(box[16].find("la stampa può essere già nella coda di CUPS (lpstat -o)"), std::string::npos) << box[16];
    // lp itself is gone.
    const std::string numero = prova::leggi_file(pid);
    ASSERT_FALSE(numero.empty());
    EXPECT_FALSE(prova::esiste("/proc/" + numero.substr(0, numero.find('\n')))) << "lp is still there";
}

// lp that can't reach its queue refuses the job at the end of the
// printout: the same error box, and lpt1.prn stays untouched. No
// scheduler answers at the home's CUPS_SERVER.
TEST(StampanteLp, UnaCodaCheRifiutaEUnGuastoDellaStampante) {
    if (!prova::comando_presente("lp")) {
        if (prova::in_ci()) FAIL() << "cups-client is missing (lp)";
        GTEST_SKIP() << "lp is not installed";
    }
    archivio_con_un_qso a;
    impostazioni("stampante = lp quivo-coda-che-non-esiste\n");
    prova::sessione_tmux t(a.dir.percorso(), QUIVO_BINARY);
    stampa_la_qsl(t);
    ASSERT_TRUE(t.aspetta("Errore nella stampante. Premi SPAZIO per continuare", 30000)) << t.schermo();
    t.testo(" ");
    ASSERT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
    EXPECT_FALSE(prova::esiste(a.dir.percorso() / "lpt1.prn"));
}

// What the machine's CUPS holds: every name under its folders, with size
// and time of change in CI, where nothing else prints meanwhile; elsewhere
// the names that carry `coda` (what a queue added there leaves: its PPD,
// its settings, its logs).
std::string cups_della_macchina(const std::string& coda) {
    std::string s;
    for (const char* d : {"/etc/cups", "/run/cups", "/var/spool/cups", "/var/cache/cups", "/var/log/cups"}) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(d, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const fs::path& p = it->path();
            if (prova::in_ci()) {
                const auto st = it->symlink_status(ec);
                s += p.string() + " " + std::to_string(static_cast<int>(st.type()));
                if (st.type() == fs::file_type::regular)
                    s += " " + std::to_string(fs::file_size(p, ec)) + " " +
                         std::to_string(fs::last_write_time(p, ec).time_since_epoch().count());
                s += "\n";
            } else if (p.filename().string().find(coda) != std::string::npos) {
                s += p.string() + "\n";
            }
        }
    }
    return s;
}

TEST(StampanteLp, LaQslArrivaAUnaCodaCups) {
    RICHIEDE_POPPLER();
    if (!prova::comando_presente("lp")) {
        if (prova::in_ci()) FAIL() << "cups-client is missing (lp)";
        GTEST_SKIP() << "lp is not installed";
    }
    const std::string coda = "quivo-prova-" + std::to_string(::getpid());
    const std::string prima = cups_della_macchina(coda);
    archivio_con_un_qso a;
    const fs::path uscita = a.dir.percorso() / "stampati";
    fs::create_directory(uscita);
    std::vector<fs::path> arrivati;
    {
        prova::cups_di_prova cups(uscita, coda);
        if (!cups.pronto()) {
            if (prova::in_ci()) FAIL() << cups.perche();
            GTEST_SKIP() << cups.perche();
        }
        impostazioni("stampante = lp " + coda + "\n");
        {
            prova::sessione_tmux t(a.dir.percorso(), QUIVO_BINARY);
            stampa_la_qsl(t);
            ASSERT_TRUE(t.aspetta("Premi INVIO per ritornare ai prefissi", 30000)) << t.schermo();
            t.tasti({"Enter"});
            ASSERT_TRUE(t.aspetta("per scegliere il campo da modificare")) << t.schermo();
        }
        for (int i = 0; i < 300 && arrivati.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            arrivati = pdf_in(uscita);
        }
    }
    ASSERT_EQ(arrivati.size(), 1u) << "the queue delivered no job in " << uscita;
    // The job as lp was given it: the printout's one page, with its title.
    EXPECT_EQ(prova::pdfinfo(arrivati.front(), a.dir.percorso(), "Pages"), "1");
    const std::string testo =
        prova::strumento("pdftotext -layout '" + arrivati.front().string() + "' -", a.dir.percorso());
    EXPECT_NE(testo.find("TO: AB 12"), std::string::npos) << testo;
    EXPECT_NE(arrivati.front().filename().string().find("QUIVO_qsl"), std::string::npos) << arrivati.front();
    EXPECT_FALSE(prova::esiste(a.dir.percorso() / "lpt1.prn"));
    EXPECT_EQ(cups_della_macchina(coda), prima) << "the machine's CUPS changed";
}

} // namespace

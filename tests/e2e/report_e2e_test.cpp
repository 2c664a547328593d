// quivo report, the real binary: where the page goes, what it refuses,
// and the page loaded by a real browser (headless Chromium), with its
// charts in the browser's DOM.
#include "e2e/exchange_support.hpp"
#include "support/required_tool.hpp"
#include "support/hermetic_home.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <cstdio>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using prova::esito;
using prova::leggi_file;
using prova::record;
using prova::scrivi_file;

using prova::in_ci;

const std::string quivo = QUIVO_BINARY;
const char* const chromium = "/usr/bin/chromium";

// Headless Chromium in a directory of its own, in the home's folder for
// sockets: the browser's socket lives under its TMPDIR, and a socket's
// path holds at most 107 bytes. It is the browser's XDG_RUNTIME_DIR too,
// which it fills (dconf/). Chromium runs as the leader of a process
// group of its own, and every process of the group (its helpers too) has
// ended before the directory goes.
class navigatore {
public:
    navigatore() {
        std::string modello = (prova::cartella_dei_socket() / "qr.XXXXXX").string();
        if (mkdtemp(modello.data())) cartella_ = modello;
    }
    ~navigatore() {
        if (!cartella_.empty()) fs::remove_all(cartella_);
    }

    // The DOM of the page at `pagina`, as --dump-dom prints it.
    esito apri(const fs::path& pagina, const fs::path& appunti, const std::string& opzioni = "") {
        return esegui(pagina, appunti, opzioni + " --dump-dom");
    }
    // The page printed, as its print preview, into the PDF `pdf`.
    esito stampa(const fs::path& pagina, const fs::path& pdf, const fs::path& appunti) {
        return esegui(pagina, appunti, "--no-pdf-header-footer --print-to-pdf='" + pdf.string() + "'");
    }

private:
    esito esegui(const fs::path& pagina, const fs::path& appunti, const std::string& azione) {
        const fs::path tmp = cartella_ / "t";
        fs::create_directories(tmp);
        const std::string comando =
            "setsid -w sh -c 'echo $$ >\"$0/gruppo\"; TMPDIR=\"$0/t\" XDG_RUNTIME_DIR=\"$0\" timeout --foreground 120 " + std::string(chromium) +
            " --headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update"
            " --disable-sync --disable-crash-reporter --user-data-dir=\"$0/profilo\"" +
            (geteuid() == 0 ? " --no-sandbox" : "") +
            " " + azione + " \"file://$1\"; s=$?; trap \"\" TERM; kill -TERM -- -$$; exit $s' '" + cartella_.string() +
            "' '" + pagina.string() + "'";
        esito e = prova::esegui_in(appunti, comando, appunti);
        aspetta_il_gruppo(std::atoi(leggi_file(cartella_ / "gruppo").c_str()));
        return e;
    }

    // Up to ten seconds for the processes of group `g` to end.
    static void aspetta_il_gruppo(int g) {
        if (g <= 1) return;
        for (int i = 0; i < 200 && ce_ne_sono(g); ++i) usleep(50'000);
    }
    static bool ce_ne_sono(int g) {
        for (const auto& d : fs::directory_iterator("/proc")) {
            const std::string nome = d.path().filename().string();
            if (nome.empty() || nome[0] < '0' || nome[0] > '9') continue;
            const std::string stat = leggi_file(d.path() / "stat");
            // pid (comm) state ppid pgrp ...: after the last ')'.
            const std::size_t p = stat.rfind(')');
            if (p == std::string::npos) continue;
            char stato = 0;
            int ppid = 0, gruppo = 0;
            if (std::sscanf(stat.c_str() + p + 1, " %c %d %d", &stato, &ppid, &gruppo) == 3 && gruppo == g &&
                stato != 'Z')
                return true;
        }
        return false;
    }

    fs::path cartella_;
};

class QuivoReport : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
    fs::path archivio = dir.percorso() / "archivio";
    fs::path fuori = dir.percorso() / "fuori";

    void SetUp() override {
        fs::create_directories(archivio);
        fs::create_directories(fuori);
        scrivi_file(archivio / "country.lst", prova::file_archivio({"Italia", "Francia", "Citt\x85_del_Vaticano"}));
        std::vector<std::string> r;
        for (int i = 0; i < 60; ++i) {
            char data[16], ora[8];
            std::snprintf(data, sizeof data, "%02d/%02d/%04d", 1 + i % 28, 1 + i % 12, 1980 + i % 40);
            std::snprintf(ora, sizeof ora, "%02d:%02d", i % 24, i % 60);
            r.push_back(record(data, ora, "27125", i % 2 ? "USB" : "AM_", "IZ" + std::to_string(i % 7), "Nome", "Qth",
                               i % 3 == 0 ? "Ok" : i % 3 == 1 ? "Sn" : "--"));
        }
        r.push_back("non_un_qso");
        scrivi_file(archivio / "1.cnt", prova::file_di(r));
        scrivi_file(archivio / "3.CNT", prova::file_di({record("01/01/2001", "08:00", "27125", "USB", "HV1", "", "", "Ok")}));
    }

    esito esegui(const std::string& argomenti) {
        return prova::esegui_in(fuori, "'" + quivo + "' -C '" + archivio.string() + "' report " + argomenti,
                                dir.percorso());
    }
};

TEST_F(QuivoReport, SenzaOpzioniNellaDirectoryDiPartenzaConTrattinoSulloStandardOutput) {
    const esito e = esegui("");
    EXPECT_EQ(e.codice, 0) << e.errori;
    EXPECT_EQ(e.uscita, "Rapporto scritto in quivo-report.html: 61 QSO, paesi lavorati 2\n"
                        "Record non validi, contati solo nella nota del rapporto: 1\n");
    const std::string pagina = leggi_file(fuori / "quivo-report.html");
    EXPECT_TRUE(pagina.starts_with("<!DOCTYPE html>"));
    EXPECT_FALSE(fs::exists(archivio / "quivo-report.html")) << "beside the operator, not in the archive";

    const esito su_stdout = esegui("-o -");
    EXPECT_EQ(su_stdout.codice, 0) << su_stdout.errori;
    EXPECT_TRUE(su_stdout.uscita.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(su_stdout.errori.find("Rapporto scritto: 61 QSO"), std::string::npos) << "the summary apart from the page";
}

TEST_F(QuivoReport, NonSovrascriveUnFileDellArchivioNeCapisceOpzioniSconosciute) {
    const std::string lista = leggi_file(archivio / "country.lst");
    const esito e = esegui("-o '" + (archivio / "COUNTRY.LST").string() + "'");
    EXPECT_EQ(e.codice, 2);
    EXPECT_NE(e.errori.find("dell'archivio: il rapporto non lo sovrascrive"), std::string::npos) << e.errori;
    EXPECT_EQ(leggi_file(archivio / "country.lst"), lista);
    EXPECT_EQ(esegui("--format html").codice, 2);
    EXPECT_EQ(esegui("-o").codice, 2);
    fs::remove(archivio / "country.lst");
    EXPECT_EQ(esegui("").codice, 4) << "no archive";
    EXPECT_FALSE(fs::exists(fuori / "quivo-report.html"));
}

TEST_F(QuivoReport, IlBrowserCaricaLaPaginaEIGraficiSonoNelSuoDom) {
    if (access(chromium, X_OK) != 0) {
        if (in_ci()) FAIL() << chromium << " is missing (the test set-up installs the chromium package)";
        GTEST_SKIP() << chromium << " is not installed";
    }
    ASSERT_EQ(esegui("-o rapporto.html").codice, 0);
    navigatore b;
    const esito e = b.apri(fuori / "rapporto.html", dir.percorso());
    ASSERT_EQ(e.codice, 0) << e.errori;
    const std::string& dom = e.uscita;
    EXPECT_NE(dom.find("<h1>Rapporto del quaderno di stazione</h1>"), std::string::npos) << dom.substr(0, 400);

    // Every chart is an SVG of the DOM, with its bars or points in it.
    std::set<std::string> grafici;
    const std::regex svg("<svg [^>]*data-grafico=\"([a-z-]+)\"");
    for (std::sregex_iterator i(dom.begin(), dom.end(), svg), fine; i != fine; ++i) grafici.insert((*i)[1]);
    EXPECT_EQ(grafici, (std::set<std::string>{"paesi-negli-anni", "qso-per-anno", "qso-per-mese", "qso-per-ora",
                                              "qso-per-modo", "stato-qsl", "paesi-piu-lavorati",
                                              "nominativi-piu-lavorati", "qso-per-canale"}));
    EXPECT_NE(dom.find("<rect x="), std::string::npos);
    EXPECT_NE(dom.find("<polyline"), std::string::npos);
    EXPECT_NE(dom.find("<td>Città del Vaticano</td>"), std::string::npos) << "read as UTF-8";
    EXPECT_NE(dom.find("data-scartati=\"1\""), std::string::npos);
}

// The page in a real viewport of a phone and of a desktop: an iframe of
// that width, measured by a script of the test's own page (the report has
// none). No text under 11 px (an SVG's text at the size the chart is
// drawn), nothing wider than the viewport, and every table within it or
// in a box that scrolls by itself. The numbers behind each chart are a
// table, each vertical axis is named, the hours say their clock, and the
// channels and the countries still needed are there.
TEST_F(QuivoReport, UnTelefonoLaMostraSenzaScorrereDiLatoETestoDaAlmeno11Pixel) {
    if (access(chromium, X_OK) != 0) {
        if (in_ci()) FAIL() << chromium << " is missing (the test set-up installs the chromium package)";
        GTEST_SKIP() << chromium << " is not installed";
    }
    const fs::path conf = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quivo" / "quivo.conf";
    fs::create_directories(conf.parent_path());
    scrivi_file(conf, "orario = utc\n");
    ASSERT_EQ(esegui("-o rapporto.html").codice, 0);
    const std::string pagina = leggi_file(fuori / "rapporto.html");
    for (const char* id : {"paesi-negli-anni", "qso-per-anno", "qso-per-mese", "qso-per-ora", "qso-per-modo", "stato-qsl",
                           "qso-per-canale"})
        EXPECT_NE(pagina.find(std::string("data-dati=\"") + id + "\""), std::string::npos) << id << " has no table";
    EXPECT_NE(pagina.find("data-asse=\"y\">QSO</text>"), std::string::npos);
    EXPECT_NE(pagina.find("data-asse=\"y\">paesi</text>"), std::string::npos);
    EXPECT_NE(pagina.find("<h2>QSO per ora del giorno (UTC)</h2>"), std::string::npos);
    // 27125 kHz is channel 14; Francia (2) is never worked, Italia has a card.
    EXPECT_NE(pagina.find("<tr><th scope=\"row\">14</th><td class=\"n\">27,125</td><td class=\"n\">61</td>"),
              std::string::npos);
    EXPECT_NE(pagina.find("<li data-paese=\"2\">2 Francia</li>"), std::string::npos);
    EXPECT_NE(pagina.find("data-cifra=\"nominativi\">8<"), std::string::npos) << "IZ0 to IZ6 and HV1";

    const std::string misura = R"(<!DOCTYPE html><html><body style="margin:0"><iframe id="f" style="border:0;height:900px"></iframe>
<script>
const f = document.getElementById('f');
const [larghezza, pagina] = location.hash.slice(1).split(',');
f.style.width = larghezza + 'px';
f.onload = () => {
  const d = f.contentDocument, w = f.clientWidth;
  let minimo = 1000, dove = '', tabelle = 0;
  for (const e of d.querySelectorAll('body *')) {
    if (!e.getClientRects().length) continue;
    if (![...e.childNodes].some(n => n.nodeType === 3 && n.textContent.trim())) continue;
    let px = parseFloat(d.defaultView.getComputedStyle(e).fontSize);
    if (e instanceof d.defaultView.SVGElement) { const m = e.getScreenCTM(); px *= Math.hypot(m.a, m.b); }
    if (px < minimo) { minimo = px; dove = e.tagName + ' ' + e.textContent.slice(0, 30); }
  }
  for (const t of d.querySelectorAll('table')) {
    let fuori = t.getBoundingClientRect().width > w + 0.5;
    for (let a = t.parentElement; fuori && a; a = a.parentElement)
      if (d.defaultView.getComputedStyle(a).overflowX === 'auto' && a.clientWidth <= w) fuori = false;
    if (fuori) ++tabelle;
  }
  // Every chart whole in its box, its box within the viewport, and each
  // bar, point and label of the drawing shown within both.
  let grafici = 0, visti = 0;
  for (const g of d.querySelectorAll('.grafico')) {
    const r = g.getBoundingClientRect();
    if (g.scrollWidth > g.clientWidth + 0.5 || r.left < -0.5 || r.right > w + 0.5) { ++grafici; dove += ' box of ' + g.querySelector('svg').dataset.grafico; }
    for (const e of g.querySelectorAll('[data-voce], text')) {
      if (!e.getClientRects().length) continue;
      const q = e.getBoundingClientRect();
      if (q.left < r.left - 0.5 || q.right > r.right + 0.5) { ++grafici; dove += ' ' + (e.dataset.voce || e.textContent); }
      ++visti;
    }
  }
  document.body.setAttribute('data-misure', JSON.stringify({
    minimo: Math.round(minimo * 100) / 100, dove,
    largo: d.documentElement.scrollWidth - d.documentElement.clientWidth, tabelle, grafici, visti }));
};
f.src = pagina;
</script></body></html>)";
    scrivi_file(fuori / "misura.html", misura);
    // A log of one year too: its lone bar in view.
    for (const char* f : {"1.cnt", "3.CNT"}) fs::remove(archivio / f);
    scrivi_file(archivio / "2.cnt", prova::file_di({record("01/05/2026", "08:00", "27125", "USB", "F1ABC", "", "", "Ok"),
                                                   record("02/06/2026", "09:30", "27205", "FM_", "F2XYZ")}));
    ASSERT_EQ(esegui("-o un-anno.html").codice, 0);
    for (const std::string nome : {"rapporto.html", "un-anno.html"})
    for (const char* larghezza : {"390", "1280"}) {
        SCOPED_TRACE(nome + " at " + larghezza);
        navigatore b;
        const esito e = b.apri(fuori / ("misura.html#" + std::string(larghezza) + "," + nome), dir.percorso(),
                               "--allow-file-access-from-files --window-size=1400,1000 --virtual-time-budget=5000");
        ASSERT_EQ(e.codice, 0) << e.errori;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(e.uscita, m,
                                      std::regex(R"re(data-misure="\{&quot;minimo&quot;:([0-9.]+),&quot;dove&quot;:&quot;(.*?)&quot;,&quot;largo&quot;:(-?[0-9]+),&quot;tabelle&quot;:([0-9]+),&quot;grafici&quot;:([0-9]+),&quot;visti&quot;:([0-9]+)\}")re")))
            << e.uscita.substr(0, 600);
        EXPECT_GE(std::stod(m[1]), 11.0) << "text of " << m[1] << " px: " << m[2];
        EXPECT_LE(std::stoi(m[3]), 0) << "the page scrolls sideways";
        EXPECT_EQ(m[4], "0") << "tables wider than the viewport";
        EXPECT_EQ(m[5], "0") << "charts out of their box or the viewport:" << m[2];
        EXPECT_GT(std::stoi(m[6]), 100) << "the charts' bars and labels were seen";
    }
}

// The print preview holds the numbers behind every chart, which the
// screen folds away: the page printed to PDF by the browser and read back
// with poppler.
TEST_F(QuivoReport, LaStampaMostraINumeriDeiGrafici) {
    if (access(chromium, X_OK) != 0 || access("/usr/bin/pdftotext", X_OK) != 0) {
        if (in_ci()) FAIL() << chromium << " or pdftotext is missing (the test set-up installs chromium and poppler-utils)";
        GTEST_SKIP() << chromium << " or pdftotext is not installed";
    }
    ASSERT_EQ(esegui("-o rapporto.html").codice, 0);
    navigatore b;
    const esito e = b.stampa(fuori / "rapporto.html", fuori / "rapporto.pdf", dir.percorso());
    ASSERT_EQ(e.codice, 0) << e.errori;
    const esito t = prova::esegui_in(fuori, "pdftotext -layout rapporto.pdf -", dir.percorso());
    ASSERT_EQ(t.codice, 0) << t.errori;
    const std::string& testo = t.uscita;
    EXPECT_EQ(testo.find("I numeri del grafico"), std::string::npos) << "the fold's switch is not printed";
    // Rows of the tables of the channels (channel 14: 61 QSOs, 31 USB,
    // 30 AM), of the hours (three QSOs at 05, two at 12) and of the modes.
    for (const char* riga : {"14 +27,125 +61 +31 +0 +30 +0 +0 +0", "fuori canale +0", "05 +3", "USB +31", "AM +30",
                             "canale +MHz +QSO +USB +LSB +AM +FM +CW +DIGITALE"})
        EXPECT_TRUE(std::regex_search(testo, std::regex(riga))) << riga;
}

// With orario = locale the hours are counted in UTC, as the export gives
// them: a log of Rome across the clocks going forward (02:30 they jumped
// over) and back (02:30 they gave twice), and a local midnight that is
// the day before in UTC.
TEST_F(QuivoReport, ConOrarioLocaleLeOreSonoInUtcComeNellEsportazione) {
    const fs::path conf = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quivo" / "quivo.conf";
    fs::create_directories(conf.parent_path());
    scrivi_file(conf, "orario = locale\n");
    scrivi_file(archivio / "1.cnt", prova::file_di({record("29/03/2025", "12:30", "27125", "USB", "IZ1"),
                                                   record("30/03/2025", "01:30", "27125", "USB", "IZ2"),
                                                   record("30/03/2025", "02:30", "27125", "USB", "IZ3"),
                                                   record("30/03/2025", "03:30", "27125", "USB", "IZ4"),
                                                   record("01/07/2025", "12:00", "27125", "USB", "IZ5"),
                                                   record("26/10/2025", "02:30", "27125", "USB", "IZ6"),
                                                   record("27/10/2025", "00:30", "27125", "USB", "IZ7")}));
    fs::remove(archivio / "3.CNT");
    const auto in_roma = [&](const std::string& comando) {
        const esito e = prova::esegui_in(fuori, "TZ=Europe/Rome '" + quivo + "' -C '" + archivio.string() + "' " + comando,
                                         dir.percorso());
        EXPECT_EQ(e.codice, 0) << e.errori;
        return e.uscita;
    };
    // The hours of the page's chart (its wide drawing), and of the export.
    const std::string pagina = in_roma("report -o -");
    const std::size_t da = pagina.find("data-grafico=\"qso-per-ora\"");
    ASSERT_NE(da, std::string::npos);
    const std::string svg = pagina.substr(da, pagina.find("</svg>", da) - da);
    std::map<int, int> del_rapporto, dell_esportazione;
    const std::regex voce("data-voce=\"([0-9]+)\" data-valore=\"([0-9]+)\"");
    for (std::sregex_iterator i(svg.begin(), svg.end(), voce), fine; i != fine; ++i)
        if (std::stoi((*i)[2]) > 0) del_rapporto[std::stoi((*i)[1])] = std::stoi((*i)[2]);
    const std::string adi = in_roma("export -o -");
    const std::regex ora("<TIME_ON:[46]>([0-9]{2})");
    for (std::sregex_iterator i(adi.begin(), adi.end(), ora), fine; i != fine; ++i) ++dell_esportazione[std::stoi((*i)[1])];
    EXPECT_EQ(del_rapporto, (std::map<int, int>{{0, 2}, {1, 2}, {10, 1}, {11, 1}, {23, 1}}));
    EXPECT_EQ(del_rapporto, dell_esportazione);
    EXPECT_NE(pagina.find("<h2>QSO per ora del giorno (UTC)</h2>"), std::string::npos);
    EXPECT_NE(pagina.find("data-asse=\"x\">ora (UTC)</text>"), std::string::npos);
    EXPECT_NE(pagina.find("registrati nell'ora locale della stazione, qui in UTC"), std::string::npos);
}

// --anno, --dal and --al limit the report to their QSOs and the heading
// says so; a wrong date is a usage error.
TEST_F(QuivoReport, UnPeriodoLimitaIQsoELIntestazioneLoDice) {
    // The QSOs of the totals, and the period the heading says.
    const auto qso = [&](const std::string& opzioni) {
        const esito e = esegui(opzioni + " -o -");
        EXPECT_EQ(e.codice, 0) << e.errori;
        std::smatch m, p;
        std::string r = std::regex_search(e.uscita, m, std::regex("data-cifra=\"qso\">([0-9.]+)<")) ? m[1].str() : "?";
        if (std::regex_search(e.uscita, p, std::regex("<strong>Periodo: ([^<]*)</strong>"))) r += " " + p[1].str();
        return r;
    };
    EXPECT_EQ(qso(""), "61");
    // 2001: 22/10 in Italia, 01/01 in Città del Vaticano.
    EXPECT_EQ(qso("--anno 2001"), "2 anno 2001");
    EXPECT_EQ(qso("--dal 01/01/2001 --al 2001-10-22"), "2 dal 01/01/2001 al 22/10/2001");
    EXPECT_EQ(qso("--dal 02/01/2001 --al 21/10/2001"), "0 dal 02/01/2001 al 21/10/2001");
    EXPECT_EQ(qso("--al 31/12/1980"), "2 fino al 31/12/1980");
    // One year: said in a sentence, not two lone markers of a chart.
    const std::string un_anno = esegui("--anno 2001 -o -").uscita;
    EXPECT_NE(un_anno.find("<p data-un-anno=\"2001\">Tutti i QSO sono del 2001"), std::string::npos);
    EXPECT_EQ(un_anno.find("data-grafico=\"paesi-negli-anni\""), std::string::npos);
    EXPECT_NE(esegui("-o -").uscita.find("data-grafico=\"paesi-negli-anni\""), std::string::npos);
    for (const char* sbagliata : {"--anno 19", "--dal 31/02/2001", "--al 2001-13-01", "--dal 02/01/2001 --al 01/01/2001",
                                  "--anno 2001 --dal 01/01/2001"})
        EXPECT_EQ(esegui(std::string(sbagliata) + " -o -").codice, 2) << sbagliata;
}

} // namespace

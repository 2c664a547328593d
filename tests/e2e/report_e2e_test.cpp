// quivo report, the real binary: where the page goes, what it refuses,
// and the page loaded by a real browser (headless Chromium), with its
// charts in the browser's DOM.
#include "e2e/exchange_support.hpp"
#include "support/required_tool.hpp"
#include "support/hermetic_home.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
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
        const fs::path tmp = cartella_ / "t";
        fs::create_directories(tmp);
        const std::string comando =
            "setsid -w sh -c 'echo $$ >\"$0/gruppo\"; TMPDIR=\"$0/t\" XDG_RUNTIME_DIR=\"$0\" timeout --foreground 120 " + std::string(chromium) +
            " --headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update"
            " --disable-sync --disable-crash-reporter --user-data-dir=\"$0/profilo\"" +
            (geteuid() == 0 ? " --no-sandbox" : "") +
            " " + opzioni + " --dump-dom \"file://$1\"; s=$?; trap \"\" TERM; kill -TERM -- -$$; exit $s' '" + cartella_.string() +
            "' '" + pagina.string() + "'";
        esito e = prova::esegui_in(appunti, comando, appunti);
        aspetta_il_gruppo(std::atoi(leggi_file(cartella_ / "gruppo").c_str()));
        return e;
    }

private:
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
f.style.width = location.hash.slice(1) + 'px';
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
  document.body.setAttribute('data-misure', JSON.stringify({
    minimo: Math.round(minimo * 100) / 100, dove,
    largo: d.documentElement.scrollWidth - d.documentElement.clientWidth, tabelle }));
};
f.src = 'rapporto.html';
</script></body></html>)";
    scrivi_file(fuori / "misura.html", misura);
    for (const char* larghezza : {"390", "1280"}) {
        SCOPED_TRACE(larghezza);
        navigatore b;
        const esito e = b.apri(fuori / ("misura.html#" + std::string(larghezza)), dir.percorso(),
                               "--allow-file-access-from-files --window-size=1400,1000 --virtual-time-budget=5000");
        ASSERT_EQ(e.codice, 0) << e.errori;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(e.uscita, m,
                                      std::regex(R"re(data-misure="\{&quot;minimo&quot;:([0-9.]+),&quot;dove&quot;:&quot;(.*?)&quot;,&quot;largo&quot;:(-?[0-9]+),&quot;tabelle&quot;:([0-9]+)\}")re")))
            << e.uscita.substr(0, 600);
        EXPECT_GE(std::stod(m[1]), 11.0) << "text of " << m[1] << " px: " << m[2];
        EXPECT_LE(std::stoi(m[3]), 0) << "the page scrolls sideways";
        EXPECT_EQ(m[4], "0") << "tables wider than the viewport";
    }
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

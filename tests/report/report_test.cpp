// The report's figures on a small archive of known counts, read back out
// of the page it writes; and the page names nothing outside itself.
#include "report/report_channels.hpp"
#include "report/report_figures.hpp"
#include "report/report_html.hpp"

#include "archive/qso_record.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string qso(std::string_view data, std::string_view ora, std::string_view modo, std::string_view call,
                std::string_view qsl) {
    return archive::costruisci_record(data, ora, "27125", modo, archive::campo_di_testo(call, 13),
                                      archive::campo_di_testo("Nome", 12), archive::campo_di_testo("Qth", 13), qsl);
}

// One drawing of a chart ("largo" or "stretto"), or empty.
std::string disegno(const std::string& html, const std::string& id, const std::string& classe) {
    const std::size_t da = html.find("<svg class=\"" + classe + "\" viewBox=");
    for (std::size_t i = da; i != std::string::npos; i = html.find("<svg class=\"" + classe + "\" viewBox=", i + 1)) {
        const std::size_t fine = html.find("</svg>", i);
        const std::string svg = html.substr(i, fine - i);
        if (svg.substr(0, svg.find('>')).find("data-grafico=\"" + id + "\"") != std::string::npos) return svg;
    }
    return {};
}

// The data-voce / data-valore pairs of one chart, the same in both its
// drawings.
std::map<std::string, long> grafico(const std::string& html, const std::string& id) {
    std::map<std::string, long> m[2];
    const char* classi[2] = {"largo", "stretto"};
    for (int k = 0; k < 2; ++k) {
        const std::string svg = disegno(html, id, classi[k]);
        const std::regex voce("data-voce=\"([^\"]*)\" data-valore=\"([0-9]+)\"");
        for (std::sregex_iterator i(svg.begin(), svg.end(), voce), fine; i != fine; ++i)
            m[k][(*i)[1]] = std::stol((*i)[2]);
    }
    EXPECT_EQ(m[0], m[1]) << id << ": the narrow drawing is another chart";
    return m[0];
}

std::map<std::string, std::string> totali(const std::string& html) {
    std::map<std::string, std::string> m;
    const std::regex cifra("data-cifra=\"([a-z-]+)\">([^<]*)");
    for (std::sregex_iterator i(html.begin(), html.end(), cifra), fine; i != fine; ++i) m[(*i)[1]] = (*i)[2];
    return m;
}

// Each row of the country table: its data and its visible cells.
std::map<int, std::string> righe_paesi(const std::string& html) {
    std::map<int, std::string> m;
    const std::regex riga("<tr data-paese=\"([0-9]+)\"([^>]*)>(.*)</tr>");
    for (std::sregex_iterator i(html.begin(), html.end(), riga), fine; i != fine; ++i)
        m[std::stoi((*i)[1])] = std::string((*i)[2]) + " | " + std::string((*i)[3]);
    return m;
}

class Rapporto : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
    std::vector<std::string> nomi = {"Italia", "Citt\x85_del_Vaticano", "Saint_\"Pierre\"_&_<Miquelon>", "Nessuno",
                                     "Rotti"};

    void SetUp() override {
        prova::scrivi_file("1.cnt", prova::file_archivio({
                                        qso("05/03/1998", "14:07", "USB", "IZ1ABC", "Ok"),
                                        qso("06/03/1998", "15:10", "LSB", "iz1 abc", "Sn"),
                                        qso("01/01/2000", "00:30", "AM_", "IK2XYZ", "--"),
                                        "rotto",
                                        qso("31/12/2001", "23:59", "FM_", "IZ1_ABC", "Ok"),
                                    }));
        prova::scrivi_file("2.cnt", prova::file_archivio({
                                        qso("10/07/1999", "09:00", "CW_", "HV1", "Sn"),
                                        qso("11/07/1999", "09:05", "DIG", "HV2", "Ok"),
                                        qso("30/02/1999", "09:05", "DIG", "HV2", "Ok"), // no such day
                                    }));
        prova::scrivi_file("3.cnt", prova::file_archivio({qso("15/08/2001", "12:00", "USB", "1AT001", "--")}));
        // Country 4 has no file; 5 only a token that is no QSO, but ends in
        // Ok, which confirms it in the country list.
        prova::scrivi_file("5.cnt", prova::file_archivio({"xxOk"}));
    }
};

TEST_F(Rapporto, LeCifreDiUnArchivioNote) {
    const report::cifre_report c = report::calcola_cifre(nomi);
    EXPECT_EQ(c.errore, 0);
    EXPECT_EQ(c.qso, 7);
    EXPECT_EQ(c.ok, 3);
    EXPECT_EQ(c.sn, 2);
    EXPECT_EQ(c.non_richieste, 2);
    EXPECT_EQ(c.scartati, 3);
    EXPECT_EQ(c.paesi_scartati, 3);
    EXPECT_EQ(c.lavorati, 4) << "the country list's status: country 5 counts";
    EXPECT_EQ(c.confermati, 3);

    const std::string html = report::pagina_html(c, {"1AT&001", "24/12/2026 alle 18:00", "UTC", ""});
    const auto t = totali(html);
    EXPECT_EQ(t.at("qso"), "7");
    EXPECT_EQ(t.at("lavorati"), "4 ");
    EXPECT_EQ(t.at("confermati"), "3 ");
    EXPECT_EQ(t.at("primo"), "05/03/1998 ");
    EXPECT_EQ(t.at("ultimo"), "31/12/2001 ");
    EXPECT_EQ(t.at("spedite-tornate"), "60,0%");
    EXPECT_NE(html.find("data-scartati=\"3\""), std::string::npos) << "the bad records in a note";
    EXPECT_NE(html.find("1.cnt (1), 2.cnt (1), 5.cnt (1)"), std::string::npos);
    EXPECT_NE(html.find("Stazione <strong>1AT&amp;001</strong>"), std::string::npos);

    using m = std::map<std::string, long>;
    EXPECT_EQ(grafico(html, "qso-per-anno"), (m{{"1998", 2}, {"1999", 2}, {"2000", 1}, {"2001", 2}}));
    EXPECT_EQ(grafico(html, "qso-per-mese"), (m{{"1", 1}, {"2", 0}, {"3", 2}, {"4", 0}, {"5", 0}, {"6", 0}, {"7", 2},
                                               {"8", 1}, {"9", 0}, {"10", 0}, {"11", 0}, {"12", 1}}));
    m ore;
    for (int h = 0; h < 24; ++h) ore[std::to_string(h)] = 0;
    ore["0"] = 1, ore["9"] = 2, ore["12"] = 1, ore["14"] = 1, ore["15"] = 1, ore["23"] = 1;
    EXPECT_EQ(grafico(html, "qso-per-ora"), ore);
    EXPECT_EQ(grafico(html, "qso-per-modo"),
              (m{{"USB", 2}, {"LSB", 1}, {"AM", 1}, {"FM", 1}, {"CW", 1}, {"DIGITALE", 1}}));
    EXPECT_EQ(grafico(html, "stato-qsl"), (m{{"--", 2}, {"Sn", 2}, {"Ok", 3}}));
    EXPECT_EQ(grafico(html, "paesi-piu-lavorati"), (m{{"1", 4}, {"2", 2}, {"3", 1}}));
    EXPECT_EQ(grafico(html, "nominativi-piu-lavorati"),
              (m{{"IZ1ABC", 3}, {"1AT001", 1}, {"HV1", 1}, {"HV2", 1}, {"IK2XYZ", 1}}))
        << "call signs grouped by the duplicate check's key";
    EXPECT_LT(html.find("data-voce=\"IZ1ABC\""), html.find("data-voce=\"1AT001\"")) << "the most worked first";

    // The chase: countries worked from their first QSO's year, confirmed
    // from their first Ok's.
    const auto punti = [](const std::string& svg) {
        std::vector<std::string> anni;
        const std::regex punto("data-voce=\"([0-9]+)\" data-lavorati=\"([0-9]+)\" data-confermati=\"([0-9]+)\"");
        for (std::sregex_iterator i(svg.begin(), svg.end(), punto), fine; i != fine; ++i)
            anni.push_back((*i)[1].str() + ":" + (*i)[2].str() + "/" + (*i)[3].str());
        return anni;
    };
    for (const char* classe : {"largo", "stretto"})
        EXPECT_EQ(punti(disegno(html, "paesi-negli-anni", classe)),
                  (std::vector<std::string>{"1998:1/1", "1999:2/2", "2000:2/2", "2001:3/2"}))
            << classe;

    const auto righe = righe_paesi(html);
    ASSERT_EQ(righe.size(), 4U) << "every worked country, 4 never";
    EXPECT_EQ(righe.at(1), " data-qso=\"4\" data-ok=\"2\" data-primo=\"1998-03-05\" data-ultimo=\"2001-12-31\" | "
                           "<td class=\"n\">1</td><td>Italia</td><td class=\"n\">4</td><td class=\"n\">2</td>"
                           "<td>05/03/1998</td><td>31/12/2001</td>");
    EXPECT_NE(righe.at(2).find("<td>Città del Vaticano</td>"), std::string::npos) << righe.at(2);
    EXPECT_NE(righe.at(3).find("<td>Saint &quot;Pierre&quot; &amp; &lt;Miquelon&gt;</td>"), std::string::npos)
        << righe.at(3);
    EXPECT_EQ(righe.at(5).substr(0, 25), " data-qso=\"0\" data-ok=\"0\"");
}

// Nothing in the page points outside it: no address, no file, no style
// sheet or font to fetch; the only references are to its own #fragments.
void solo_se_stessa(const std::string& html) {
    for (const char* vietato : {"http:", "https:", "//", "src=", "@import", "<script", "<link", "@font-face"})
        EXPECT_EQ(html.find(vietato), std::string::npos) << vietato;
    for (const char* riferimento : {"href=", "url("}) {
        for (std::size_t i = html.find(riferimento); i != std::string::npos; i = html.find(riferimento, i + 1)) {
            std::size_t dopo = i + std::string_view(riferimento).size();
            if (html[dopo] == '"' || html[dopo] == '\'') ++dopo;
            EXPECT_EQ(html[dopo], '#') << html.substr(i, 40);
        }
    }
}

TEST_F(Rapporto, LaPaginaNonNominaNullaFuoriDiSe) {
    solo_se_stessa(report::pagina_html(report::calcola_cifre(nomi), {"", "oggi", "UTC", ""}));
    const std::string vuota = report::pagina_html(report::calcola_cifre({"Uno", "Due"}), {"", "oggi", "UTC", ""});
    solo_se_stessa(vuota);
}

// Every drawing names both its axes, the bars across too; each id is the
// page's only one, and a pattern a drawing fills with is its own (a
// drawing the page hides does not lend its patterns to the one shown).
TEST_F(Rapporto, OgniGraficoNominaISuoiAssiEOgniIdEUnico) {
    const std::string html = report::pagina_html(report::calcola_cifre(nomi), {"", "oggi", "UTC", ""});
    int disegni = 0;
    for (std::size_t i = html.find("<svg "); i != std::string::npos; i = html.find("<svg ", i + 1)) {
        const std::string svg = html.substr(i, html.find("</svg>", i) - i);
        const std::string nome = svg.substr(0, svg.find('>'));
        ++disegni;
        EXPECT_NE(svg.find("data-asse=\"x\">"), std::string::npos) << nome;
        EXPECT_NE(svg.find("data-asse=\"y\">"), std::string::npos) << nome;
        const std::regex usa("url\\(#([^)]+)\\)");
        for (std::sregex_iterator u(svg.begin(), svg.end(), usa), fine; u != fine; ++u)
            EXPECT_NE(svg.find("id=\"" + (*u)[1].str() + "\""), std::string::npos) << nome << ": " << (*u)[1];
    }
    EXPECT_EQ(disegni, 2 * 9) << "nine charts, each drawn wide and narrow";
    for (const char* asse : {"modo", "stato della QSL", "paese", "nominativo"})
        EXPECT_NE(html.find(std::string("data-asse=\"y\">") + asse + "</text>"), std::string::npos) << asse;
    std::map<std::string, int> id;
    const std::regex di_id(" id=\"([^\"]+)\"");
    for (std::sregex_iterator u(html.begin(), html.end(), di_id), fine; u != fine; ++u) ++id[(*u)[1]];
    for (const auto& [nome, volte] : id) EXPECT_EQ(volte, 1) << nome;
}

TEST(RapportoVuoto, UnArchivioSenzaQsoDaUnaPaginaSensata) {
    prova::cartella_temporanea dir;
    prova::scrivi_file("1.cnt", "#FINE");
    const report::cifre_report c = report::calcola_cifre({"Uno", "Due"});
    EXPECT_EQ(c.qso, 0);
    EXPECT_TRUE(c.cumulati.empty());
    const std::string html = report::pagina_html(c, {"", "oggi", "UTC", ""});
    const auto t = totali(html);
    EXPECT_EQ(t.at("qso"), "0");
    EXPECT_EQ(t.at("lavorati"), "0 ");
    EXPECT_EQ(t.at("primo"), "\u2014");
    EXPECT_EQ(t.at("spedite-tornate"), "n.d.");
    EXPECT_NE(html.find("data-vuoto"), std::string::npos);
    EXPECT_EQ(html.find("<svg"), std::string::npos) << "no empty chart";
    EXPECT_NE(html.find("Nessun paese lavorato."), std::string::npos);
    EXPECT_EQ(html.find("data-scartati"), std::string::npos);
}

TEST(RapportoErrore, UnFileCheNonSiLeggeFermaLeCifre) {
    prova::cartella_temporanea dir;
    std::filesystem::create_directory("2.cnt"); // a name that is not a regular file
    const report::cifre_report c = report::calcola_cifre({"Uno", "Due", "Tre"});
    EXPECT_NE(c.errore, 0);
    EXPECT_EQ(c.paese_errore, 2);
}

} // namespace

namespace {

// Enough stations that every table grows, spread over two countries and
// typed in several ways: the ranking is the same as counting them one by
// one by the duplicate check's key.
TEST(RapportoNominativi, MoltiNominativiContatiComeUnoPerUno) {
    prova::cartella_temporanea dir;
    std::map<std::string, long> attesi;
    for (int paese = 1; paese <= 2; ++paese) {
        std::string f;
        for (int i = 0; i < 3000; ++i) {
            // Station k is worked (k % 13) + 1 times, in both countries,
            // its call sign typed in capitals, in small letters or with a
            // blank.
            const int k = (i * 7 + paese) % 997;
            const std::string call = "S" + std::to_string(k);
            ++attesi[call];
            const std::string scritto = i % 3 == 0 ? call : i % 3 == 1 ? "s" + call.substr(1) : "S " + call.substr(1);
            f += qso("01/01/2000", "10:00", "USB", scritto, "--") + "\r\n";
        }
        prova::scrivi_file(std::to_string(paese) + ".cnt", f + "#FINE");
    }
    std::vector<std::pair<long, std::string>> ordine;
    for (const auto& [call, n] : attesi) ordine.emplace_back(-n, call);
    std::sort(ordine.begin(), ordine.end());
    const report::cifre_report c = report::calcola_cifre({"Uno", "Due"});
    ASSERT_EQ(c.nominativi.size(), 20U);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(c.nominativi[i].chiave, ordine[i].second) << i;
        EXPECT_EQ(c.nominativi[i].qso, -ordine[i].first) << i;
    }
}

} // namespace

namespace {

// The CB channel plan with its gaps: 3 to 4 and 7 to 8 skip a step, and
// 23 lies above 24 and 25.
TEST(RapportoCanali, LaTabellaDeiCanaliConISuoiSalti) {
    const struct {
        int khz, canale;
    } casi[] = {{26965, 1}, {26975, 2}, {26985, 3}, {26995, 0}, {27005, 4}, {27045, 0}, {27055, 8},
                {27095, 0}, {27105, 12}, {27145, 0}, {27155, 16}, {27195, 0}, {27205, 20}, {27225, 22},
                {27235, 24}, {27245, 25}, {27255, 23}, {27265, 26}, {27405, 40}, {27000, 0}, {26960, 0},
                {27415, 0}, {27555, 0}};
    for (const auto& c : casi) EXPECT_EQ(report::canale_di(c.khz), c.canale) << c.khz;
    for (int k = 1; k <= report::canali; ++k) EXPECT_EQ(report::canale_di(report::khz_del_canale(k)), k);
    report::conta_canali n;
    n.aggiungi("27255", 0);
    n.aggiungi("27255", 2);
    n.aggiungi("27556", 1);
    EXPECT_EQ(n.qso[23][0], 1);
    EXPECT_EQ(n.qso[23][2], 1);
    EXPECT_EQ(n.qso[0][1], 1);
}

} // namespace

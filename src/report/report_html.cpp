/*
 * Turns the counted figures into one HTML page held in a string, with its style sheet, tables and
 * SVG charts inline. The page function appends the parts in reading order to a single string,
 * which the helpers take by reference and extend. A chart starts as a list of labelled values: the
 * same list is drawn as columns or bars and printed as the folded table of numbers under it. Names
 * and captions pass through the escaping helper, while numbers and fixed words go through the
 * printf-like one. The charts divide by their number of places and the yearly one reads its last
 * year, so they are drawn just when the archive holds a valid QSO.
 */
#include "report/report_html.hpp"

#include "archive/stored_text.hpp"
#include "report/report_channels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace report {
namespace {

// Every chart is drawn on a canvas this wide; the page scales it.
constexpr double larghezza = 960;
// The width of a character of the charts' 12-pixel text, a little more
// than the widest digits and letters take.
constexpr double carattere = 7.4;

// Formatted text appended to the page: numbers and fixed words only (the
// names go through testo()), so it always fits its buffer.
[[gnu::format(printf, 2, 3)]] void scrivi(std::string& h, const char* formato, ...) {
    char b[512];
    va_list a;
    va_start(a, formato);
    const int n = std::vsnprintf(b, sizeof b, formato, a);
    va_end(a);
    // vsnprintf returns the length the whole text would have had, not what it wrote, so the count
    // is capped at 511, the characters before the terminator. A negative return means the
    // formatting failed, and nothing is appended.
    if (n > 0) h.append(b, std::min(static_cast<std::size_t>(n), sizeof b - 1));
}

// UTF-8 text as HTML text or attribute value.
void testo(std::string& h, std::string_view s) {
    // Going byte by byte suits UTF-8: the four characters replaced are ASCII, and such bytes do
    // not occur inside a longer sequence. The apostrophe is left as it is, so an attribute filled
    // from here must be written in double quotes.
    for (const char c : s) {
        switch (c) {
        case '&': h += "&amp;"; break;
        case '<': h += "&lt;"; break;
        case '>': h += "&gt;"; break;
        case '"': h += "&quot;"; break;
        default: h += c;
        }
    }
}

// Stored text (code page 437, '_' for blanks) as UTF-8, cut to `massimo`
// characters with an ellipsis.
std::string leggibile(std::string_view cp437, std::size_t massimo = std::string_view::npos) {
    // The code page has one byte a character, so size() counts characters, and cutting before the
    // conversion cannot split a UTF-8 sequence. A name of 30 with a limit of 26 keeps 25
    // characters and the ellipsis. The limit must be at least 1, since massimo - 1 is unsigned.
    if (cp437.size() <= massimo) return archive::nome_leggibile(cp437);
    return archive::nome_leggibile(cp437.substr(0, massimo - 1)) + "\u2026";
}

// 1234567 as Italian writes it: 1.234.567.
std::string cifra(std::int64_t v) {
    std::string s = std::to_string(v < 0 ? -v : v);
    // Dots go in from the right, so the positions still to come do not shift: 1234567 has 7
    // digits, gets a dot at 4 (1234.567), then at 1 (1.234.567), and the next index, -2, ends the
    // loop. The index is signed for that reason, and i > 0 keeps 123 from starting with a dot.
    for (auto i = static_cast<std::ptrdiff_t>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<std::size_t>(i), 1, '.');
    return v < 0 ? "-" + s : s;
}

// A share in per cent with one decimal and the Italian comma.
std::string percento(std::int64_t parte, std::int64_t tutto) {
    char b[32];
    // An empty total gives 0,0% instead of a division by zero; 1 of 3 gives 33.3%, then 33,3% once
    // the point is replaced.
    std::snprintf(b, sizeof b, "%.1f%%", tutto ? static_cast<double>(parte) * 100.0 / static_cast<double>(tutto) : 0.0);
    std::string s = b;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// A key with year 0 stands for no QSO and would print as a date in year 0000, so the callers test
// a QSO count before asking for the text.
std::string data_di(const archive::chiave_qso& k) {
    char b[32];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", k.giorno, k.mese, k.anno);
    return b;
}
std::string ora_di(const archive::chiave_qso& k) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d", k.ora, k.minuto);
    return b;
}
// The date for a data- attribute: ISO, sortable.
std::string data_iso(const archive::chiave_qso& k) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", k.anno, k.mese, k.giorno);
    return b;
}

// A round step for an axis up to `massimo`, about `tacche` of them: 1, 2
// or 5 times a power of ten, never below 1 (the counts are whole).
std::int64_t passo_per(std::int64_t massimo, int tacche) {
    // The raw step is split into a power of ten and a factor r from 1 up to 10, and r is rounded
    // up to 1, 2, 5 or 10. For 137 and 5 ticks: 27.4 is 2.74 times 10, so the step is 50. A
    // maximum of 0 counts as 1, because log10 of 0 has no finite value; small maxima give
    // fractions such as 0.2, which the last line lifts to 1.
    const double grezzo = static_cast<double>(std::max<std::int64_t>(massimo, 1)) / tacche;
    double potenza = std::pow(10.0, std::floor(std::log10(grezzo)));
    const double r = grezzo / potenza;
    const double passo = (r <= 1 ? 1 : r <= 2 ? 2 : r <= 5 ? 5 : 10) * potenza;
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::llround(passo)));
}

// The step between labelled places on an axis of `n` places `spazio`
// pixels apart whose labels are up to `caratteri` long: every place, or
// every 2nd, 5th, 10th... so that no two labels touch.
int passo_etichette(std::size_t n, double spazio, std::size_t caratteri) {
    // A label needs its characters at 7.4 pixels plus a gap of 10. With 30 years on 860 pixels the
    // places are 28.7 apart and a four-digit year needs 39.6, so step 1 fails and step 2, at 57.3,
    // is taken. A step as large as n also ends the search, as no second label is left to touch.
    const double serve = static_cast<double>(caratteri) * carattere + 10;
    for (const int p : {1, 2, 5, 10, 20, 25, 50, 100, 200, 500, 1000})
        if (p * spazio >= serve || static_cast<std::size_t>(p) >= n) return p;
    return static_cast<int>(n);
}

// One column or bar of a chart. The same list is handed to the drawing function and to dati_di, so
// that the chart and its table show the same counts.
struct voce {
    std::string etichetta; // UTF-8, short
    std::string titolo;    // the tooltip, UTF-8
    std::int64_t valore = 0;
    std::string chiave;    // for data-voce (the label when empty)
    // Kept as a bare pointer and written into the fill attribute without escaping, so it must be a
    // literal that is valid there: a colour or a url(#...) reference. An entry built from four
    // values takes this grey.
    const char* riempimento = "#4d4d4d";
};

// The rectangle inside the margins where the values are drawn. It is filled by position: left,
// right, top, bottom, height. SVG's y grows downwards, so y0 is the top and y1 the base where
// value zero lies: {84, 16, 24, 52, 330} gives x from 84 to 944 and y from 24 to 278.
struct area {
    double sinistra, destra, sopra, sotto; // margins
    double altezza;
    double x0() const { return sinistra; }
    double x1() const { return larghezza - destra; }
    double y0() const { return sopra; }
    double y1() const { return altezza - sotto; }
};

// Opens a chart and leaves it open: the caller writes the closing svg tag. The id followed by -t
// links aria-labelledby to the title, so two charts of the page must not share an id. It is
// printed with an explicit length because a string_view need not end in a null, and without
// escaping, so it must be a plain word.
void apri_svg(std::string& h, std::string_view id, double altezza, std::string_view titolo) {
    scrivi(h, "<svg viewBox=\"0 0 %.0f %.0f\" role=\"img\" aria-labelledby=\"%.*s-t\" data-grafico=\"%.*s\">\n",
           larghezza, altezza, static_cast<int>(id.size()), id.data(), static_cast<int>(id.size()), id.data());
    scrivi(h, "<title id=\"%.*s-t\">", static_cast<int>(id.size()), id.data());
    testo(h, titolo);
    // The newline after this closing tag matters: the chart of the QSL states looks for it to find
    // where its pattern goes. The tooltips close their titles with no newline after the tag.
    h += "</title>\n";
}

// The value axis of a vertical chart: grid lines and their numbers up to
// `cima`, every `passo`.
void asse_valori(std::string& h, const area& a, std::int64_t cima, std::int64_t passo, std::string_view nome_y) {
    // The name of the axis is turned a quarter counter-clockwise around its own anchor point,
    // halfway up the axis, so the same coordinates appear twice.
    scrivi(h, "<text class=\"nome-asse\" x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" transform=\"rotate(-90 %.1f %.1f)\" data-asse=\"y\">",
           16.0, (a.y0() + a.y1()) / 2, 16.0, (a.y0() + a.y1()) / 2);
    testo(h, nome_y);
    h += "</text>\n<g class=\"tacche\">\n";
    // cima must be above zero, as it divides, and a multiple of passo, or the top of the chart
    // would have no line. With cima 150, passo 50 and y from 24 to 278, the line for 50 lies at
    // 278 - 254 / 3 = 193.3. Counting in whole numbers keeps rounding errors from dropping the
    // last line.
    for (std::int64_t v = 0; v <= cima; v += passo) {
        const double y = a.y1() - static_cast<double>(v) / static_cast<double>(cima) * (a.y1() - a.y0());
        scrivi(h, "<line class=\"griglia\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>", a.x0(), y, a.x1(), y);
        scrivi(h, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%s</text>\n", a.x0() - 8, y + 4, cifra(v).c_str());
    }
    h += "</g>\n";
    scrivi(h, "<line class=\"asse\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", a.x0(), a.y0(), a.x0(), a.y1());
    scrivi(h, "<line class=\"asse\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", a.x0(), a.y1(), a.x1(), a.y1());
}

// The label under place i of n on the horizontal axis, with its tick.
void etichetta_x(std::string& h, const area& a, double x, std::string_view e) {
    scrivi(h, "<line class=\"asse\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>", x, a.y1(), x, a.y1() + 5);
    scrivi(h, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", x, a.y1() + 20);
    testo(h, e);
    h += "</text>\n";
}

// Starts from zero, so an empty list or one of zeros gives 0; passo_per then returns 1 and the
// axis still runs from 0 to 1.
std::int64_t massimo_di(const std::vector<voce>& v) {
    std::int64_t m = 0;
    for (const voce& x : v) m = std::max(m, x.valore);
    return m;
}

// Columns, one a place; the labels thinned out so that none overlaps, at
// places whose `ordinale` (a year, an hour) is a multiple of the step.
void colonne(std::string& h, std::string_view id, std::string_view titolo, const std::vector<voce>& v,
             int primo_ordinale, std::string_view nome_asse, std::string_view nome_y = "QSO") {
    const area a{84, 16, 24, 52, 330};
    apri_svg(h, id, a.altezza, titolo);
    // The top of the axis is the highest value rounded up to a whole step: 137 with step 50 gives
    // (137 + 49) / 50 * 50 = 150. When the counts are all zero the max() makes it one step, which
    // keeps the divisions by cima valid.
    const std::int64_t passo = passo_per(massimo_di(v), 5);
    const std::int64_t cima = std::max<std::int64_t>(passo, (massimo_di(v) + passo - 1) / passo * passo);
    asse_valori(h, a, cima, passo, nome_y);
    // The width is shared equally between the places, so v must not be empty.
    const double spazio = (a.x1() - a.x0()) / static_cast<double>(v.size());
    // The length is in bytes. An accented letter counts as two, which can only make the labels
    // sparser, not let them touch.
    std::size_t lunghe = 0;
    for (const voce& x : v) lunghe = std::max(lunghe, x.etichetta.size());
    const int ogni = passo_etichette(v.size(), spazio, lunghe);
    // The value over its column only where every value fits.
    const bool valori_sopra = spazio >= static_cast<double>(cifra(cima).size()) * 6.6 + 4;
    // A column takes 74% of its place, so neighbours stay apart, and no more than 56 pixels, so
    // that a chart of three years does not turn into three slabs. Twenty-four hours give places of
    // 35.8 pixels and columns of 26.5.
    const double base = std::min(spazio * 0.74, 56.0);
    h += "<g class=\"barre\">\n";
    for (std::size_t i = 0; i < v.size(); ++i) {
        const voce& x = v[i];
        const double centro = a.x0() + (static_cast<double>(i) + 0.5) * spazio;
        const double alto = static_cast<double>(x.valore) / static_cast<double>(cima) * (a.y1() - a.y0());
        scrivi(h, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\" data-voce=\"", centro - base / 2,
               a.y1() - alto, base, alto, x.riempimento);
        // data-voce gets the key, or the label when the key is empty, and data-valore the plain
        // number with no dots; the grouped form is kept for the text people read.
        testo(h, x.chiave.empty() ? x.etichetta : x.chiave);
        scrivi(h, "\" data-valore=\"%lld\"><title>", static_cast<long long>(x.valore));
        testo(h, x.titolo);
        h += "</title></rect>\n";
        // A zero gets no number over it: the column has no height, and the figure would sit on the
        // axis.
        if (valori_sopra && x.valore > 0)
            scrivi(h, "<text class=\"valore\" x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%s</text>\n", centro,
                   a.y1() - alto - 5, cifra(x.valore).c_str());
    }
    h += "</g>\n<g class=\"etichette\">\n";
    // The test is on the ordinal and not on the index, so years fall on round numbers: from 1987
    // with a step of 5, the labels are 1990 and 1995. With a first ordinal of 0 the count starts
    // at the first place, so channels with a step of 2 read 1, 3, 5.
    for (std::size_t i = 0; i < v.size(); ++i)
        if ((primo_ordinale + static_cast<int>(i)) % ogni == 0)
            etichetta_x(h, a, a.x0() + (static_cast<double>(i) + 0.5) * spazio, v[i].etichetta);
    h += "</g>\n";
    scrivi(h, "<text class=\"nome-asse\" x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", (a.x0() + a.x1()) / 2,
           a.altezza - 8);
    testo(h, nome_asse);
    h += "</text>\n</svg>\n";
}

// Bars across, one a row, the label on the left and the value (and its
// share of `tutto`, when given) at the end of the bar.
void barre(std::string& h, std::string_view id, std::string_view titolo, const std::vector<voce>& v,
           std::int64_t tutto = 0) {
    constexpr double riga = 26;
    // The height follows the number of rows: six rows give 10 + 34 + 6 * 26 = 200. The wide
    // margins are room for text, 260 pixels for the labels on the left and 140 on the right for
    // the value and share after the longest bar.
    const area a{260, 140, 10, 34, 10 + 34 + riga * static_cast<double>(v.size())};
    apri_svg(h, id, a.altezza, titolo);
    // The same rounding as in colonne, laid out across. Since cima is not below the largest value,
    // no bar passes x1 and the right margin stays free for the text.
    const std::int64_t passo = passo_per(massimo_di(v), 5);
    const std::int64_t cima = std::max<std::int64_t>(passo, (massimo_di(v) + passo - 1) / passo * passo);
    h += "<g class=\"tacche\">\n";
    for (std::int64_t t = 0; t <= cima; t += passo) {
        const double x = a.x0() + static_cast<double>(t) / static_cast<double>(cima) * (a.x1() - a.x0());
        scrivi(h, "<line class=\"griglia\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>", x, a.y0(), x, a.y1());
        scrivi(h, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%s</text>\n", x, a.y1() + 18, cifra(t).c_str());
    }
    h += "</g>\n<g class=\"barre\">\n";
    for (std::size_t i = 0; i < v.size(); ++i) {
        const voce& x = v[i];
        const double y = a.y0() + static_cast<double>(i) * riga;
        const double lungo = static_cast<double>(x.valore) / static_cast<double>(cima) * (a.x1() - a.x0());
        scrivi(h, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">", a.x0() - 8, y + riga / 2 + 4);
        testo(h, x.etichetta);
        h += "</text>";
        // The outline is what makes a white bar visible on the white page; the states of the QSL
        // use one.
        scrivi(h, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\" stroke=\"#111\" stroke-width=\"0.6\" data-voce=\"",
               a.x0(), y + 4, lungo, riga - 8, x.riempimento);
        testo(h, x.chiave.empty() ? x.etichetta : x.chiave);
        scrivi(h, "\" data-valore=\"%lld\"><title>", static_cast<long long>(x.valore));
        testo(h, x.titolo);
        h += "</title></rect>";
        std::string valore = cifra(x.valore);
        // A total of zero means that no share is wanted, so the rankings of countries and call
        // signs, which pass none, show the bare count.
        if (tutto > 0) valore += " (" + percento(x.valore, tutto) + ")";
        scrivi(h, "<text class=\"valore\" x=\"%.1f\" y=\"%.1f\">%s</text>\n", a.x0() + lungo + 6, y + riga / 2 + 4,
               valore.c_str());
    }
    h += "</g>\n";
    scrivi(h, "<line class=\"asse\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", a.x0(), a.y0(), a.x0(), a.y1());
    scrivi(h, "<line class=\"asse\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", a.x0(), a.y1(), a.x1(), a.y1());
    h += "</svg>\n";
}

// The chase: countries worked and confirmed at the end of every year, two
// lines told apart by their stroke (solid and dashed) and their markers,
// and named at their ends.
void inseguimento(std::string& h, const cifre_report& c) {
    // The list must hold at least one year: the spacing divides by its size, and the ends of the
    // lines are read from its last element.
    const std::vector<anno_cumulato>& v = c.cumulati;
    const area a{84, 150, 24, 52, 360};
    apri_svg(h, "paesi-negli-anni", a.altezza, "Paesi lavorati e confermati negli anni");
    // The hatching is defined inside the chart that uses it, but an id is valid for the whole
    // page, so the pattern of the QSL chart has a different one.
    h += "<defs><pattern id=\"tratteggio\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
         "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#fff\"/>"
         "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#8c8c8c\" stroke-width=\"1.4\"/></pattern></defs>\n";
    // The counts are running totals, so the last year has the highest number worked, and the
    // confirmed countries are among the worked ones. That one number is enough to scale both
    // lines.
    const int massimo = v.empty() ? 0 : v.back().lavorati;
    const std::int64_t passo = passo_per(massimo, 5);
    const std::int64_t cima = std::max<std::int64_t>(passo, (massimo + passo - 1) / passo * passo);
    asse_valori(h, a, cima, passo, "paesi");
    const double spazio = (a.x1() - a.x0()) / static_cast<double>(v.size());
    // x_di gives the middle of a year's place and y_di the height of a count above the base. The
    // areas, lines, markers and labels go through them, so they stay aligned.
    const auto x_di = [&](std::size_t i) { return a.x0() + (static_cast<double>(i) + 0.5) * spazio; };
    const auto y_di = [&](int n) {
        return a.y1() - static_cast<double>(n) / static_cast<double>(cima) * (a.y1() - a.y0());
    };
    // The confirmed ones under the worked ones, as an area of their own:
    // grey for worked, hatched for confirmed.
    const auto poligono = [&](int anno_cumulato::*campo, const char* riempimento) {
        // The outline starts on the base under the first year, follows the counts and returns to
        // the base under the last; SVG closes it along the axis. The points are appended one at a
        // time, because a long list would not fit the 511 characters of a single scrivi.
        scrivi(h, "<polygon fill=\"%s\" points=\"%.1f,%.1f", riempimento, x_di(0), a.y1());
        for (std::size_t i = 0; i < v.size(); ++i) scrivi(h, " %.1f,%.1f", x_di(i), y_di(v[i].*campo));
        scrivi(h, " %.1f,%.1f\"/>\n", x_di(v.size() - 1), a.y1());
    };
    // tratto is a whole extra attribute with its leading space, or an empty string for a solid
    // line; it is written as it stands.
    const auto linea = [&](int anno_cumulato::*campo, const char* tratto) {
        scrivi(h, "<polyline fill=\"none\" stroke=\"#111\" stroke-width=\"2.4\"%s points=\"", tratto);
        for (std::size_t i = 0; i < v.size(); ++i) scrivi(h, "%s%.1f,%.1f", i ? " " : "", x_di(i), y_di(v[i].*campo));
        h += "\"/>\n";
    };
    // SVG paints in document order. The confirmed area lies within the worked one, so it must come
    // second or the grey would hide its hatching, and both lines come after the areas to stay on
    // top.
    poligono(&anno_cumulato::lavorati, "#d9d9d9");
    poligono(&anno_cumulato::confermati, "url(#tratteggio)");
    linea(&anno_cumulato::lavorati, "");
    linea(&anno_cumulato::confermati, " stroke-dasharray=\"7 4\"");
    h += "<g class=\"punti\">\n";
    // Markers are 6 pixels wide and would run together when the years are closer than 9. On 726
    // pixels they are drawn up to 80 years; beyond that the lines and tooltips remain.
    const bool segni = spazio >= 9;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double x = x_di(i), yl = y_di(v[i].lavorati), yc = y_di(v[i].confermati);
        // The title belongs to the group, so it serves as the tooltip of the markers and of the
        // column-wide rectangle that closes the group.
        scrivi(h, "<g data-voce=\"%d\" data-lavorati=\"%d\" data-confermati=\"%d\"><title>%d: %d lavorati, %d confermati</title>",
               v[i].anno, v[i].lavorati, v[i].confermati, v[i].anno, v[i].lavorati, v[i].confermati);
        if (segni) {
            scrivi(h, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\" fill=\"#111\"/>", x, yl);
            scrivi(h, "<rect x=\"%.1f\" y=\"%.1f\" width=\"6\" height=\"6\" fill=\"#fff\" stroke=\"#111\" stroke-width=\"1.4\"/>",
                   x - 3, yc - 3);
        }
        // The whole column answers the pointer with its tooltip.
        scrivi(h, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"transparent\"/></g>\n", x - spazio / 2,
               a.y0(), spazio, a.y1() - a.y0());
    }
    h += "</g>\n<g class=\"etichette\">\n";
    // Years are taken as four characters. Fifty of them stand 14.5 pixels apart and need 39.6, so
    // the step is 5 and the labels fall on multiples of 5.
    const int ogni = passo_etichette(v.size(), spazio, 4);
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i].anno % ogni == 0 || ogni >= static_cast<int>(v.size())) etichetta_x(h, a, x_di(i), std::to_string(v[i].anno));
    h += "</g>\n";
    // The names at the lines' ends, kept apart when the lines end close.
    double yl = y_di(v.back().lavorati), yc = y_di(v.back().confermati);
    // The two names need 30 pixels between them. Ends at 100 and 110 have their middle at 105, so
    // the names move to 90 and 120; the lines themselves are not touched. The worked name stays on
    // top, as more countries mean a smaller y.
    if (yc - yl < 30) {
        const double mezzo = (yl + yc) / 2;
        yl = mezzo - 15;
        yc = mezzo + 15;
    }
    // The legend starts 14 pixels to the right of the last point and uses the right margin of 150,
    // with a short sample of each stroke before its name and final count.
    const double xf = x_di(v.size() - 1) + 14;
    scrivi(h, "<g class=\"legenda\"><line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#111\" stroke-width=\"2.4\"/>",
           xf, yl, xf + 18, yl);
    scrivi(h, "<text x=\"%.1f\" y=\"%.1f\">lavorati %d</text>", xf + 24, yl + 4, v.back().lavorati);
    scrivi(h, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#111\" stroke-width=\"2.4\" stroke-dasharray=\"7 4\"/>",
           xf, yc, xf + 18, yc);
    scrivi(h, "<text x=\"%.1f\" y=\"%.1f\">confermati %d</text></g>\n", xf + 24, yc + 4, v.back().confermati);
    scrivi(h, "<text class=\"nome-asse\" x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">anno (paesi alla fine dell'anno)</text>\n",
           (a.x0() + a.x1()) / 2, a.altezza - 8);
    h += "</svg>\n";
}

// The numbers behind a chart, for a screen reader and for copying: a
// table under it, folded away until asked for.
struct tabella_dati {
    // Cells are finished text, already grouped and readable, and are escaped when written. An
    // empty list of columns means no table at all, which is how figura decides.
    std::vector<std::string> colonne; // the first is the place (year, hour...)
    // Each row should have as many cells as there are columns, in the same order; tabella_di
    // writes what it finds and does not compare the lengths.
    std::vector<std::vector<std::string>> righe;
};

// Writes the table inside a details element, closed at first; the style sheet hides it in print.
// The id repeats the chart's, so data-dati and data-grafico pair the two. The first cell of a row
// is a header cell, which lets a screen reader name the row, and the others are right-aligned
// numbers.
void tabella_di(std::string& h, std::string_view id, const tabella_dati& t) {
    h += "<details class=\"dati\"><summary>I numeri del grafico</summary>\n<div class=\"scorre\"><table data-dati=\"";
    testo(h, id);
    h += "\">\n<thead><tr>";
    for (std::size_t k = 0; k < t.colonne.size(); ++k) {
        h += k ? "<th class=\"n\">" : "<th>";
        testo(h, t.colonne[k]);
        h += "</th>";
    }
    h += "</tr></thead>\n<tbody>\n";
    for (const auto& r : t.righe) {
        h += "<tr>";
        for (std::size_t k = 0; k < r.size(); ++k) {
            h += k ? "<td class=\"n\">" : "<th scope=\"row\">";
            testo(h, r[k]);
            h += k ? "</td>" : "</th>";
        }
        h += "</tr>\n";
    }
    h += "</tbody>\n</table></div></details>\n";
}

// Builds a two-column table from the list a chart is drawn from, with the label as shown on the
// axis and the grouped value; tooltips and keys are left out.
tabella_dati dati_di(std::string_view nome, const std::vector<voce>& v, std::string_view valore = "QSO") {
    tabella_dati t{{std::string(nome), std::string(valore)}, {}};
    for (const voce& x : v) t.righe.push_back({x.etichetta, cifra(x.valore)});
    return t;
}

// Wraps a chart in its section with heading and caption. disegna takes no argument and must append
// to the same string h, since its output has to land between the tags written here. It is called
// once, before this function returns, so a lambda may capture the caller's locals by reference.
void figura(std::string& h, std::string_view titolo, std::string_view didascalia, const auto& disegna,
            std::string_view id = {}, const tabella_dati& dati = {}) {
    h += "<section>\n<h2>";
    testo(h, titolo);
    h += "</h2>\n<figure>\n<div class=\"scorre grafico\">\n";
    disegna();
    h += "</div>\n<figcaption>";
    testo(h, didascalia);
    h += "</figcaption>\n";
    if (!dati.colonne.empty()) tabella_di(h, id, dati);
    h += "</figure>\n</section>\n";
}

// The style sheet is placed in the page itself, which therefore needs no second file. It is
// appended directly and not through scrivi, whose format would misread the per cent signs and
// which stops at 511 characters. Two values here are tied to the drawing code: the 12-pixel text
// of the charts, on which carattere rests, and the 960 pixels for narrow screens, equal to
// larghezza.
constexpr const char* stile = R"(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0; background: #fff; color: #111;
  font: 15px/1.45 "DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif; }
main { max-width: 1000px; margin: 0 auto; padding: 24px 20px 48px; }
h1 { font-size: 1.7em; margin: 0 0 .15em; }
.sotto { color: #333; margin: 0 0 1.4em; }
h2 { font-size: 1.2em; margin: 1.8em 0 .5em; padding-bottom: .15em; border-bottom: 2px solid #111; }
.totali { display: grid; grid-template-columns: repeat(auto-fill, minmax(210px, 1fr)); gap: 10px; margin: 0; }
.totali div { border: 1px solid #888; padding: 8px 12px; }
.totali dt { font-size: .85em; color: #333; }
.totali dd { margin: 0; font-size: 1.45em; font-weight: bold; }
.totali dd small { font-size: .6em; font-weight: normal; }
figure { margin: 0; break-inside: avoid; page-break-inside: avoid; }
svg { display: block; width: 100%; height: auto; }
svg text { font-size: 12px; fill: #111; }
svg .valore { font-size: 11px; }
svg .nome-asse { font-size: 12px; fill: #333; font-style: italic; }
svg .legenda text { font-size: 13px; }
.asse { stroke: #111; stroke-width: 1; }
.griglia { stroke: #d0d0d0; stroke-width: 1; }
figcaption { font-size: .9em; color: #333; margin-top: .4em; }
table { border-collapse: collapse; width: 100%; font-size: .9em; }
th, td { padding: 3px 8px; text-align: left; border-bottom: 1px solid #bbb; }
th.n, td.n { text-align: right; font-variant-numeric: tabular-nums; }
th.paese { width: 42%; }
thead th { border-bottom: 2px solid #111; }
tbody tr:nth-child(even) { background: #f0f0f0; }
.nota { border-left: 4px solid #111; background: #f0f0f0; padding: 6px 12px; }
.vuoto { font-size: 1.1em; }
footer { margin-top: 2.5em; font-size: .85em; color: #444; }
.scorre { overflow-x: auto; max-width: 100%; }
details.dati { margin-top: .4em; }
details.dati summary { cursor: pointer; font-size: .9em; }
.da-lavorare { columns: 14em; column-gap: 2em; padding-left: 0; list-style: none; font-size: .9em; }
/* A phone: the page one column wide; a chart keeps its 12-pixel text
   and scrolls inside its box, as a wide table does. */
@media screen and (max-width: 720px) {
  main { padding: 14px 12px 32px; }
  .totali { grid-template-columns: repeat(auto-fill, minmax(150px, 1fr)); }
  .grafico svg { width: 960px; max-width: none; }
  table { font-size: 13px; }
  th, td { padding: 3px 6px; }
}
@page { margin: 14mm; }
@media print {
  body { font-size: 10pt; }
  main { max-width: none; padding: 0; }
  h2, h3 { break-after: avoid; page-break-after: avoid; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  .scorre { overflow: visible; }
  details.dati { display: none; }
  * { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
}
)";

// Indexed from 0 for January, like per_mese; the short names go under the columns and the full
// ones below into the tooltips.
constexpr const char* mesi[] = {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"};
constexpr const char* mesi_interi[] = {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno",
                                       "luglio", "agosto", "settembre", "ottobre", "novembre", "dicembre"};
// The order is that of the mode's digit, which is the index of per_modo. The headings of the
// channel table repeat it, so the two must change together.
constexpr const char* modi[] = {"USB", "LSB", "AM", "FM", "CW", "DIGITALE"};

// Writes one box of the totals. chiave and nome are printed without escaping and must be fixed
// words, while valore and aggiunta, which may hold a country's name, are escaped.
void totale(std::string& h, const char* chiave, const char* nome, const std::string& valore,
            const std::string& aggiunta = {}) {
    scrivi(h, "<div><dt>%s</dt><dd data-cifra=\"%s\">", nome, chiave);
    testo(h, valore);
    if (!aggiunta.empty()) {
        h += " <small>";
        testo(h, aggiunta);
        h += "</small>";
    }
    h += "</dd></div>\n";
}

// The boxes at the top of the page. They are written for an empty archive too, so the dates and
// the share have a stand-by text for when there is nothing to show.
void totali(std::string& h, const cifre_report& c) {
    h += "<section>\n<h2>Totali</h2>\n<dl class=\"totali\">\n";
    totale(h, "qso", "QSO registrati", cifra(c.qso));
    const std::string lista = "su " + cifra(static_cast<std::int64_t>(c.paesi.size())) + " della lista";
    totale(h, "lavorati", "Paesi lavorati", cifra(c.lavorati), lista);
    totale(h, "confermati", "Paesi confermati", cifra(c.confermati), lista);
    totale(h, "primo", "Primo QSO", c.qso ? data_di(c.primo) : "\u2014", c.qso ? ora_di(c.primo) : "");
    totale(h, "ultimo", "Ultimo QSO", c.qso ? data_di(c.ultimo) : "\u2014", c.qso ? ora_di(c.ultimo) : "");
    totale(h, "ok", "QSL ricevute (Ok)", cifra(c.ok));
    totale(h, "sn", "QSL spedite, in attesa (Sn)", cifra(c.sn));
    // The share is Ok out of Ok plus Sn, leaving out the QSOs with no card requested: 30 Ok and 10
    // Sn give 75,0%. With neither, n.d. is shown, because percento would answer 0,0% as if cards
    // had been sent in vain.
    totale(h, "spedite-tornate", "QSL spedite tornate",
           c.ok + c.sn ? percento(c.ok, c.ok + c.sn) : std::string("n.d."));
    totale(h, "nominativi", "Nominativi diversi", cifra(c.nominativi_diversi));
    // The last country worked for the first time.
    const cifre_paese* ultimo = nullptr;
    // The newest country is the one whose first QSO is the latest. Countries without a valid QSO
    // are skipped, as their first key holds no date, and on a tie the one that comes earlier in
    // the list stays.
    for (const cifre_paese& p : c.paesi)
        if (p.qso && (!ultimo || ultimo->primo < p.primo)) ultimo = &p;
    totale(h, "ultimo-nuovo", "Ultimo paese nuovo", ultimo ? data_di(ultimo->primo) : "\u2014",
           ultimo ? leggibile(ultimo->nome, 30) : "");
    h += "</dl>\n</section>\n";
}

// Explains the records left out of the charts; with none of them it adds nothing to the page.
void nota_scartati(std::string& h, const cifre_report& c) {
    if (c.scartati == 0) return;
    scrivi(h, "<p class=\"nota\" data-scartati=\"%lld\"><strong>Nota.</strong> ", static_cast<long long>(c.scartati));
    testo(h, cifra(c.scartati) + (c.scartati == 1 ? " record non è un QSO valido" : " record non sono QSO validi"));
    h += " (lunghezza diversa da 73 caratteri, o data, ora, frequenza o modo che il quaderno non ammette) e non "
         "sono contati nei grafici né nelle tabelle; l'esportazione li rifiuta allo stesso modo. Si trovano in: ";
    // The files that hold them, the first few.
    int elencati = 0;
    // Names up to eight files and counts the others: with 11 files, eight are listed and the text
    // ends with "e altri 3". With exactly eight the loop runs out before the test is met again, so
    // no remainder is written.
    for (const cifre_paese& p : c.paesi) {
        if (p.scartati == 0) continue;
        if (elencati == 8) {
            scrivi(h, " e altri %d", c.paesi_scartati - elencati);
            break;
        }
        scrivi(h, "%s%d.cnt (%lld)", elencati ? ", " : "", p.numero, static_cast<long long>(p.scartati));
        ++elencati;
    }
    h += ". I paesi lavorati e confermati dei totali seguono invece lo stato della lista dei paesi, che conta "
         "ogni record del file.</p>\n";
}

// Lists the countries by the status of the country list and not by the QSO count. A country whose
// records are all invalid can thus appear with 0 QSOs, and its dates must then be left out.
void tabella_paesi(std::string& h, const cifre_report& c) {
    h += "<section>\n<h2>Tutti i paesi lavorati</h2>\n";
    bool qualcuno = false;
    for (const cifre_paese& p : c.paesi) qualcuno = qualcuno || p.stato > 0;
    if (!qualcuno) {
        h += "<p class=\"vuoto\">Nessun paese lavorato.</p>\n</section>\n";
        return;
    }
    h += "<div class=\"scorre\"><table data-tabella=\"paesi\">\n<thead><tr><th class=\"n\">N.</th><th class=\"paese\">Paese</th><th class=\"n\">QSO</th>"
         "<th class=\"n\">Confermati</th><th>Primo QSO</th><th>Ultimo QSO</th></tr></thead>\n<tbody>\n";
    for (const cifre_paese& p : c.paesi) {
        if (p.stato == 0) continue;
        // The tag is left open here so that the two date attributes can be added when there is a
        // valid QSO; the line that writes the number closes it.
        scrivi(h, "<tr data-paese=\"%d\" data-qso=\"%lld\" data-ok=\"%lld\"", p.numero, static_cast<long long>(p.qso),
               static_cast<long long>(p.ok));
        if (p.qso) scrivi(h, " data-primo=\"%s\" data-ultimo=\"%s\"", data_iso(p.primo).c_str(), data_iso(p.ultimo).c_str());
        scrivi(h, "><td class=\"n\">%d</td><td>", p.numero);
        testo(h, leggibile(p.nome));
        // The strings made for these arguments live until the call ends, so their c_str() pointers
        // hold while scrivi formats them. Kept in a variable beforehand, the pointers would be
        // left dangling.
        scrivi(h, "</td><td class=\"n\">%s</td><td class=\"n\">%s</td><td>%s</td><td>%s</td></tr>\n", cifra(p.qso).c_str(),
               cifra(p.ok).c_str(), p.qso ? data_di(p.primo).c_str() : "\u2014", p.qso ? data_di(p.ultimo).c_str() : "\u2014");
    }
    h += "</tbody>\n</table></div>\n</section>\n";
}

// The CB operator's way of seeing the band: QSOs per channel, and per
// mode and channel.
void canali_cb(std::string& h, const cifre_report& c) {
    std::vector<voce> v;
    // The columns cover channels from 1 up, because index 0 of the counts holds the QSOs outside
    // the channels. The frequency comes in kHz and is split around the comma; %03d keeps the
    // zeros, so 27005 reads 27,005 and not 27,5.
    for (int k = 1; k <= canali; ++k) {
        std::int64_t n = 0;
        for (const std::int64_t x : c.canali.qso[static_cast<std::size_t>(k)]) n += x;
        char f[16];
        std::snprintf(f, sizeof f, "%d,%03d", khz_del_canale(k) / 1000, khz_del_canale(k) % 1000);
        v.push_back({std::to_string(k), "canale " + std::to_string(k) + " (" + f + " MHz): " + cifra(n) + " QSO", n, {}});
    }
    // The QSOs off the channels have no column in the chart; they are given in the caption and in
    // the last row of the table.
    std::int64_t fuori = 0;
    for (const std::int64_t x : c.canali.qso[0]) fuori += x;
    tabella_dati t{{"canale", "MHz", "QSO", "USB", "LSB", "AM", "FM", "CW", "DIGITALE"}, {}};
    // One more pass than there are channels: k from 0 gives channels 1 to canali, and the last
    // pass turns to index 0, so that the off-channel row closes the table.
    for (int k = 0; k <= canali; ++k) {
        const auto& q = c.canali.qso[static_cast<std::size_t>(k == canali ? 0 : k + 1)];
        const int canale = k == canali ? 0 : k + 1;
        std::int64_t n = 0;
        for (const std::int64_t x : q) n += x;
        char f[16];
        std::snprintf(f, sizeof f, "%d,%03d", khz_del_canale(canale) / 1000, khz_del_canale(canale) % 1000);
        // Three cells and then one for each mode, matching the headings above. The off-channel row
        // has no frequency, so the text prepared in f is not used for it.
        std::vector<std::string> r{canale ? std::to_string(canale) : "fuori canale", canale ? f : "", cifra(n)};
        for (const std::int64_t x : q) r.push_back(cifra(x));
        t.righe.push_back(std::move(r));
    }
    figura(h, "QSO per canale",
           "I QSO sui 40 canali CB (da 26,965 a 27,405 MHz, con i salti della tabella dei canali: il 23 sta sopra il 24 "
           "e il 25); " + cifra(fuori) + " QSO sono fuori canale. Nella tabella, canale per canale e modo per modo.",
           [&] { colonne(h, "qso-per-canale", "QSO per canale CB", v, 0, "canale"); }, "qso-per-canale", t);
}

// The countries still to get: never worked, and worked with no card back,
// with whom to ask for one.
void paesi_da_cercare(std::string& h, const cifre_report& c) {
    // Splits the countries by status: 0 goes to those never worked, 1 to those worked without a
    // card, and 2 to neither list. The lists hold pointers into c.paesi, which stays unchanged for
    // the whole call.
    h += "<section>\n<h2>Paesi ancora da lavorare o da confermare</h2>\n";
    std::vector<const cifre_paese*> mai, senza_qsl;
    for (const cifre_paese& p : c.paesi) {
        if (p.stato == 0) mai.push_back(&p);
        else if (p.stato == 1) senza_qsl.push_back(&p);
    }
    scrivi(h, "<h3>Lavorati, senza QSL (%zu)</h3>\n", senza_qsl.size());
    if (senza_qsl.empty()) h += "<p>Ogni paese lavorato è confermato.</p>\n";
    else {
        h += "<div class=\"scorre\"><table data-tabella=\"da-confermare\">\n<thead><tr><th class=\"n\">N.</th>"
             "<th class=\"paese\">Paese</th><th class=\"n\">QSO</th><th>Nominativi lavorati (una QSL da chiedere)</th></tr></thead>\n<tbody>\n";
        for (const cifre_paese* p : senza_qsl) {
            scrivi(h, "<tr data-paese=\"%d\"><td class=\"n\">%d</td><td>", p->numero, p->numero);
            testo(h, leggibile(p->nome));
            scrivi(h, "</td><td class=\"n\">%s</td><td>", cifra(p->qso).c_str());
            for (std::size_t k = 0; k < p->da_inseguire.size(); ++k) {
                if (k) h += ", ";
                testo(h, leggibile(p->da_inseguire[k]));
            }
            // da_inseguire is a shortened list and nominativi the full count: 15 call signs with
            // 12 named give "e altri 3". The comparison comes first because the subtraction is
            // unsigned and would wrap around below zero.
            if (p->nominativi > p->da_inseguire.size()) scrivi(h, " e altri %zu", p->nominativi - p->da_inseguire.size());
            h += "</td></tr>\n";
        }
        h += "</tbody>\n</table></div>\n";
    }
    scrivi(h, "<h3>Mai lavorati (%zu)</h3>\n", mai.size());
    if (mai.empty()) h += "<p>Ogni paese della lista è lavorato.</p>\n";
    else {
        h += "<ul class=\"da-lavorare\" data-tabella=\"mai-lavorati\">\n";
        for (const cifre_paese* p : mai) {
            scrivi(h, "<li data-paese=\"%d\">%d ", p->numero, p->numero);
            testo(h, leggibile(p->nome));
            h += "</li>\n";
        }
        h += "</ul>\n";
    }
    h += "</section>\n";
}

} // namespace

// Builds the page from top to bottom: head, heading, totals, note on the invalid records, charts,
// then the two sections on countries. It reads no file and returns the text. An empty stazione
// shortens the title and the heading, and an empty periodo leaves out the paragraph on the period.
std::string pagina_html(const cifre_report& c, const intestazione& i) {
    std::string h;
    // Room set aside to spare repeated growth while appending; it is not a limit on the page.
    h.reserve(256 * 1024);
    h += "<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta name=\"generator\" content=\"QUIVO\">\n<title>";
    testo(h, i.stazione.empty() ? "QUIVO: rapporto del quaderno di stazione"
                                : "QUIVO: rapporto del quaderno di stazione di " + i.stazione);
    h += "</title>\n<style>";
    h += stile;
    h += "</style>\n</head>\n<body>\n<main>\n<header>\n<h1>Rapporto del quaderno di stazione</h1>\n<p class=\"sotto\">";
    if (!i.stazione.empty()) {
        h += "Stazione <strong>";
        testo(h, i.stazione);
        h += "</strong> &middot; ";
    }
    h += "QUIVO, quaderno di stazione per gli 11 metri &middot; generato il ";
    testo(h, i.generato);
    h += "</p>\n";
    if (!i.periodo.empty()) {
        h += "<p class=\"periodo\" data-periodo=\"1\"><strong>Periodo: ";
        testo(h, i.periodo);
        h += "</strong>: solo i QSO di questi giorni; i paesi lavorati e confermati sono quelli dei loro QSO.</p>\n";
    }
    h += "</header>\n";

    totali(h, c);
    nota_scartati(h, c);

    // Without a valid QSO there is no year to draw, so one sentence replaces the charts. The
    // sections on countries come after this branch in both cases, since the statuses do not depend
    // on valid records.
    if (c.qso == 0) {
        h += "<p class=\"vuoto\" data-vuoto=\"1\">Nell'archivio non c'è ancora nessun QSO valido: i grafici "
             "appariranno con i primi collegamenti.</p>\n";
    } else {
        tabella_dati anni{{"anno", "lavorati", "confermati", "paesi nuovi"}, {}};
        // New countries are the difference from the year before: 40 and then 47 worked give 7. The
        // first year has none before it and counts its whole total.
        for (std::size_t k = 0; k < c.cumulati.size(); ++k) {
            const anno_cumulato& a = c.cumulati[k];
            anni.righe.push_back({std::to_string(a.anno), cifra(a.lavorati), cifra(a.confermati),
                                  cifra(a.lavorati - (k ? c.cumulati[k - 1].lavorati : 0))});
        }
        if (c.cumulati.size() == 1) {
            // One year makes no line: the year, said plainly.
            const anno_cumulato& a = c.cumulati.front();
            h += "<section>\n<h2>Paesi lavorati e confermati negli anni</h2>\n";
            scrivi(h, "<p data-un-anno=\"%d\">Tutti i QSO sono del %d: alla fine dell'anno %d paesi lavorati e %d "
                      "confermati. Il grafico degli anni apparirà con i QSO di un secondo anno.</p>\n",
                   a.anno, a.anno, a.lavorati, a.confermati);
            tabella_di(h, "paesi-negli-anni", anni);
            h += "</section>\n";
        } else {
            figura(h, "Paesi lavorati e confermati negli anni",
                   "Quanti paesi della lista erano lavorati (linea continua, area grigia) e confermati (linea "
                   "tratteggiata, area a righe) alla fine di ogni anno. Un paese conta come lavorato dall'anno del suo "
                   "primo QSO, come confermato dall'anno del primo QSO di cui è arrivata la QSL (Ok).",
                   [&] { inseguimento(h, c); }, "paesi-negli-anni", anni);
        }

        // One list serves a chart after the other and is cleared in between. This works because
        // figura draws and writes its table before it returns, so no lambda looks at v after it
        // has changed.
        std::vector<voce> v;
        for (std::size_t k = 0; k < c.per_anno.size(); ++k) {
            const std::string anno = std::to_string(c.primo_anno + static_cast<int>(k));
            v.push_back({anno, anno + ": " + cifra(c.per_anno[k]) + " QSO", c.per_anno[k], {}});
        }
        figura(h, "QSO per anno", "Tutti i QSO registrati, anno per anno.",
               [&] { colonne(h, "qso-per-anno", "QSO per anno", v, c.primo_anno, "anno"); }, "qso-per-anno",
               dati_di("anno", v));

        v.clear();
        // The key is the month's number from 1 to 12, so data-voce does not depend on the Italian
        // abbreviation shown under the column.
        for (std::size_t k = 0; k < 12; ++k)
            v.push_back({mesi[k], std::string(mesi_interi[k]) + ": " + cifra(c.per_mese[k]) + " QSO", c.per_mese[k],
                         std::to_string(k + 1)});
        figura(h, "QSO per mese", "I QSO di tutti gli anni insieme, mese per mese: le stagioni della propagazione.",
               [&] { colonne(h, "qso-per-mese", "QSO per mese dell'anno", v, 0, "mese"); }, "qso-per-mese",
               dati_di("mese", v));

        v.clear();
        // The label has two digits, 00 to 23, while the key is the bare number, so the column
        // labelled 07 has data-voce 7.
        for (std::size_t k = 0; k < 24; ++k) {
            char ora[8];
            std::snprintf(ora, sizeof ora, "%02zu", k);
            v.push_back({ora, std::string("ore ") + ora + ": " + cifra(c.per_ora[k]) + " QSO", c.per_ora[k],
                         std::to_string(k)});
        }
        const std::string ore = "QSO per ora del giorno (" + i.orologio + ")";
        figura(h, ore,
               "I QSO per l'ora in cui sono stati registrati, " + i.orologio +
                   " (00 è da mezzanotte all'una): quando la banda è aperta per questa stazione.",
               [&] { colonne(h, "qso-per-ora", ore, v, 0, "ora (" + i.orologio + ")"); }, "qso-per-ora",
               dati_di("ora (" + i.orologio + ")", v));

        v.clear();
        for (std::size_t k = 0; k < 6; ++k)
            v.push_back({modi[k], std::string(modi[k]) + ": " + cifra(c.per_modo[k]) + " QSO", c.per_modo[k], {}});
        figura(h, "QSO per modo", "I QSO per modo di emissione, con la parte del totale.",
               [&] { barre(h, "qso-per-modo", "QSO per modo", v, c.qso); }, "qso-per-modo", dati_di("modo", v));

        v.clear();
        // White, hatched and dark fills tell the three states apart without colour, on a grey
        // printer too. The keys are the states as the log writes them.
        v.push_back({"-- non richiesta", "-- non richiesta: " + cifra(c.non_richieste) + " QSO", c.non_richieste,
                     "--", "#ffffff"});
        v.push_back({"Sn spedita", "Sn spedita, in attesa: " + cifra(c.sn) + " QSO", c.sn, "Sn", "url(#righe-qsl)"});
        v.push_back({"Ok ricevuta", "Ok ricevuta: " + cifra(c.ok) + " QSO", c.ok, "Ok", "#333333"});
        figura(h, "Stato delle QSL",
               "La QSL di ogni QSO: -- nessuna cartolina richiesta (bianco), Sn la nostra spedita e la risposta "
               "attesa (a righe), Ok la cartolina del corrispondente ricevuta (scuro).",
               [&] {
                   // The chart is drawn into a string of its own, because its hatching has to be
                   // inserted inside the svg element that barre has already written.
                   std::string svg;
                   barre(svg, "stato-qsl", "Stato delle QSL", v, c.qso);
                   // The hatching the middle bar is filled with.
                   const std::size_t dopo_titolo = svg.find("</title>\n") + 9;
                   svg.insert(dopo_titolo,
                              "<defs><pattern id=\"righe-qsl\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
                              "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#fff\"/><line "
                              "x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#333\" stroke-width=\"2.4\"/></pattern></defs>\n");
                   h += svg;
               },
               "stato-qsl", dati_di("stato", v));

        // Pointers are sorted instead of the countries, so c keeps its order for the tables
        // further down.
        std::vector<const cifre_paese*> ordine;
        for (const cifre_paese& p : c.paesi)
            if (p.qso) ordine.push_back(&p);
        const std::size_t primi = std::min<std::size_t>(20, ordine.size());
        // Only the first places are put in order, at most 20; the rest of the list stays unsorted
        // and is not read. Equal counts go by country number, so with 50 QSOs each, country 12
        // comes before country 30 and the page comes out the same each time.
        std::partial_sort(ordine.begin(), ordine.begin() + static_cast<std::ptrdiff_t>(primi), ordine.end(),
                          [](const cifre_paese* a, const cifre_paese* b) {
                              return a->qso != b->qso ? a->qso > b->qso : a->numero < b->numero;
                          });
        v.clear();
        for (std::size_t k = 0; k < primi; ++k) {
            const cifre_paese& p = *ordine[k];
            // The label is cut to 26 characters to fit the left margin, while the tooltip has the
            // whole name. The number in front keeps two countries apart even when their shortened
            // names look alike.
            v.push_back({std::to_string(p.numero) + " " + leggibile(p.nome, 26),
                         std::to_string(p.numero) + " " + leggibile(p.nome) + ": " + cifra(p.qso) + " QSO, " +
                             cifra(p.ok) + " confermati",
                         p.qso, std::to_string(p.numero)});
        }
        figura(h, "I paesi con più QSO",
               "I " + std::to_string(primi) + " paesi con più QSO, con il loro numero nella lista.",
               [&] { barre(h, "paesi-piu-lavorati", "I paesi con più QSO", v); }, "paesi-piu-lavorati",
               dati_di("paese", v));

        // These arrive already ranked and limited, so they are drawn in the order given. The label
        // may be shortened, but data-voce has the call sign in full.
        v.clear();
        for (const cifre_nominativo& n : c.nominativi)
            v.push_back({leggibile(n.chiave, 26), leggibile(n.chiave) + ": " + cifra(n.qso) + " QSO", n.qso,
                         leggibile(n.chiave)});
        figura(h, "I nominativi con più QSO",
               "I " + std::to_string(c.nominativi.size()) +
                   " nominativi con più QSO. Maiuscole e minuscole, spazi e trattini bassi non contano, come nella "
                   "ricerca dei QSO doppi: 1at 123 e 1AT123 sono la stessa stazione.",
               [&] { barre(h, "nominativi-piu-lavorati", "I nominativi con più QSO", v); },
               "nominativi-piu-lavorati", dati_di("nominativo", v));

        canali_cb(h, c);
    }
    paesi_da_cercare(h, c);

    tabella_paesi(h, c);
    h += "<footer>Questo rapporto è un solo file: si apre senza collegamento, si stampa e si può spedire per "
         "posta elettronica.</footer>\n</main>\n</body>\n</html>\n";
    return h;
}

} // namespace report

// The README's picture of the main screen, docs/screen.svg, is the
// program's own screen: the logbook runs on the shipped country list, two
// QSOs are typed as an operator types them, and the 80 x 25 cells that
// are then on the screen, with their colours, are written as SVG. The
// test fails when the committed picture is not that screen any more.
#include "archive/qso_record.hpp"
#include "browser/start_up.hpp"
#include "platform/conio.hpp"
#include "platform/cp437.hpp"

#include "support/scripted_console.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A cell of the picture, in pixels.
constexpr int larghezza = 10, altezza = 20;

// The sixteen colours of the PC's text screen.
constexpr const char* colori[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// The arms of a frame character, each 0 (none), 1 (single) or 2 (double):
// up, right, down, left. Frames are drawn as lines rather than left to a
// font, so that they join from cell to cell in any viewer.
struct bracci {
    int su, destra, giu, sinistra;
};

bool bracci_di(unsigned char c, bracci& b) {
    switch (c) {
    case 196: b = {0, 1, 0, 1}; return true; // ─
    case 179: b = {1, 0, 1, 0}; return true; // │
    case 218: b = {0, 1, 1, 0}; return true; // ┌
    case 191: b = {0, 0, 1, 1}; return true; // ┐
    case 192: b = {1, 1, 0, 0}; return true; // └
    case 217: b = {1, 0, 0, 1}; return true; // ┘
    case 195: b = {1, 1, 1, 0}; return true; // ├
    case 180: b = {1, 0, 1, 1}; return true; // ┤
    case 194: b = {0, 1, 1, 1}; return true; // ┬
    case 193: b = {1, 1, 0, 1}; return true; // ┴
    case 197: b = {1, 1, 1, 1}; return true; // ┼
    case 205: b = {0, 2, 0, 2}; return true; // ═
    case 186: b = {2, 0, 2, 0}; return true; // ║
    case 201: b = {0, 2, 2, 0}; return true; // ╔
    case 187: b = {0, 0, 2, 2}; return true; // ╗
    case 200: b = {2, 2, 0, 0}; return true; // ╚
    case 188: b = {2, 0, 0, 2}; return true; // ╝
    case 204: b = {2, 2, 2, 0}; return true; // ╠
    case 185: b = {2, 0, 2, 2}; return true; // ╣
    case 203: b = {0, 2, 2, 2}; return true; // ╦
    case 202: b = {2, 2, 0, 2}; return true; // ╩
    case 206: b = {2, 2, 2, 2}; return true; // ╬
    default: return false;
    }
}

// The part of the cell that a block character fills, in eighths of its
// width and height (x, y, w, h), and how much of it (a shade is a fill of
// a quarter to three quarters).
struct blocco {
    int x, y, w, h;
    double opacita;
};

bool blocco_di(unsigned char c, blocco& b) {
    switch (c) {
    case 219: b = {0, 0, 8, 8, 1}; return true;    // █
    case 220: b = {0, 4, 8, 4, 1}; return true;    // ▄
    case 223: b = {0, 0, 8, 4, 1}; return true;    // ▀
    case 221: b = {0, 0, 4, 8, 1}; return true;    // ▌
    case 222: b = {4, 0, 4, 8, 1}; return true;    // ▐
    case 176: b = {0, 0, 8, 8, 0.25}; return true; // ░
    case 177: b = {0, 0, 8, 8, 0.5}; return true;  // ▒
    case 178: b = {0, 0, 8, 8, 0.75}; return true; // ▓
    default: return false;
    }
}

// Drawn as shapes, not as text.
bool disegnato(unsigned char c) {
    bracci b;
    blocco k;
    return bracci_di(c, b) || blocco_di(c, k);
}

std::string numero(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// The lines of one frame character in the cell whose top left corner is
// (x0, y0). A single arm runs from the edge to the centre. A double arm is
// two lines 2 px either side of the centre line, so that corners and tees
// close as on the PC's screen.
std::string linee(const bracci& b, int x0, int y0) {
    const double cx = x0 + larghezza / 2.0, cy = y0 + altezza / 2.0, g = 2;
    const bool doppia_v = b.su == 2 || b.giu == 2, doppia_o = b.destra == 2 || b.sinistra == 2;
    std::string d;
    auto linea = [&](double xa, double ya, double xb, double yb) {
        d += "M" + numero(xa) + " " + numero(ya) + "L" + numero(xb) + " " + numero(yb);
    };
    // One arm: direction s (-1 towards the top or left, +1 the other way).
    auto braccio_verticale = [&](int peso, int s) {
        if (!peso) return;
        const double bordo = s < 0 ? y0 : y0 + altezza;
        if (peso == 1) {
            linea(cx, bordo, cx, doppia_o ? cy + s * g : cy);
            return;
        }
        for (int lato : {-1, 1}) {
            // The line on the side where a horizontal arm leaves stops
            // before it; the other one, at a corner, runs on to meet the
            // horizontal arm's far line, else to the centre, where the arm
            // opposite takes over.
            const bool arm_qui = lato < 0 ? b.sinistra : b.destra;
            const bool arm_la = lato < 0 ? b.destra : b.sinistra;
            double fine = cy;
            if (arm_qui) fine = cy + s * g;
            else if (arm_la && !(b.su && b.giu)) fine = cy - s * g;
            linea(cx + lato * g, bordo, cx + lato * g, fine);
        }
    };
    auto braccio_orizzontale = [&](int peso, int s) {
        if (!peso) return;
        const double bordo = s < 0 ? x0 : x0 + larghezza;
        if (peso == 1) {
            linea(bordo, cy, doppia_v ? cx + s * g : cx, cy);
            return;
        }
        for (int lato : {-1, 1}) {
            const bool arm_qui = lato < 0 ? b.su : b.giu;
            const bool arm_la = lato < 0 ? b.giu : b.su;
            double fine = cx;
            if (arm_qui) fine = cx + s * g;
            else if (arm_la && !(b.destra && b.sinistra)) fine = cx - s * g;
            linea(bordo, cy + lato * g, fine, cy + lato * g);
        }
    };
    braccio_verticale(b.su, -1);
    braccio_verticale(b.giu, 1);
    braccio_orizzontale(b.sinistra, -1);
    braccio_orizzontale(b.destra, 1);
    return d;
}

void testo_xml(std::string& out, char32_t u) {
    switch (u) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    default: {
        char b[4];
        out.append(b, platform::codifica_utf8(u, b));
    }
    }
}

// The screen as SVG: the backgrounds as rectangles (a run of cells of one
// colour in one), frames as lines, every other character as text in runs
// of one colour, each run stretched to its cells.
std::string svg(const platform::schermo& s) {
    const int w = platform::colonne * larghezza, h = platform::righe * altezza;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
                      "\" height=\"" + std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " +
                      std::to_string(h) + "\">\n";
    out += "<title>QUIVO: the country list</title>\n";
    out += "<g shape-rendering=\"crispEdges\">\n";
    for (int r = 1; r <= platform::righe; ++r) {
        for (int x = 1; x <= platform::colonne;) {
            const int sfondo = s.a(x, r).sfondo;
            int fine = x;
            while (fine <= platform::colonne && s.a(fine, r).sfondo == sfondo) ++fine;
            out += "<rect x=\"" + std::to_string((x - 1) * larghezza) + "\" y=\"" +
                   std::to_string((r - 1) * altezza) + "\" width=\"" +
                   std::to_string((fine - x) * larghezza) + "\" height=\"" + std::to_string(altezza) +
                   "\" fill=\"" + colori[sfondo & 7] + "\"/>\n";
            x = fine;
        }
    }
    for (int r = 1; r <= platform::righe; ++r) {
        for (int x = 1; x <= platform::colonne; ++x) {
            blocco k{};
            if (!blocco_di(s.a(x, r).car, k)) continue;
            out += "<rect x=\"" + numero((x - 1) * larghezza + k.x * larghezza / 8.0) + "\" y=\"" +
                   numero((r - 1) * altezza + k.y * altezza / 8.0) + "\" width=\"" +
                   numero(k.w * larghezza / 8.0) + "\" height=\"" + numero(k.h * altezza / 8.0) +
                   "\" fill=\"" + colori[s.a(x, r).testo & 15] + "\"" +
                   (k.opacita < 1 ? " fill-opacity=\"" + numero(k.opacita) + "\"" : std::string()) + "/>\n";
        }
    }
    out += "</g>\n<g fill=\"none\" stroke-width=\"1.4\" stroke-linecap=\"square\">\n";
    for (int r = 1; r <= platform::righe; ++r) {
        for (int x = 1; x <= platform::colonne; ++x) {
            bracci b{};
            if (!bracci_di(s.a(x, r).car, b)) continue;
            out += "<path stroke=\"" + std::string(colori[s.a(x, r).testo & 15]) + "\" d=\"" +
                   linee(b, (x - 1) * larghezza, (r - 1) * altezza) + "\"/>\n";
        }
    }
    out += "</g>\n<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"16\" "
           "xml:space=\"preserve\">\n";
    for (int r = 1; r <= platform::righe; ++r) {
        for (int x = 1; x <= platform::colonne;) {
            const platform::cella& c = s.a(x, r);
            if (c.car == ' ' || c.car == 0 || disegnato(c.car)) {
                ++x;
                continue;
            }
            int fine = x;
            std::string t;
            while (fine <= platform::colonne && s.a(fine, r).testo == c.testo &&
                   !disegnato(s.a(fine, r).car)) {
                testo_xml(t, platform::glifi[s.a(fine, r).car]);
                ++fine;
            }
            // Trailing blanks are background only.
            while (fine > x + 1 && s.a(fine - 1, r).car == ' ') {
                --fine;
                t.pop_back();
            }
            out += "<text x=\"" + std::to_string((x - 1) * larghezza) + "\" y=\"" +
                   std::to_string(r * altezza - 5) + "\" textLength=\"" +
                   std::to_string((fine - x) * larghezza) + "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" +
                   colori[c.testo & 15] + "\">" + t + "</text>\n";
            x = fine;
        }
    }
    out += "</g>\n</svg>\n";
    return out;
}

// The keys of one QSO on the entry form (F4): the date as three numbers and
// the time as two, each with ENTER; the frequency with ENTER; the mode as
// one digit; call sign, name and QTH each with ENTER; the QSL as one digit;
// E to store it and go back to the list.
std::string qso(const std::string& giorno, const std::string& ora, const std::string& resto) {
    return "F4 " + giorno + " " + ora + " " + resto + " e ";
}

TEST(FiguraDelReadme, LaSchermataPrincipaleEQuellaDelProgramma) {
    prova::cartella_temporanea dir;
    fs::copy_file(fs::path(QUIVO_SOURCE_DIR) / "data" / "country.lst", "country.lst");
    prova::console_scriptata c;
    c.premi(qso("24 ENTER 12 ENTER 2026 ENTER", "18 ENTER 30 ENTER",
                "27205 ENTER 2 1AT SPACE 123 ENTER Mario ENTER Roma ENTER 1") +
            "DOWN DOWN " +
            qso("24 ENTER 12 ENTER 2026 ENTER", "19 ENTER 5 ENTER",
                "27385 ENTER 0 161 SPACE AT SPACE 7 ENTER Pietro ENTER Vaticano ENTER 0"));
    platform::azzera_schermo();
    try {
        browser::avvio();
        FAIL() << "the program ended";
    } catch (const prova::tasti_finiti&) {
    }
    ASSERT_TRUE(prova::mostra("Italia")) << prova::schermata();
    // The first QSO is the README's quick start: its keys stored it.
    EXPECT_EQ(prova::leggi_file("1.cnt"),
              prova::file_archivio({archive::costruisci_record(
                  "24/12/2026", "18:30", "27205", archive::codice_modo(2),
                  archive::campo_di_testo("1AT 123", 13), archive::campo_di_testo("Mario", 12),
                  archive::campo_di_testo("Roma", 13), archive::codice_qsl(1))}));
    const std::string figura = svg(platform::stato());

    const fs::path file = fs::path(QUIVO_SOURCE_DIR) / "docs" / "screen.svg";
    if (std::getenv("QUIVO_AGGIORNA_FIGURA")) {
        std::ofstream(file, std::ios::binary) << figura;
    }
    // Not EXPECT_EQ: the two pictures would fill the log.
    EXPECT_TRUE(prova::leggi_file(file) == figura)
        << file << " is not the program's main screen any more. Update it with:\n"
        << "  QUIVO_AGGIORNA_FIGURA=1 build/tests/quivo_tests --gtest_filter='FiguraDelReadme.*'";
}

} // namespace

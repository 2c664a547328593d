// What the tests of the PDFs share: poppler's tools (which CI installs,
// and which may be missing elsewhere) and the words pdftotext finds.
#pragma once

#include "e2e/exchange_support.hpp"
#include "support/required_tool.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace prova {

inline bool comando_presente(const std::string& nome) {
    return std::system(("command -v " + nome + " >/dev/null 2>&1").c_str()) == 0;
}

// Skips the test without poppler-utils, except in CI, where it fails.
#define RICHIEDE_POPPLER()                                                                               \
    RICHIEDE(prova::comando_presente("pdftotext") && prova::comando_presente("pdfinfo") &&               \
                 prova::comando_presente("pdffonts"),                                                    \
             "poppler-utils (pdftotext, pdfinfo, pdffonts)")

// A tool's output about a PDF.
inline std::string strumento(const std::string& riga, const std::filesystem::path& appunti) {
    return esegui_in(appunti, riga, appunti).uscita;
}

struct parola {
    double x0, y0, x1, y1;
    int pagina;
    std::string testo;
};

// Every word pdftotext -bbox finds, with its page (from 1).
inline std::vector<parola> parole(const std::filesystem::path& pdf, const std::filesystem::path& appunti) {
    const std::string html = strumento("pdftotext -bbox '" + pdf.string() + "' -", appunti);
    std::vector<parola> v;
    int pagina = 0;
    const std::regex voce(R"x(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)x");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), voce); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[0].str() == "<page ") {
            ++pagina;
            continue;
        }
        v.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), pagina, m[5]});
    }
    return v;
}

inline std::string pdfinfo(const std::filesystem::path& pdf, const std::filesystem::path& appunti,
                           const std::string& voce) {
    std::smatch m;
    const std::string info = strumento("pdfinfo '" + pdf.string() + "'", appunti);
    return std::regex_search(info, m, std::regex(voce + ":\\s*([^\n]*)")) ? m[1].str() : std::string();
}

} // namespace prova

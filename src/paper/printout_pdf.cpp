#include "paper/printout_pdf.hpp"

#include "paper/page_header.hpp"
#include "platform/cp437.hpp"

#include <algorithm>
#include <cerrno>

namespace paper {
namespace {

constexpr char lf = 10, cr = 13, ff = 12, tab = 9;

// The printer's carriage: the line being printed and the column.
struct carrello {
    std::vector<std::string> righe;
    std::vector<std::size_t> salti; // a form feed before line k
    std::string riga;
    std::size_t colonna = 0;
    bool scritta = false; // something went on the line

    void stampa(char c) {
        if (colonna == static_cast<std::size_t>(colonne)) a_capo();
        if (colonna < riga.size()) riga[colonna] = c;
        else riga.append(colonna - riga.size(), ' ') += c;
        ++colonna;
        scritta = true;
    }
    void a_capo() {
        righe.push_back(std::move(riga));
        riga.clear();
        colonna = 0;
        scritta = false;
    }
    void fine_pagina() {
        if (scritta || !riga.empty()) a_capo();
        if (!righe.empty() && (salti.empty() || salti.back() != righe.size())) salti.push_back(righe.size());
    }
};

bool vuota(const std::string& r) { return r.find_first_not_of(' ') == std::string::npos; }

} // namespace

std::vector<pagina_stampata> impagina(std::string_view byte, int righe) {
    carrello c;
    for (const char b : byte) {
        switch (b) {
        case lf: c.a_capo(); break;
        case cr: c.colonna = 0; break;
        case ff: c.fine_pagina(); break;
        case tab:
            // The head moves on; what is under it stays.
            c.colonna = std::min<std::size_t>((c.colonna / 8 + 1) * 8, static_cast<std::size_t>(colonne));
            break;
        default: c.stampa(b);
        }
    }
    if (c.scritta || !c.riga.empty()) c.a_capo();

    std::vector<pagina_stampata> pagine;
    std::size_t salto = 0;
    const auto per_pagina = static_cast<std::size_t>(righe < 1 ? 1 : righe);
    for (std::size_t i = 0; i < c.righe.size(); ++i) {
        bool nuova = pagine.empty() || pagine.back().size() >= per_pagina;
        while (salto < c.salti.size() && c.salti[salto] <= i) {
            if (c.salti[salto] == i) nuova = true;
            ++salto;
        }
        // A page header opens a page, with the empty line before it.
        const auto testata = [&](std::size_t k) {
            return k + 1 < c.righe.size() && c.righe[k] == intestazione && c.righe[k + 1].starts_with(riga_titolo);
        };
        if ((vuota(c.righe[i]) && testata(i + 1)) || (testata(i) && (i == 0 || !vuota(c.righe[i - 1]))))
            nuova = true;
        if (nuova) pagine.emplace_back();
        pagine.back().push_back(c.righe[i]);
    }
    // A form feed at the end, or trailing blank lines, print nothing more.
    while (!pagine.empty()) {
        auto& p = pagine.back();
        while (!p.empty() && vuota(p.back())) p.pop_back();
        if (!p.empty()) break;
        pagine.pop_back();
    }
    return pagine;
}

int pdf_della_stampa(std::string_view byte, formato_pagina formato, std::string& pdf) {
    documento_pdf doc(formato);
    // Half an inch around, and the font as large as 80 columns allow.
    const double margine = 36;
    const double misura = 10;
    const double dieci = doc.larghezza(std::string(colonne, 'M'), misura);
    const double corpo = dieci > 0 ? misura * (formato.larghezza - 2 * margine) / dieci : misura;
    const double passo = doc.altezza_riga(corpo);
    const int righe = static_cast<int>((formato.altezza - 2 * margine) / passo);
    const std::vector<pagina_stampata> pagine = impagina(byte, righe);
    if (pagine.empty()) return ENODATA;
    for (std::size_t n = 0; n < pagine.size(); ++n) {
        if (n) doc.pagina_nuova();
        double y = margine;
        for (const std::string& r : pagine[n]) {
            if (!vuota(r)) doc.testo(margine, y, platform::glifi_in_utf8(r), corpo);
            y += passo;
        }
    }
    if (const int e = doc.chiudi()) return e;
    pdf = doc.byte();
    return 0;
}

} // namespace paper

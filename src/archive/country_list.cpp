/*
 * Builds the linked list of countries by reading country.lst token by token, and gives each node
 * the status found by scanning the QSO file of its number. The deque owns the nodes, while next
 * and prec give the order.
 */
#include "archive/country_list.hpp"

#include "archive/qso_record.hpp"
#include "archive/token_reader.hpp"

namespace archive {

std::string nome_del_file(int ndf) { return std::to_string(ndf) + ".cnt"; }

int stato_del_file(const std::string& file) {
    lettore_token f(file);
    std::string_view t;
    int stato = 0;
    while (f.prossimo(t)) {
        // One confirmed record settles the status, so the rest of the file is not read.
        if (archive::confermato(t)) return 2;
        stato = 1;
    }
    return stato;
}

punt paese_numero(punt p, int n) {
    for (int i = 1; i < n && p; ++i) p = p->next;
    return p;
}

punt aggiungi_paese(elenco_paesi& elenco, std::string country, int stato) {
    punt prec = elenco.nodi.empty() ? nullptr : &elenco.nodi.back();
    record_lista& nuovo = elenco.nodi.emplace_back();
    nuovo.country = std::move(country);
    nuovo.qsl = stato;
    nuovo.prec = prec;
    if (prec) prec->next = &nuovo;
    return &nuovo;
}

punt crea_lista(elenco_paesi& elenco, int* errore) {
    lettore_token lista_file("country.lst");
    std::string_view country;
    int n = 0;
    while (lista_file.prossimo(country)) {
        ++n;
        aggiungi_paese(elenco, std::string(country), stato_del_file(nome_del_file(n)));
    }
    const int e = lista_file.aperto() ? lista_file.errore() : 0;
    if (errore) *errore = e;
    // After a read error the countries already linked are dropped, so no caller sees a partial
    // list.
    if (e) elenco.nodi.clear();
    return elenco.nodi.empty() ? nullptr : &elenco.nodi.front();
}

} // namespace archive

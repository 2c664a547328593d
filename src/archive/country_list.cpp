#include "archive/country_list.hpp"

#include "archive/qso_record.hpp"
#include "archive/token_reader.hpp"

namespace archive {

std::string nome_del_file(int ndf) { return std::to_string(ndf) + ".cnt"; }

int stato_del_file(const std::string& nome) {
    lettore_token f(nome);
    std::string_view t;
    int qsl = 0;
    while (f.prossimo(t)) {
        if (archive::confermato(t)) return 2;
        qsl = 1;
    }
    return qsl;
}

punt paese_numero(punt p, int n) {
    for (int i = 1; i < n && p; ++i) p = p->next;
    return p;
}

punt aggiungi_paese(elenco_paesi& elenco, std::string nome, int qsl) {
    punt prec = elenco.nodi.empty() ? nullptr : &elenco.nodi.back();
    record_lista& nuovo = elenco.nodi.emplace_back();
    nuovo.country = std::move(nome);
    nuovo.qsl = qsl;
    nuovo.prec = prec;
    if (prec) prec->next = &nuovo;
    return &nuovo;
}

punt crea_lista(elenco_paesi& elenco, int* errore) {
    lettore_token lista_file("country.lst");
    std::string_view nome;
    int n = 0;
    while (lista_file.prossimo(nome)) {
        ++n;
        aggiungi_paese(elenco, std::string(nome), stato_del_file(nome_del_file(n)));
    }
    const int e = lista_file.aperto() ? lista_file.errore() : 0;
    if (errore) *errore = e;
    if (e) elenco.nodi.clear();
    return elenco.nodi.empty() ? nullptr : &elenco.nodi.front();
}

} // namespace archive

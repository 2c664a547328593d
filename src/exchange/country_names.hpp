// The country of an imported QSO. Other logbooks name it in English or by
// its ADIF entity number; the list names it in Italian, as the operator
// keeps it. The names of the list come first, then the operator's own
// rows (--mappa), then the table shipped beside country.lst of the names
// and entity numbers other logbooks give the shipped countries; all
// matched with case, accents, blanks and punctuation folded away. What
// could not be placed is counted for the report.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace exchange {

// The table's name, in the program's data folder beside country.lst.
inline constexpr std::string_view file_dei_nomi = "country_names.txt";

// A name as the import compares it: text of another logbook (UTF-8, else
// Latin-1) in code page 437, then chiave_paese_cp437.
std::string chiave_nome(std::string_view esterno);

// One row of the table: a country of the shipped list, the entity codes
// whose QSOs go there and the other names it goes by.
struct riga_dei_nomi {
    long riga = 0;                   // its line in the file
    int numero = 0;                  // in the shipped list
    std::string nome;                // in the shipped list, code page 437
    std::vector<int> entita;         // ADIF DXCC entity codes
    std::vector<std::string> chiavi; // chiave_nome of each other name
};
struct tabella_dei_nomi {
    std::vector<riga_dei_nomi> righe;
};

// Reads the table: empty, or why not ("PATH, riga N: ..."). Bounded and
// checked whole: a damaged table is refused, never used in part.
std::string leggi_tabella(const std::string& percorso, tabella_dei_nomi& t);
// The same of text already read; `nome` names it in the messages.
std::string leggi_tabella_da(std::string_view testo, const std::string& nome, tabella_dei_nomi& t);

// The operator's rows for one import, lines "nome o numero = numero del
// paese": a name a QSO gives, or its DXCC entity number, and the country
// of the list (from 1 to `paesi`) its QSOs go to.
struct mappa_dei_paesi {
    std::vector<std::pair<std::string, int>> nomi; // chiave_nome, country
    std::vector<std::pair<int, int>> entita;       // DXCC code, country
};
std::string leggi_mappa(const std::string& percorso, const std::string& nome, int paesi, mappa_dei_paesi& m);
std::string leggi_mappa_da(std::string_view testo, const std::string& nome, int paesi, mappa_dei_paesi& m);

// The names and numbers of one archive's list, the map and the table, as
// the import looks them up. A row of the table is used only while the
// list still holds its country under its shipped name (wherever in the
// list); the names and numbers of a row whose country the operator
// renamed away refuse their QSOs, naming it.
class indice_paesi {
public:
    // `chiavi` the chiave_paese_cp437 of each name of the list, from
    // country 1; the table and the map may be missing.
    indice_paesi(std::vector<std::string> chiavi, const tabella_dei_nomi* tabella, const mappa_dei_paesi* mappa);

    // Where a name or a number leads: a country (from 1), or, of the
    // table, a country this list lacks (`paese` 0, `assente` its name).
    enum livello { lista, mappa, tabella };
    struct meta {
        int paese = 0;
        livello da = lista;
        int assente = -1; // into assenti()
    };
    const meta* per_nome(const std::string& chiave) const;
    const meta* per_entita(int codice) const;
    const std::string& chiave_di(int paese) const { return chiavi_[static_cast<std::size_t>(paese - 1)]; }
    int paesi() const { return static_cast<int>(chiavi_.size()); }
    // The shipped names (UTF-8) of the table's countries this list lacks.
    const std::string& assente(int i) const { return assenti_[static_cast<std::size_t>(i)]; }

private:
    std::vector<std::string> chiavi_;
    std::unordered_map<std::string, meta> nomi_;
    std::unordered_map<int, meta> entita_;
    std::vector<std::string> assenti_;
};

// How a QSO's country was found.
enum class modo_paese { numero_quivo, nome, dxcc, riserva, nessuno, quanti };

// A name or number that placed no QSO, and how many QSOs gave it.
struct non_collocato {
    std::string mostrato; // as the operator reads it (UTF-8)
    long qso = 0;
    bool rifiutato = true; // else sent to --country
};

// The countries of the list as the import matches them.
struct paesi_import {
    std::vector<std::string> chiavi; // chiave_paese_cp437 of each name, from country 1
    int riserva = 0; // --country: the country of a QSO that no name or number places
    // Built from `chiavi` alone when no one gives it.
    std::shared_ptr<const indice_paesi> indice;

    // The QSOs per way their country was found, and the names and numbers
    // that placed none (the most kept at once is bounded; the rest are
    // counted together).
    long per_modo[static_cast<int>(modo_paese::quanti)] = {};
    std::map<std::string, non_collocato> non_collocati;
    long altri_non_collocati = 0;

    // The last QSO's names and numbers, and what they gave: a file names
    // the same few countries over and over.
    struct ultimo_trovato {
        bool valido = false;
        std::string dati[4];
        int paese = 0;
        modo_paese modo = modo_paese::nessuno;
        std::string motivo;          // why refused
        std::string chiave, mostrato; // when no name or number placed it: its key among non_collocati
    } ultimo;
};

// The country (from 1) of a QSO with these fields (COUNTRY_INTL, COUNTRY,
// APP_QUIVO_COUNTRY_NUMBER, DXCC), counted; 0, with why in `motivo`, when
// it goes nowhere.
int paese_del_qso(paesi_import& paesi, std::string_view intl, std::string_view country, std::string_view numero,
                  std::string_view dxcc, std::string& motivo);

// The report's lines of the countries: how they were found, and what
// could not be placed, the most QSOs first. `nomi` the list's names.
void rapporto_paesi(const paesi_import& paesi, const std::vector<std::string>& nomi);

} // namespace exchange

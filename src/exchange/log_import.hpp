// The import itself: the records of each file read through one bounded
// buffer and judged one at a time, the QSOs taken kept by country (in a
// temporary file of no name once they pass a few megabytes), then the
// duplicates dropped and each country's file appended to through one
// safe rewrite, and the report. The memory does not grow with the files.
#pragma once

#include "command/command_support.hpp"
#include "exchange/adif_reader.hpp"
#include "exchange/qso_from_adif.hpp"
#include "exchange/scratch_file.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace archive {
class scrittore_archivio;
}

namespace exchange {

// A file named on the command line ("-" for standard input), read a part
// at a time: a regular file as long as it was when opened, anything else
// up to `massimo` bytes. Read rather than mapped, so that a file that
// shrinks meanwhile or a failing disk is an error, not a signal.
class file_letto final : public sorgente_testo {
public:
    explicit file_letto(std::size_t massimo = command::massimo_da_flusso) : massimo_(massimo) {}
    ~file_letto();
    file_letto(const file_letto&) = delete;
    file_letto& operator=(const file_letto&) = delete;

    // Empty when opened, else why not (UTF-8).
    std::string apri(const std::string& nome);
    long leggi(char* dove, std::size_t quanti, std::string& errore) override;

private:
    std::size_t massimo_;
    int fd_ = -1;
    std::size_t misura_ = 0; // of a regular file; 0 for anything else
    std::size_t letti_ = 0;
};

class importazione {
public:
    // `nomi` the names of country.lst; `riserva` the country of a QSO that
    // names none of the list (0: such a QSO is refused); `ora_locale` when
    // the archive's times are the station's local time.
    importazione(const std::vector<std::string>& nomi, int riserva, bool ora_locale = false);

    // Reads one file; the reason when it can't be read or is not ADIF,
    // else empty, and the messages of the QSOs it refused are out. After
    // a file refused, nothing is to be written: some of its QSOs may be
    // among the others.
    std::string leggi(const std::string& nome_file, sorgente_testo& testo);
    // Drops the duplicates and (unless `prova`) writes every country that
    // gets QSOs; false when a file could not be read or written (the
    // others are done, and a second run completes the rest).
    // `prima_di_scrivere` runs once, right before the first file is
    // written (never when nothing is).
    bool scrivi(bool prova, const std::function<void()>& prima_di_scrivere = {});
    // The report: refused records on standard error, the counts on
    // standard output.
    void rapporto(bool prova) const;

    long rifiutati() const { return rifiutati_; }
    // The shipped table of names and the operator's map (either may be
    // missing) join the list's names, before the first file is read.
    void usa_nomi(const tabella_dei_nomi* tabella, const mappa_dei_paesi* mappa) {
        paesi_.indice = std::make_shared<const indice_paesi>(paesi_.chiavi, tabella, mappa);
    }

    // What may change in a QSO on its way in: a bit of each QSO's byte of
    // changes.
    enum cambio {
        cambio_tagliato, cambio_adattato, cambio_ssb_in_usb, cambio_in_caratteri, cambio_ora_ripetuta, cambi_noti
    };
    // Not changes, but kept with them: of a time the clocks going back
    // give twice (cambio_ora_ripetuta), the second; or either of the two
    // (the archive's own, exported as the first).
    static constexpr unsigned char seconda_volta = 0x80, l_una_o_l_altra = 0x40;

    // A QSO kept: its record, then its byte of changes.
    static constexpr std::size_t voce = 74;

private:
    struct lettore; // what the reader fills, in log_import.cpp

    // A run of a country's QSOs set aside in the temporary file.
    struct pezzo {
        std::uint64_t dove = 0;
        std::size_t byte = 0;
    };
    struct paese_import {
        std::vector<pezzo> depositati; // in the order of the files, before those in nuovi_
        long quanti = 0;               // QSOs kept, both places
        long importati = 0;
        long cambiati[cambi_noti] = {}; // of the QSOs imported (duplicates left out), per change
        bool ore_ripetute = false;      // some kept with cambio_ora_ripetuta
        bool scritto = false;
    };

    // The QSOs kept in memory of country `i` (from 0) go to the temporary
    // file, and their place stays; or every country's, and all places go.
    void deposita(std::size_t i);
    void deposita();
    // f(record, changes) for every QSO kept of country `i` (from 0), in
    // order; 0, or the errno of the temporary file.
    template <typename F> int ogni_nuovo(std::size_t i, F f) const;
    // A country's file before the import writes: its QSOs, whether it is
    // there, and under which name; the errno of reading it, or 0.
    struct vecchi_di {
        std::size_t quanti = 0;
        bool c_e = false;
        int errore = 0;
        std::string nome;
    };
    // Marks the new QSOs of country `i` that are there already, in its
    // file `v` or earlier in the files read, and counts the changes of the
    // others; with `w` (when they all fit in one part), writes the old
    // tokens and the new QSOs as they are judged. The errno of the file
    // (or of the temporary one, with `del_deposito`), or 0.
    int giudica(std::size_t i, const vecchi_di& v, std::vector<bool>& doppio, archive::scrittore_archivio* w,
                bool& del_deposito);

    const std::vector<std::string>& nomi_;
    paesi_import paesi_;
    std::vector<paese_import> per_paese_;
    std::vector<std::string> nuovi_; // by country, what is not set aside
    std::size_t in_memoria_ = 0;     // room taken by nuovi_, about
    deposito deposito_;
    std::vector<std::string> file_letti_; // "name: n record"
    long fuori_banda_ = 0, rifiutati_ = 0, doppi_ = 0;
    bool ora_locale_;
};

} // namespace exchange

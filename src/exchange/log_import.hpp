// The import itself: the records of each file judged against the
// archive, then appended to each country's file through one safe rewrite
// per file, and the report.
#pragma once

#include "exchange/qso_mapping.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scambio {

// The most read from what is not a regular file (a pipe, a terminal, a
// device): a lifetime log is a few hundred MB, and an endless stream
// such as /dev/zero has to end somewhere.
inline constexpr std::size_t massimo_da_flusso = std::size_t{1} << 30;

// A whole file named on the command line ("-" for standard input), in
// memory: a regular file as long as it was when opened, anything else
// up to `massimo` bytes. Read rather than mapped, so that a file that
// shrinks meanwhile or a failing disk is an error, not a signal.
class file_letto {
public:
    // Empty when read, else why not (UTF-8).
    std::string leggi(const std::string& nome, std::size_t massimo = massimo_da_flusso);
    std::string_view testo() const { return {dati_.get(), n_}; }

private:
    std::string leggi_da(int fd, std::size_t massimo);
    std::unique_ptr<char[]> dati_;
    std::size_t n_ = 0;
};

class importazione {
public:
    // `nomi` the names of country.lst; `riserva` the country of a QSO that
    // names none of the list (0: such a QSO is refused).
    importazione(const std::vector<std::string>& nomi, int riserva);

    // Reads one file's text; the reason when it is not ADIF, else empty.
    std::string leggi(const std::string& nome_file, std::string_view testo);
    // Drops the duplicates and (unless `prova`) writes every country that
    // gets QSOs; false when a file could not be read or written (the
    // others are done, and a second run completes the rest).
    bool scrivi(bool prova);
    // The report: refused records on standard error, the counts on
    // standard output.
    void rapporto(bool prova) const;

    long rifiutati() const { return rifiutati_; }

private:
    // What may change in a QSO on its way in: a bit of paese_import::cambi each.
    enum cambio { cambio_tagliato, cambio_adattato, cambio_ssb_in_usb, cambio_in_caratteri, cambi_noti };
    struct paese_import {
        std::string nuovi; // the records taken, one after the other, in the order of the files
        std::vector<unsigned char> cambi; // what changed in each of them
        long importati = 0;
        long cambiati[cambi_noti] = {}; // of the QSOs imported (duplicates left out), per change
        bool scritto = false;
    };
    const std::vector<std::string>& nomi_;
    paesi_import paesi_;
    std::vector<paese_import> per_paese_;
    std::vector<std::string> file_letti_; // "name: n record"
    long fuori_banda_ = 0, rifiutati_ = 0, doppi_ = 0;
};

} // namespace scambio

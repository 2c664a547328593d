// The figures of the report: plain counts of the whole archive, read in
// one pass over every country's file, with nothing of HTML in them.
//
// The QSO figures count only the records the exchange takes for QSOs
// (archive::controlla_record); the others are counted apart, as bad records.
// The countries worked and confirmed of the totals are the country list's
// own statuses, which every token of a file decides, bad ones too.
#pragma once

#include "archive/qso_record.hpp"
#include "report/report_channels.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace report {

struct cifre_paese {
    int numero = 0;
    std::string nome; // as stored: code page 437, '_' for blanks
    int stato = 0;    // the country list's: 0 no QSO, 1 worked, 2 confirmed
    std::int64_t qso = 0, ok = 0;
    std::int64_t scartati = 0; // records that are not a valid QSO
    // Of its QSOs, the first and the last by date and time, and the first
    // with the card received (anno 0: none).
    archive::chiave_qso primo{}, ultimo{}, primo_ok{};
    // Worked but never confirmed (stato 1): the call signs worked there
    // (keys, at most quanti_da_inseguire) and how many there are.
    std::vector<std::string> da_inseguire;
    std::size_t nominativi = 0;
};

// A call sign's QSOs, by the key the duplicate check compares
// (archive::chiave_nominativo: upper case, no blanks).
struct cifre_nominativo {
    std::string chiave;
    std::int64_t qso = 0;
};

// Countries worked and confirmed up to the end of a year.
struct anno_cumulato {
    int anno = 0;
    int lavorati = 0, confermati = 0;
};

struct cifre_report {
    std::int64_t qso = 0;
    std::int64_t ok = 0, sn = 0, non_richieste = 0; // the QSL states Ok, Sn, --
    std::int64_t scartati = 0;      // records that are not a valid QSO
    int paesi_scartati = 0;         // the countries whose files hold them
    int lavorati = 0, confermati = 0; // by the country list's statuses
    archive::chiave_qso primo{}, ultimo{}; // of the whole archive (anno 0: no QSO)

    std::vector<std::int64_t> per_anno; // from primo_anno, one a year up to the last QSO's
    int primo_anno = 0;
    std::array<std::int64_t, 12> per_mese{};
    std::array<std::int64_t, 24> per_ora{};
    std::array<std::int64_t, 6> per_modo{}; // by the mode's digit, USB ... DIG

    std::vector<cifre_paese> paesi;              // every country of the list, from 1
    std::vector<cifre_nominativo> nominativi;    // the most worked, at most 20, most first
    std::int64_t nominativi_diversi = 0;         // every call sign, once
    conta_canali canali;                         // QSOs by CB channel and mode
    // A country is worked from the year of its first QSO and confirmed
    // from the year of its first QSO with the card received.
    std::vector<anno_cumulato> cumulati;         // one a year, primo_anno to the last

    // A file not read to its end: its errno and country; the figures are
    // then short and must not be shown.
    int errore = 0, paese_errore = 0;
};

// The call signs the report ranks.
inline constexpr std::size_t quanti_nominativi = 20;
// The call signs named for a country still to confirm.
inline constexpr std::size_t quanti_da_inseguire = 12;

// The QSOs a report is limited to, by their date, both ends included; a
// country is then worked and confirmed by the QSOs of the period alone.
struct periodo {
    archive::chiave_qso dal{0, 0, 0, 0, 0}, al{9999, 99, 99, 99, 99};
    bool limitato() const { return dal.anno != 0 || al.anno != 9999; }
    bool comprende(const archive::chiave_qso& k) const { return !(k < dal) && !(al < k); }
};

// Reads <1>.cnt to <N>.cnt, N the countries in `nomi` (country.lst's, from
// country 1), one after the other.
cifre_report calcola_cifre(const std::vector<std::string>& nomi, const periodo& solo = {});

} // namespace report

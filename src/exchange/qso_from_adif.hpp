// A record of an ADIF file into a QSO record: the fields the import
// reads, and how each becomes part of the record as the form would have
// built it.
#pragma once

#include "exchange/country_names.hpp"

#include <array>
#include <bitset>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// The fields of one record that the import reads, each in a place of its
// own: a reader hands every field to metti(), which keeps the first value
// of each of these names, without the blanks around it, and nothing else.
// Nothing grows from record to record.
struct campi_qso {
    enum campo : int {
        f_call, f_qso_date, f_time_on, f_freq, f_band, f_mode, f_submode, f_name, f_name_intl, f_qth, f_qth_intl,
        f_qsl_sent, f_qsl_rcvd, f_country, f_country_intl, f_numero_paese, f_modo, f_call_intl, f_cbcall, f_cbqso,
        f_call_quivo, f_data_locale, f_ora_locale, f_dxcc, f_quanti
    };
    // The field of an upper-case name, or f_quanti for one not read.
    static campo di(std::string_view nome);

    void metti(std::string_view nome, std::string_view valore);
    // The same of the field named nomi_frequenti[noto].
    void metti_frequente(std::size_t noto, std::string_view valore);
    void svuota() { visti.reset(); in_caratteri = false; }
    // A field not in the record reads as empty.
    std::string_view operator[](campo c) const { return visti[c] ? valori[c] : std::string_view{}; }

    std::array<std::string_view, f_quanti> valori{};
    std::bitset<f_quanti> visti;
    bool in_caratteri = false; // a length of ADI read as characters
};

// What became of one record of a file being imported.
enum class esito_qso { importato, fuori_banda, rifiutato };

struct qso_importato {
    esito_qso esito = esito_qso::rifiutato;
    int paese = 0;          // from 1, when imported
    std::string_view record; // its 73 characters, at the end of its country's records, when imported
    std::string motivo;     // why refused (UTF-8)
    bool tagliato = false;  // a call sign, name or location cut to its field
    bool adattato = false;  // a character had no code page 437 byte
    bool ssb_in_usb = false; // SSB without a side band, taken as USB
    bool in_caratteri = false; // a length of the file read as characters
    // In local time: a time the clocks going back give twice, and whether
    // its UTC is the second of the two, or (our own stored time, which
    // the export sends as the first) it may be either.
    bool ora_ripetuta = false, seconda_volta = false, dall_archivio = false;
    std::string testo;      // work space, kept from record to record
};

// Judges one record; an imported QSO's record is built straight at the
// end of per_paese[paese - 1] (one string per country of the list).
// `ora_locale` when the archive's times are the station's local time:
// ADIF's are UTC, and are turned to it.
void da_adif(const campi_qso& c, paesi_import& paesi, std::span<std::string> per_paese, qso_importato& q,
             bool ora_locale = false);

} // namespace exchange

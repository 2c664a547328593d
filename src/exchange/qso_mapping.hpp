// The QSO record to and from the fields of ADIF: the one place that knows
// which field carries what.
#pragma once

#include "exchange/adif_reader.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace scambio {

// The application fields of our own, so that a file read back gives what
// ADIF has no field for: the country's number, the DIG mode, a call sign
// that is not ASCII (ADX only).
inline constexpr std::string_view campo_numero_paese = "APP_QUIVO_COUNTRY_NUMBER";
inline constexpr std::string_view campo_modo = "APP_QUIVO_MODE";
inline constexpr std::string_view campo_call_intl = "APP_QUIVO_CALL_INTL";

// What became of one record of a file being imported.
enum class esito_qso { importato, fuori_banda, rifiutato };

struct qso_importato {
    esito_qso esito = esito_qso::rifiutato;
    int paese = 0;       // from 1, when imported
    std::string record;  // the 73 characters, when imported
    std::string motivo;  // why refused (UTF-8)
    bool tagliato = false;  // a call sign, name or location cut to its field
    bool adattato = false;  // a character had no code page 437 byte
    bool ssb_in_usb = false; // SSB without a side band, taken as USB
    bool in_caratteri = false; // a length of the file read as characters
    std::string testo;   // work space, kept from record to record
};

// The countries of the list as the import matches them.
struct paesi_import {
    std::vector<std::string> chiavi; // chiave_paese_cp437 of each name, from country 1
    int riserva = 0; // --country: the country of a QSO that names none of the list
    // The last names matched and their country: a file names the same
    // few countries over and over.
    std::string ultimi[3];
    int ultimo = -1;
};

void da_adif(const record_adif& r, paesi_import& paesi, qso_importato& q);

} // namespace scambio

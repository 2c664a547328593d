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

// A record of <n>.cnt cut into what ADIF wants.
struct qso_letto {
    std::string_view data_adif_giorno, data_adif_mese, data_adif_anno; // dd, mm, yyyy
    std::string_view ore, minuti;
    std::string_view khz;  // five digits
    std::string_view modo; // USB, LSB, AM_, FM_, CW_, DIG
    int cifra_modo = 0;    // the mode's digit (qso::codice_modo)
    std::string_view nominativo, nome, qth; // as typed: '_' for blanks, no fillers at the end
    std::string_view qsl;  // Ok, Sn, --
    // Each of the three texts begins a field of the record (16 bytes may
    // be read from its start); here for each, whether it is printable
    // ASCII ('_' for a blank).
    bool semplici[3] = {};
};
// False for a token that is not a QSO the program could have written.
bool leggi_record(std::string_view record, qso_letto& q);

// ADIF's dates begin in 1930 and know the Gregorian leap years only: a
// QSO of 29/02/1900 (the form takes it) or of 1925 has no ADIF date.
bool data_per_adif(const qso_letto& q);

// ADIF's MODE and SUBMODE of a stored mode (the DIG one is `digitale`).
struct modo_adif_di {
    std::string_view modo, sottomodo;
};
modo_adif_di modo_per_adif(std::string_view modo, std::string_view digitale);
// QSL_SENT and QSL_RCVD.
std::pair<char, char> qsl_per_adif(std::string_view qsl);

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

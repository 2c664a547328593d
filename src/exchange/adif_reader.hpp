// Readers of the two ADIF forms: ADI (tagged text) and ADX (XML). Each
// hands every field of a record, by upper-case name, to the record being
// built, and then ends the record; an application field of ADX comes as
// APP_<PROGRAMID>_<FIELDNAME>, as ADI writes it. A reader never reads past
// its text, takes time in proportion to it, and refuses a file it can't
// make sense of whole, with the reason. ADI's _INTL fields are left out
// (they belong to ADX), and an ADI length that can only be a count of
// characters is read as one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// What a reader fills. A name lasts for the call alone; a value until the
// record ends or is dropped (a view into the text read, or into the
// reader's own store).
class record_in_costruzione {
public:
    virtual void campo(std::string_view nome, std::string_view valore) = 0;
    // The record is whole; `in_caratteri` when a length of ADI in it was
    // read as a count of characters.
    virtual void fine(bool in_caratteri) = 0;
    // What came since the last end was no record (ADI's header).
    virtual void scarta() = 0;

protected:
    ~record_in_costruzione() = default;
};

struct esito_lettura {
    std::string errore; // empty when the whole text was read
    bool buono() const { return errore.empty(); }
};

enum class formato { adi, adx };

// ADX when the text starts (after a byte-order mark and blanks) with an
// XML declaration or the ADX element, else ADI.
formato riconosci(std::string_view testo);

esito_lettura leggi_adi(std::string_view testo, record_in_costruzione& r);
esito_lettura leggi_adx(std::string_view testo, record_in_costruzione& r);
// Either, by content; a binary or empty file is refused.
esito_lettura leggi_adif(std::string_view testo, record_in_costruzione& r);
// Why a text is no ADIF file before it is read, or "": empty, or binary
// (`binario`: a NUL byte in it, as con_nul() finds in each part).
std::string non_adif(std::string_view testo, bool binario);
inline constexpr std::string_view file_binario = "è un file binario, non un file ADIF";
bool con_nul(std::string_view parte);

// ADI a piece at a time. The reader's state just after an <EOR> is the
// one it starts with, so the text cut there reads, piece by piece, as it
// reads whole: leggi_pezzo_adi() reads from `da` (0, or just after an
// <EOR>) and stops just after the first <EOR> that ends at or past
// `fino_a`, or at the end of the text. `testo` may be a part of a file,
// starting at its byte `base` (for the messages); `parziale` when the file
// goes on past it: then whatever turns on what lies past it (a field, a
// tag or a character that may go on, the end of the file) leaves the
// piece `incompleto`, and what it read is not to be used.
struct lettura_pezzo_adi {
    std::string errore; // the text's fault, met in this piece
    std::size_t fine = 0; // where the reading stopped
    bool segni = false;   // a field, <EOH> or <EOR> was met
    bool incompleto = false;
};
// What a text of ADI read to its end without a field, <EOH> or <EOR> is.
inline constexpr std::string_view nessun_campo_adi = "non è un file ADIF (nessun campo)";
lettura_pezzo_adi leggi_pezzo_adi(std::string_view testo, std::size_t da, std::size_t fino_a, record_in_costruzione& r,
                                  std::size_t base = 0, bool parziale = false);
// Just after the first "<EOR>" (in any case) at or after `da`, or npos.
std::size_t dopo_un_eor(std::string_view testo, std::size_t da);
// Up to `pezzi` starts of pieces, from 0: just after an "<EOR>" (in any
// case) near each equal share of the text. Only a guess, since an <EOR>
// may be a field's data: a start holds when the piece before stops there.
std::vector<std::size_t> inizi_dei_pezzi_adi(std::string_view testo, std::size_t pezzi);

} // namespace exchange

// Readers of the two ADIF forms: ADI (tagged text) and ADX (XML). Each
// hands over one record at a time, fields by upper-case name; an
// application field of ADX comes as APP_<PROGRAMID>_<FIELDNAME>, as ADI
// writes it. A reader never reads past its text, takes time in proportion
// to it, and refuses a file it can't make sense of whole, with the reason.
// ADI's _INTL fields are left out (they belong to ADX), and an ADI length
// that can only be a count of characters is read as one.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace scambio {

struct campo_adif {
    std::string_view nome;     // upper case, in the text or the record's own store
    std::string_view valore;   // in the text read, or in the record's own store
};

// One record; its strings are reused from record to record.
struct record_adif {
    std::vector<campo_adif> campi;
    std::size_t quanti = 0;
    bool in_caratteri = false; // a length of ADI read as characters, not bytes

    // The value of the first field of that (upper-case) name, or null.
    const std::string_view* valore(std::string_view nome) const;
    campo_adif& nuovo() {
        if (quanti == campi.size()) campi.emplace_back();
        return campi[quanti++];
    }
    // Room for a value the reader had to decode; lasts until svuota().
    std::string& spazio();
    void svuota() {
        quanti = 0;
        usati_ = 0;
        in_caratteri = false;
    }

private:
    std::deque<std::string> testi_; // a deque: a value never moves
    std::size_t usati_ = 0;
};

using per_record = std::function<void(const record_adif&)>;

struct esito_lettura {
    std::string errore; // empty when the whole text was read
    bool buono() const { return errore.empty(); }
};

enum class formato { adi, adx };

// ADX when the text starts (after a byte-order mark and blanks) with an
// XML declaration or the ADX element, else ADI.
formato riconosci(std::string_view testo);

esito_lettura leggi_adi(std::string_view testo, const per_record& ciascuno);
esito_lettura leggi_adx(std::string_view testo, const per_record& ciascuno);
// Either, by content; a binary or empty file is refused.
esito_lettura leggi_adif(std::string_view testo, const per_record& ciascuno);

} // namespace scambio

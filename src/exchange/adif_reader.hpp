// Readers of the two ADIF forms: ADI (tagged text) and ADX (XML), from a
// file or any other source, a buffer at a time. Each hands every field of
// a record, by upper-case name, to the record being built, and then ends
// the record; an application field of ADX comes as
// APP_<PROGRAMID>_<FIELDNAME>, as ADI writes it. A reader never reads past
// its text, takes time in proportion to it, and refuses a file it can't
// make sense of whole, with the reason. ADI's _INTL fields are left out
// (they belong to ADX), and an ADI length that can only be a count of
// characters is read as one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace exchange {

// The names most files are made of (ours, and those the import reads
// most), which the ADI reader knows by one compare each.
inline constexpr std::string_view nomi_frequenti[] = {
    "QSO_DATE", "TIME_ON", "FREQ", "MODE", "SUBMODE", "CALL", "NAME", "QTH", "QSL_SENT", "QSL_RCVD",
    "COUNTRY", "BAND", "APP_QUIVO_COUNTRY_NUMBER", "APP_QUIVO_CALL", "APP_QUIVO_MODE"};

// What a reader fills. A name lasts for the call alone; a value until the
// record ends or is dropped (a view into the text read, or into the
// reader's own store).
class record_in_costruzione {
public:
    virtual void campo(std::string_view nome, std::string_view valore) = 0;
    // A field named nomi_frequenti[noto], which a record may take by that
    // place alone.
    virtual void campo_frequente(std::size_t noto, std::string_view valore) { campo(nomi_frequenti[noto], valore); }
    // The record is whole; `in_caratteri` when a length of ADI in it was
    // read as a count of characters.
    virtual void fine(bool in_caratteri) = 0;
    // What came since the last end was no record (ADI's header), or is
    // to be handed over again (it ran on past the buffer).
    virtual void scarta() = 0;

protected:
    ~record_in_costruzione() = default;
};

struct esito_lettura {
    std::string errore; // empty when the whole text was read
    bool buono() const { return errore.empty(); }
};

// Where a reading takes its text from, a part at a time.
class sorgente_testo {
public:
    // Up to `quanti` more bytes into `dove`: how many, 0 at the end; -1
    // when they can't be read, with the reason in `errore`.
    virtual long leggi(char* dove, std::size_t quanti, std::string& errore) = 0;

protected:
    ~sorgente_testo() = default;
};

// The buffer a reading starts with: it grows only for a record longer
// than half of it.
inline constexpr std::size_t buffer_di_lettura = std::size_t{256} << 10;

// Reads all the text of `s`, ADI or ADX by its content, through one
// buffer of `misura` bytes to start with, the one way every ADIF text is
// read. Whatever the buffer and however the source hands the text out,
// the records and the faults are the same. As the reasons go: a text
// that can't be read, an empty one, a binary one (a NUL byte anywhere),
// then the first fault of the text.
esito_lettura leggi_adif(sorgente_testo& s, record_in_costruzione& r, std::size_t misura = buffer_di_lettura);
// The same of a text in memory.
esito_lettura leggi_adif(std::string_view testo, record_in_costruzione& r, std::size_t misura = buffer_di_lettura);

enum class formato { adi, adx };

// ADX when the text starts (after a byte-order mark and blanks) with an
// XML declaration or the ADX element, else ADI.
formato riconosci(std::string_view testo);

inline constexpr std::string_view file_binario = "è un file binario, non un file ADIF";
// What a text of ADI read to its end without a field, <EOH> or <EOR> is.
inline constexpr std::string_view nessun_campo_adi = "non è un file ADIF (nessun campo)";

// One step of a reader over the part of the text in the buffer, from
// `da`. `parziale` when the text goes on past the buffer: the step then
// stops at the first thing that turns on what lies past it (a field, a
// tag, a character that may go on, the end of the text), and whatever it
// handed over of a record not ended there it takes back (scarta()).
struct passo_lettura {
    std::string errore;      // the text's first fault
    std::size_t ripresa = 0; // where the next step starts: all before it is read
    bool segni = false;      // ADI: a field, <EOH> or <EOR> was met
    bool finito = false;     // ADX: the document ended; nothing past it is read
};

// ADI's state just after an <EOR> is the one it starts with: a step
// starts again there, or wherever no record is open. `base` is where the
// buffer starts in the text (for the messages). Past the text there must
// be a NUL, as a std::string and the reading's buffer have: it ends the
// scans of a name, a length and the blanks around it without a check of
// the end at each byte.
passo_lettura passo_adi(std::string_view testo, std::size_t da, record_in_costruzione& r, std::size_t base,
                        bool parziale);

// ADX keeps its place in the document between steps.
class lettore_adx {
public:
    explicit lettore_adx(record_in_costruzione& r);
    ~lettore_adx();
    lettore_adx(const lettore_adx&) = delete;
    lettore_adx& operator=(const lettore_adx&) = delete;
    passo_lettura passo(std::string_view testo, std::size_t da, bool parziale);

private:
    struct stato;
    std::unique_ptr<stato> s_;
};

} // namespace exchange

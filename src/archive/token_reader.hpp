// The one reader of every archive file: white-space separated tokens up to
// "#FINE" or the end of the file, whichever comes first (a file that lost
// its end marker still opens). A token longer than LST is read whole, so
// it never turns into two; the screens get its first LST characters, a
// copy that writes the file back gets it all.
#pragma once

#include "archive/constants.hpp"
#include "base/file_descriptor.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace archive {

// How much of a long token the reader hands out.
enum class misura_token {
    schermo, // the first LST characters, for what is shown or compared
    intera,  // every byte, for a copy of the file
};

class lettore_token {
public:
    explicit lettore_token(const std::string& percorso, misura_token misura = misura_token::schermo);
    lettore_token(const lettore_token&) = delete;
    lettore_token& operator=(const lettore_token&) = delete;

    bool aperto() const { return fd_.aperto(); }
    // The errno of a read that failed (the tokens then ended early), of
    // an open that failed for any reason but a missing file, or of a name
    // that is not a regular file (EISDIR, ENODEV: never opened), or 0. A
    // missing file is the only one that has no tokens without an error;
    // nobody may take such an end for the real one.
    int errore() const { return errore_; }
    // The next token; false at "#FINE", at the end of the file or when
    // the file is not open. The view lasts until the next call.
    bool prossimo(std::string_view& token);
    // Byte offset in the file where the last token returned began.
    std::int64_t inizio_token() const { return inizio_; }
    // Continues reading from a byte offset (a token boundary).
    bool vai_a(std::int64_t offset);

private:
    [[gnu::noinline]] bool altro_token(std::string_view& token);
    bool riempi();

    base::descrittore fd_;
    int errore_ = 0;
    bool finito_ = false;
    bool intera_ = false;
    char buf_[64 * 1024];
    std::size_t pos_ = 0, len_ = 0;
    std::size_t lettura_ = sizeof buf_; // bytes the next read asks for
    std::int64_t base_ = 0; // file offset of buf_[0]
    std::int64_t inizio_ = 0;
    char token_[LST + 1];
    std::string lungo_; // a whole token that ran past the buffer
};

} // namespace archive

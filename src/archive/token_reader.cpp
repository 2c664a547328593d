#include "archive/token_reader.hpp"

#include "archive/qso_record.hpp"
#include "archive/regular_file.hpp"
#include "base/interrupted_call.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <unistd.h>

namespace archive {
namespace {

constexpr std::array<bool, 256> spazi = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[c] = true;
    return t;
}();

bool spazio(char c) { return spazi[static_cast<unsigned char>(c)]; }

// The first white space at or after p, or e.
const char* fine_token(const char* p, const char* e) { return std::find_if(p, e, spazio); }

// A QSO record line as the program writes it: 73 bytes without white space
// (nor any other byte below 0x21) and CR LF. The smallest bytes of five
// blocks of sixteen (the last overlaps the one before) are taken column by
// column, then the smallest of those: loops of fixed length without a
// branch, which the compiler does sixteen bytes at a time.
bool riga_record(const char* p) {
    std::array<unsigned char, 16> minimi;
    minimi.fill(0xFF);
    for (const std::size_t da : {std::size_t{0}, std::size_t{16}, std::size_t{32}, std::size_t{48}, lunghezza_record - 16})
        for (std::size_t i = 0; i < minimi.size(); ++i)
            minimi[i] = std::min(minimi[i], static_cast<unsigned char>(p[da + i]));
    unsigned char minimo = 0xFF;
    for (const unsigned char m : minimi) minimo = std::min(minimo, m);
    return minimo > 0x20 && p[lunghezza_record] == '\r' && p[lunghezza_record + 1] == '\n';
}

} // namespace

lettore_token::lettore_token(const std::string& percorso, misura_token misura)
    : intera_(misura == misura_token::intera) {
    const int fd = apri_file_normale(percorso);
    if (fd >= 0) fd_ = base::descrittore(fd);
    // A missing file has no tokens and no error; any other failure is kept.
    else if (fd != -ENOENT) errore_ = -fd;
}

bool lettore_token::riempi() {
    base_ += static_cast<std::int64_t>(len_);
    pos_ = len_ = 0;
    for (;;) {
        const ssize_t n = base::ritenta([&] { return ::read(fd_.fd(), buf_, lettura_); });
        // After a jump the first read is short (a page of QSOs is a few
        // lines); the reads after it fill the buffer.
        lettura_ = sizeof buf_;
        if (n > 0) {
            len_ = static_cast<std::size_t>(n);
            return true;
        }
        // The end of the file, or an error reading it: both end the tokens,
        // and the error is kept for whoever copies the file.
        if (n < 0) errore_ = errno;
        return false;
    }
}

bool lettore_token::prossimo(std::string_view& token) {
    // The usual case, kept short: a record line right where the last one
    // ended. A finished reader has nothing left in its buffer.
    if (len_ - pos_ >= lunghezza_riga && riga_record(buf_ + pos_)) {
        inizio_ = base_ + static_cast<std::int64_t>(pos_);
        token = std::string_view(buf_ + pos_, lunghezza_record);
        pos_ += lunghezza_riga;
        return true;
    }
    return altro_token(token);
}

bool lettore_token::altro_token(std::string_view& token) {
    for (;;) {
        if (!fd_.aperto() || finito_) return false;
        if (pos_ == len_) {
            if (!riempi()) {
                finito_ = true;
                return false;
            }
        } else if (spazio(buf_[pos_])) {
            while (pos_ < len_ && spazio(buf_[pos_])) ++pos_;
        } else {
            break;
        }
        if (len_ - pos_ >= lunghezza_riga && riga_record(buf_ + pos_)) return prossimo(token);
    }
    // Any other token.
    inizio_ = base_ + static_cast<std::int64_t>(pos_);
    const char* da = buf_ + pos_;
    const char* fine = fine_token(da, buf_ + len_);
    if (fine < buf_ + len_) {
        // The whole token is in the buffer: no copy.
        pos_ = static_cast<std::size_t>(fine - buf_);
        const auto n = static_cast<std::size_t>(fine - da);
        token = std::string_view(da, intera_ ? n : std::min<std::size_t>(n, LST));
    } else if (intera_) {
        lungo_.clear();
        for (;;) {
            const std::size_t inizio = pos_;
            pos_ = static_cast<std::size_t>(fine_token(buf_ + pos_, buf_ + len_) - buf_);
            lungo_.append(buf_ + inizio, pos_ - inizio);
            if (pos_ < len_ || !riempi()) break;
        }
        token = lungo_;
    } else {
        // It runs on past the buffer: gather it, refill after refill.
        std::size_t n = 0;
        for (;;) {
            const std::size_t inizio = pos_;
            pos_ = static_cast<std::size_t>(fine_token(buf_ + pos_, buf_ + len_) - buf_);
            for (std::size_t i = inizio; i < pos_ && n < LST; ++i) token_[n++] = buf_[i];
            if (pos_ < len_ || !riempi()) break;
        }
        token_[n] = '\0';
        token = std::string_view(token_, n);
    }
    if (token == "#FINE") {
        finito_ = true;
        pos_ = len_;
        return false;
    }
    return true;
}

bool lettore_token::vai_a(std::int64_t offset) {
    if (!fd_.aperto() || ::lseek(fd_.fd(), offset, SEEK_SET) < 0) return false;
    base_ = offset;
    pos_ = len_ = 0;
    finito_ = false;
    lettura_ = 4096;
    return true;
}

} // namespace archive

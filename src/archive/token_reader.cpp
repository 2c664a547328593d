#include "archive/token_reader.hpp"

#include "archive/regular_file.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace archive {
namespace {

constexpr std::array<bool, 256> spazi = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[c] = true;
    return t;
}();

bool spazio(char c) { return spazi[static_cast<unsigned char>(c)]; }

// The first white space at or after p, or e. Eight bytes at a time it looks
// for any byte below 0x21, where all white space lies; only such a word is
// looked at byte by byte (a control character there is not a separator).
const char* fine_token(const char* p, const char* e) {
    constexpr std::uint64_t uno = 0x0101010101010101ULL, alto = 0x8080808080808080ULL;
    while (e - p >= 8) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        if (((x - 0x21 * uno) & ~x & alto) != 0)
            for (const char* q = p; q < p + 8; ++q)
                if (spazio(*q)) return q;
        p += 8;
    }
    while (p < e && !spazio(*p)) ++p;
    return p;
}

// A QSO record line as the program writes it: 73 bytes without white space
// (nor any other byte below 0x21) and CR LF. The smallest byte of five
// sixteen-byte blocks (the last overlaps the one before) is tested once.
bool riga_record(const char* p) {
    using blocco = unsigned char __attribute__((vector_size(16)));
    const auto in = [p](int da) {
        blocco x;
        std::memcpy(&x, p + da, sizeof x);
        return x;
    };
    const auto min = [](blocco a, blocco b) { return a < b ? a : b; };
    const auto bassi = min(min(min(in(0), in(16)), min(in(32), in(48))), in(57)) <= 0x20;
    std::uint64_t meta[2];
    std::memcpy(meta, &bassi, sizeof meta);
    return (meta[0] | meta[1]) == 0 && p[73] == '\r' && p[74] == '\n';
}

} // namespace

lettore_token::lettore_token(const std::string& nome, misura_token misura)
    : intera_(misura == misura_token::intera) {
    const int fd = apri_file_normale(nome);
    if (fd >= 0) fd_ = fd;
    // A missing file has no tokens and no error; any other failure is kept.
    else if (fd != -ENOENT) errore_ = -fd;
}

lettore_token::~lettore_token() {
    if (fd_ >= 0) ::close(fd_);
}

bool lettore_token::riempi() {
    base_ += static_cast<std::int64_t>(len_);
    pos_ = len_ = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buf_, lettura_);
        // After a jump the first read is short (a page of QSOs is a few
        // lines); the reads after it fill the buffer.
        lettura_ = sizeof buf_;
        if (n > 0) {
            len_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        // The end of the file, or an error reading it: both end the tokens,
        // and the error is kept for whoever copies the file.
        if (n < 0) errore_ = errno;
        return false;
    }
}

bool lettore_token::prossimo(std::string_view& token) {
    // The usual case, kept short: a record line right where the last one
    // ended. A finished reader has nothing left in its buffer.
    if (len_ - pos_ >= 75 && riga_record(buf_ + pos_)) {
        inizio_ = base_ + static_cast<std::int64_t>(pos_);
        token = std::string_view(buf_ + pos_, 73);
        pos_ += 75;
        return true;
    }
    return altro_token(token);
}

bool lettore_token::altro_token(std::string_view& token) {
    for (;;) {
        if (fd_ < 0 || finito_) return false;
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
        if (len_ - pos_ >= 75 && riga_record(buf_ + pos_)) return prossimo(token);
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
    if (fd_ < 0 || ::lseek(fd_, offset, SEEK_SET) < 0) return false;
    base_ = offset;
    pos_ = len_ = 0;
    finito_ = false;
    lettura_ = 4096;
    return true;
}

} // namespace archive

#include "archive/token_reader.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace archivio {
namespace {

constexpr std::array<bool, 256> spazi = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[c] = true;
    return t;
}();

bool spazio(char c) { return spazi[static_cast<unsigned char>(c)]; }

} // namespace

lettore_token::lettore_token(const std::string& nome) {
    do fd_ = ::open(nome.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd_ < 0 && errno == EINTR);
}

lettore_token::~lettore_token() {
    if (fd_ >= 0) ::close(fd_);
}

bool lettore_token::riempi() {
    base_ += static_cast<std::int64_t>(len_);
    pos_ = len_ = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buf_, sizeof buf_);
        if (n > 0) {
            len_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        // The end of the file, or an error reading it: both end the tokens.
        return false;
    }
}

bool lettore_token::prossimo(std::string_view& token) {
    if (fd_ < 0 || finito_) return false;
    // Skip white space.
    for (;;) {
        while (pos_ < len_ && spazio(buf_[pos_])) ++pos_;
        if (pos_ < len_) break;
        if (!riempi()) {
            finito_ = true;
            return false;
        }
    }
    inizio_ = base_ + static_cast<std::int64_t>(pos_);
    std::size_t n = 0;
    for (;;) {
        const std::size_t da = pos_;
        while (pos_ < len_ && !spazio(buf_[pos_])) ++pos_;
        for (std::size_t i = da; i < pos_ && n < LST; ++i) token_[n++] = buf_[i];
        if (pos_ < len_ || !riempi()) break;
    }
    token_[n] = '\0';
    token = std::string_view(token_, n);
    if (token == "#FINE") {
        finito_ = true;
        return false;
    }
    return true;
}

bool lettore_token::vai_a(std::int64_t offset) {
    if (fd_ < 0 || ::lseek(fd_, offset, SEEK_SET) < 0) return false;
    base_ = offset;
    pos_ = len_ = 0;
    finito_ = false;
    return true;
}

} // namespace archivio

// A temporary file of no name (in TMPDIR, else /tmp) for what a command
// has read and will need again but need not keep in memory: it is gone
// with the process however that ends, and holds no name anyone can see.
#pragma once

#include "base/file_descriptor.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace exchange {

class deposito {
public:
    deposito() = default;

    // Appends `byte` and says where they went; false when the file can't
    // be made or written (nothing was kept: the bytes are to stay where
    // they are, and so are all after them).
    bool metti(std::string_view byte, std::uint64_t& dove);
    // It can't be made or written: everything stays in memory from here.
    bool guasto() const { return guasto_; }
    // `quanti` bytes from `da` into `dove`: 0, or the errno.
    int leggi(std::uint64_t da, char* dove, std::size_t quanti) const;

private:
    bool apri();
    base::descrittore fd_;
    bool guasto_ = false;
    std::uint64_t fine_ = 0;
};

} // namespace exchange

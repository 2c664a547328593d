// A text handed out at most a few bytes a read, as a pipe may: the ADI
// reader's source for the tests and the fuzz target that hold reading in
// pieces to reading at once.
#pragma once

#include "exchange/adif_reader.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace prova {

struct a_sorsi final : exchange::sorgente_testo {
    a_sorsi(std::string_view t, std::size_t p) : resto(t), passo(p) {}
    long leggi(char* dove, std::size_t quanti, std::string&) override {
        const std::size_t n = std::min({quanti, passo, resto.size()});
        resto.copy(dove, n);
        resto.remove_prefix(n);
        return static_cast<long>(n);
    }
    std::string_view resto;
    std::size_t passo;
};

} // namespace prova

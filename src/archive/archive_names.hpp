// Archive files found whatever the case of their names, as a DOS or FAT
// disk finds them: an archive copied off one has COUNTRY.LST and 12.CNT.
// The program's own names (lower case) are looked up first; a directory
// listing is read only when that misses, and kept until the directory
// changes, so a start-up over hundreds of countries without a file lists
// the directory once.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace archive {

// The entry whose name differs from `nome` only in the case of its letters
// (in the working directory, or in the directory `nome` names), for a
// `nome` that is not there as it is. Of several, the first in byte order.
std::optional<std::string> altro_caso(const std::string& nome);

// The name under which the archive file `nome` is on disk: `nome` when it
// is there (or when it can't be told), else its entry of another case,
// else `nome` (a new file takes the program's own name).
std::string nome_sul_disco(const std::string& nome);

// Every entry whose name is `nome`'s but for the case of its letters
// (1.cnt, 1.CNT, 1.Cnt...), in the directory `nome` names: `nome` first
// when it is there (or when that can't be told), then the others. For
// what must reach each of them (the wipe), not only the one that is read.
std::vector<std::string> ogni_caso(const std::string& nome);

} // namespace archive

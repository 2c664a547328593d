// The folder a path names its file in, as the system finds it: "." for a
// bare name, "/" for a file of the root.
#pragma once

#include <string>

namespace base {

// "a/b/c" gives "a/b", "c" gives ".", "/c" gives "/".
std::string cartella_di(const std::string& percorso);
// The name in that folder: "a/b/c" gives "c", "a/" gives "".
std::string nome_in_cartella(const std::string& percorso);

} // namespace base

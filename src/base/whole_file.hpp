// A small file read whole, within a bound: a file larger than it was
// meant to be is refused, never read into memory without end.
#pragma once

#include <cstddef>
#include <string>

namespace base {

// What `fd` holds from where it stands to its end, into `testo`: 0, the
// errno of a read that failed, or EFBIG when there is more than `massimo`
// bytes (`testo` is then empty).
int leggi_intero(int fd, std::size_t massimo, std::string& testo);

} // namespace base

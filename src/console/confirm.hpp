#pragma once

namespace console {

// "Confermi (S/N) ?" on row 22: 1 for 's', 0 for 'n' (lower case only).
int confermi();

} // namespace console

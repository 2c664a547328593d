// A made-up archive in the program's own layout, the same bytes for the
// same parameters on every machine: country.lst and one <n>.cnt per worked
// country, 73-character records with CR LF, "#FINE" last without a line end.
// The default is a club station's lifetime: 340 countries, a million QSOs,
// most of them with a few countries, one country of 100,000 QSOs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace banco {

struct parametri {
    int paesi = 340;
    long qso = 1'000'000;   // in the whole archive
    long qso_grande = 100'000; // held by country paese_grande
    int paese_grande = 1;
    long qso_piccolo = 1'000; // held by country paese_piccolo
    int paese_piccolo = 5;
    std::uint64_t seme = 1;
};

// What was written, for the benchmarks and the tests.
struct archivio_generato {
    std::vector<long> qso_per_paese; // [n - 1]; -1: no file, 0: only "#FINE"
    long qso = 0, ok = 0, sn = 0;
};

// Writes the archive into the directory `cartella` (which must exist).
// Returns 0 or the errno of the write that failed.
int genera_archivio(const std::string& cartella, const parametri& p, archivio_generato& fatto);

} // namespace banco

// quivo_genera_archivio CARTELLA [SEME]: writes the lifetime archive
// (340 countries, a million QSOs) into an existing directory.
#include "archive_generator.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "uso: %s CARTELLA [SEME]\n", argv[0]);
        // 2 means wrong usage, 1 below a failed write.
        return 2;
    }
    banco::parametri p;
    // Text that does not start with a number gives seed 0, not an error.
    if (argc == 3) p.seme = std::strtoull(argv[2], nullptr, 10);
    banco::archivio_generato fatto;
    if (const int e = banco::genera_archivio(argv[1], p, fatto)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(e));
        return 1;
    }
    long file = 0;
    // Only -1 means no file; a country with 0 QSOs still has one and is counted.
    for (long q : fatto.qso_per_paese) file += q >= 0;
    std::printf("%d paesi, %ld file, %ld QSO (%ld Ok, %ld Sn)\n", p.paesi, file, fatto.qso, fatto.ok,
                fatto.sn);
    return 0;
}

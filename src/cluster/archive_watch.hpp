// What tells that a file of the archive changed under the verdicts'
// index: every rewrite puts a country's file under a new inode.
#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

namespace cluster {

struct impronta {
    ino_t inode = 0;
    off_t misura = -1;
    timespec modifica{};
    bool operator==(const impronta& a) const {
        return inode == a.inode && misura == a.misura && modifica.tv_sec == a.modifica.tv_sec &&
               modifica.tv_nsec == a.modifica.tv_nsec;
    }
};

// The file `nome` as it is now (a missing one has misura -1).
impronta impronta_di(const std::string& nome);
// country.lst first, then the files of countries 1 to `paesi`.
std::vector<impronta> impronte(int paesi);

} // namespace cluster

#include "archive/archive_files.hpp"

#include "archive/country_list.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The names the archive reads and writes, in any case, and nothing else:
// a country's file is named as nome_del_file names it.
TEST(FileDellArchivio, INomiCheLArchivioUsa) {
    for (const std::string& nome : std::initializer_list<std::string>{"country.lst", "COUNTRY.LST", "testo.qvo", "Testo.Qvo", "quivo.lck", "$$$$$$$$.tmp",
                                   "########.TMP", "qso.tmp", "country.tmp", "1.cnt", "7.CNT", "10.Cnt",
                                   archive::nome_del_file(INT_MAX)}) {
        EXPECT_TRUE(archive::nome_dell_archivio(nome)) << nome;
    }
    for (const char* nome : {"007.cnt", "0.cnt", "03.CNT", ".cnt", "1.cnt.bak", "x1.cnt", "1x.cnt", "-1.cnt",
                                   "2147483648.cnt", "99999999999.cnt", "country.ls", "country.lst~", "lpt1.prn",
                                   "testo.qvo.pdf", "tutto.adi", ""}) {
        EXPECT_FALSE(archive::nome_dell_archivio(nome)) << nome;
    }
}

// The archive's own files in the program's own spelling alone: what a
// backup holds.
TEST(FileDellArchivio, INomiPropriDellArchivio) {
    for (const std::string& nome :
         std::initializer_list<std::string>{"country.lst", "testo.qvo", "1.cnt", "10.cnt", archive::nome_del_file(INT_MAX)})
        EXPECT_TRUE(archive::nome_proprio_dell_archivio(nome)) << nome;
    for (const char* nome : {"COUNTRY.LST", "Testo.Qvo", "7.CNT", "quivo.lck", "qso.tmp", "$$$$$$$$.tmp", "007.cnt",
                             "0.cnt", ".cnt", "2147483648.cnt", "1.cnt.bak", "quivo-backup.txt", ""})
        EXPECT_FALSE(archive::nome_proprio_dell_archivio(nome)) << nome;
}

} // namespace

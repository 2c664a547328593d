// Which files of a folder are the archive's: the names the archive reads
// and writes there, in any letter case (as it finds them, see
// archive_names.hpp), and the files under those names through any link.
// Every command that writes a file of the operator's choosing refuses
// these by this one rule.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace archive {

// country.lst, a country's <n>.cnt (n as nome_del_file writes it: 7.cnt,
// never 007.cnt or 0.cnt), the fixed temporary names of the rewrites, the
// lock file and the sheet testo.qvo, whatever the case of their letters.
bool nome_dell_archivio(std::string_view nome);
// The names of the archive's own files in the program's own spelling:
// country.lst, testo.qvo and a country's file as nome_del_file writes it.
// The files a backup holds.
bool nome_proprio_dell_archivio(std::string_view nome);

// The archive file of the working directory that the file `nome` of
// `cartella` is, or would become: the same file as one under an archive
// name (through a link or a hard link: `esiste` with its device and inode
// when it is there), or a new file under an archive name in the working
// directory. Empty when it is none.
std::string file_dell_archivio(const std::string& cartella, const std::string& nome, bool esiste, dev_t dispositivo,
                               ino_t inode);

} // namespace archive

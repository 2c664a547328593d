#pragma once

#include <string>

namespace archive {

// What went wrong, in a few Italian words, for the errno of a failed
// change ("disco pieno", "archivio in sola lettura", ...), code page 437.
std::string causa_errore(int errore);
// "Errore: <causa>, il file <nome> non è stato modificato", code page 437.
std::string messaggio_errore(int errore, const std::string& nome);
// "Errore: <causa>, impossibile leggere il file <nome>": a file that can't
// be read is never shown as an empty or a shorter one.
std::string messaggio_lettura(int errore, const std::string& nome);

} // namespace archive

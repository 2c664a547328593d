#include "archive/write_error.hpp"

#include "platform/cp437.hpp"

#include <cerrno>

namespace archivio {

std::string causa_errore(int errore) {
    switch (errore) {
    case ENOSPC: return "disco pieno";
    case EDQUOT: return "spazio disco esaurito";
    case EROFS: return "archivio in sola lettura";
    case EACCES:
    case EPERM: return "permesso negato";
    case EIO: return "errore di I/O sul disco";
    case EMFILE:
    case ENFILE: return "troppi file aperti";
    case ENAMETOOLONG:
    case ENOENT: return "file non trovato";
    case EISDIR: return std::string(cp437("è una cartella").vista());
    case ENOTDIR: return "percorso non valido";
    case ENODEV: return std::string(cp437("non è un file normale").vista());
    case EBUSY:
    case ETXTBSY: return "file in uso";
    case EFBIG: return "file troppo grande";
    case ENOMEM: return "memoria esaurita";
    default: return "errore di sistema " + std::to_string(errore);
    }
}

std::string messaggio_errore(int errore, const std::string& nome) {
    return "Errore: " + causa_errore(errore) + ", il file " + nome +
           std::string(cp437(" non è stato modificato").vista());
}

} // namespace archivio

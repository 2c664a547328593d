// The restore on any bytes: it ends; refused, it leaves no folder and
// nothing beside it; accepted, the folder holds only the archive's own
// names and each file is what the manifest says.
#include "fuzz_support.hpp"

#include "backup/backup_file.hpp"
#include "backup/restore.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::map<std::string, std::string> voci(const char* cartella) {
    std::map<std::string, std::string> v;
    if (DIR* d = ::opendir(cartella)) {
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            v[n] = fuzz::leggi((std::string(cartella) + "/" + n).c_str());
        }
        ::closedir(d);
    }
    return v;
}

void togli(const char* cartella) {
    for (const auto& [n, b] : voci(cartella)) ::unlink((std::string(cartella) + "/" + n).c_str());
    ::rmdir(cartella);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    fuzz::cartella_di_lavoro();
    fuzz::scrivi("b.tar.gz", std::string_view(reinterpret_cast<const char*>(dati), n));
    const backup::esito e = backup::ripristina("b.tar.gz", "dest", false);
    const auto qui = voci(".");
    if (!e.riuscito()) {
        // Only the input itself: no folder, nothing hidden beside it.
        FUZZ_VERO(qui.size() == 1 && qui.count("b.tar.gz"));
        FUZZ_VERO(backup::mostrabile(e.perche) == e.perche);
    } else {
        FUZZ_VERO(qui.size() == 2 && qui.count("dest"));
        backup::manifesto m;
        const int fd = ::open("b.tar.gz", O_RDONLY);
        FUZZ_VERO(backup::leggi_backup(fd, m).riuscito());
        ::close(fd);
        const auto dentro = voci("dest");
        FUZZ_VERO(dentro.size() == m.file.size());
        for (const auto& f : m.file) {
            FUZZ_VERO(backup::nome_ammesso(f.nome));
            const auto it = dentro.find(f.nome);
            FUZZ_VERO(it != dentro.end() && it->second.size() == f.misura);
        }
    }
    togli("dest");
    ::unlink("b.tar.gz");
    return 0;
}

#include "fuzz_support.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

void cartella_di_lavoro() {
    static bool fatto = false;
    if (fatto) return;
    fatto = true;
    char modello[] = "/tmp/quivo-fuzz-XXXXXX";
    if (!mkdtemp(modello) || chdir(modello) != 0) std::abort();
}

void scrivi(const char* nome, std::string_view byte) {
    const int fd = ::open(nome, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    while (!byte.empty()) {
        const ssize_t n = ::write(fd, byte.data(), byte.size());
        if (n <= 0) std::abort();
        byte.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
}

std::string leggi(const char* nome) {
    std::string s;
    const int fd = ::open(nome, O_RDONLY);
    if (fd < 0) return s;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return s;
}

bool esiste(const char* nome) { return ::access(nome, F_OK) == 0; }

std::vector<std::string_view> parti(const std::uint8_t* dati, std::size_t n_dati, std::size_t n) {
    std::string_view tutto(reinterpret_cast<const char*>(dati), n_dati);
    std::vector<std::string_view> p;
    while (p.size() + 1 < n) {
        const std::size_t i = tutto.find("\xff\xfe");
        if (i == std::string_view::npos) break;
        p.push_back(tutto.substr(0, i));
        tutto.remove_prefix(i + 2);
    }
    p.push_back(tutto);
    p.resize(n);
    return p;
}

} // namespace fuzz

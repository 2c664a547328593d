/*
 * Support for the fuzz targets, which run in one process and one scratch directory. An input is
 * cut into parts, the parts become archive files under relative names, and the files are read back
 * whole or token by token for the checks. The working directory must be set before a file is
 * touched. The scripted console turns input bytes into key codes and ends a session by throwing.
 */
#include "fuzz_support.hpp"

#include "archive/country_list.hpp"
#include "archive/token_reader.hpp"

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

void cartella_di_lavoro() {
    static bool fatto = false;
    if (fatto) return;
    fatto = true;
    // mkdtemp fills in the X's here; static storage lets the captureless exit handler read the
    // name.
    static char modello[] = "/tmp/quivo-fuzz-XXXXXX";
    if (!mkdtemp(modello) || chdir(modello) != 0) std::abort();
    // Gone with the run (libFuzzer ends through exit()).
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(modello, ec);
    });
}

void scrivi(const char* nome, std::string_view byte) {
    const int fd = ::open(nome, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    // write may take fewer bytes than asked, so each turn drops what went out.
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
    // A file that can't be opened reads as empty; `esiste` tells the two apart.
    if (fd < 0) return s;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return s;
}

bool esiste(const char* nome) { return ::access(nome, F_OK) == 0; }

void scrivi_tre_file_qso(std::string_view a, std::string_view b, std::string_view c) {
    const std::string_view p[] = {a, b, c};
    for (int i = 1; i <= 3; ++i) {
        const std::string nome = archive::nome_del_file(i);
        // Files outlive an input, so one left by an earlier run must go.
        if (p[i - 1].empty()) ::unlink(nome.c_str());
        else scrivi(nome.c_str(), p[i - 1]);
    }
}

std::vector<std::string> token_di(const char* nome) {
    std::vector<std::string> r;
    archive::lettore_token f(nome);
    std::string_view t;
    while (f.prossimo(t)) r.emplace_back(t);
    return r;
}

std::vector<std::string_view> parti(const std::uint8_t* dati, std::size_t n_dati, std::size_t n) {
    std::string_view tutto(reinterpret_cast<const char*>(dati), n_dati);
    std::vector<std::string_view> p;
    while (p.size() + 1 < n) {
        const std::size_t i = tutto.find("\xff\xfe");
        if (i == std::string_view::npos) break;
        p.push_back(tutto.substr(0, i));
        tutto.remove_prefix(i + 2);
    }
    // The last part keeps any further separators: with n = 2, "a\xff\xfeb\xff\xfec" gives "a" and
    // "b\xff\xfec". The views point into `dati`.
    p.push_back(tutto);
    p.resize(n);
    return p;
}

} // namespace fuzz

namespace fuzz {

// Each input byte picks one key of those the screens answer to.
console_di_prova::console_di_prova(std::string_view byte_tasti) {
    // A second value of -1 means a one-code key: of the 28 entries, byte 11 queues 13 alone, while
    // byte 28 wraps to entry 0 and queues 0, then 81.
    static const int tasti[][2] = {
        {0, 81}, {0, 73}, {0, 72}, {0, 80}, {0, 71}, {0, 59}, {0, 60}, {0, 61}, {0, 62}, {0, 63},
        {0, 82}, {13, -1}, {27, -1}, {32, -1}, {8, -1}, {'e', -1}, {'s', -1}, {'n', -1}, {'a', -1},
        {'r', -1}, {'m', -1}, {'i', -1}, {'c', -1}, {'q', -1}, {'1', -1}, {'2', -1}, {'0', -1}, {'x', -1},
    };
    constexpr std::size_t n = sizeof tasti / sizeof tasti[0];
    for (unsigned char b : byte_tasti) {
        const auto& t = tasti[b % n];
        tasti_.push_back(t[0]);
        if (t[1] >= 0) tasti_.push_back(t[1]);
    }
    platform::azzera_schermo();
    platform::usa_backend(this);
}

console_di_prova::~console_di_prova() { platform::usa_backend(nullptr); }

int console_di_prova::leggi_tasto(const platform::schermo&) {
    if (pos_ >= tasti_.size()) throw fine{};
    return tasti_[pos_++];
}

} // namespace fuzz

// Shared by the fuzz targets: a private working directory, and the input
// written to a file there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Makes a fresh temporary directory the working directory (once); the
// fuzzer must then be given absolute paths (fuzz/run.sh does).
void cartella_di_lavoro();
void scrivi(const char* nome, std::string_view byte);
std::string leggi(const char* nome);
bool esiste(const char* nome);
// The input cut at each "\xff\xfe" into at most `n` parts (the rest empty).
std::vector<std::string_view> parti(const std::uint8_t* dati, std::size_t n_dati, std::size_t n);
// Three parts as the QSO files 1.cnt, 2.cnt and 3.cnt; an empty part
// means no file.
void scrivi_tre_file_qso(std::string_view a, std::string_view b, std::string_view c);
// Every token of a file, up to "#FINE".
std::vector<std::string> token_di(const char* nome);

} // namespace fuzz

// A check that must hold whatever the input: a failure is a finding.
#define FUZZ_VERO(c)                                                                       \
    do {                                                                                   \
        if (!(c)) {                                                                        \
            __builtin_printf("check failed: %s (%s:%d)\n", #c, __FILE__, __LINE__);        \
            __builtin_trap();                                                              \
        }                                                                                  \
    } while (0)

#include "platform/conio.hpp"

namespace fuzz {

// A console that takes its keys from the input and never waits; when the
// keys run out (or the program would end) it throws `fine`.
struct fine {};
class console_di_prova : public platform::backend {
public:
    explicit console_di_prova(std::string_view byte_tasti);
    ~console_di_prova() override;
    void mostra(const platform::schermo&) override {}
    int leggi_tasto(const platform::schermo&) override;
    void attendi_ms(unsigned) override {}
    void suona() override {}
    [[noreturn]] void termina(int, const platform::schermo&, bool, std::string_view) override { throw fine{}; }

private:
    std::vector<int> tasti_;
    std::size_t pos_ = 0;
};

} // namespace fuzz

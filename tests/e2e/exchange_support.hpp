// What the end-to-end tests of export and import share: a run of the
// real binary and what it left, records in the archive's layout, and the
// counts of the import's report.
#pragma once

#include "archive/qso_record.hpp"
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

namespace prova {

// The ADIF files of other logbooks that the exchange tests read.
inline const std::filesystem::path fixture_scambio =
    std::filesystem::path(QUIVO_DATA_DIR).parent_path() / "tests" / "exchange" / "fixtures";

struct esito {
    int codice = -1;  // the exit code, or -1
    int segnale = 0;  // the signal that ended it, or 0
    std::string uscita, errori;
};

// `comando` run by the shell in `cartella`, standard input from
// `ingresso`; what it prints goes through two files of `appunti` (the
// test's own directory), wherever `cartella` is.
inline esito esegui_in(const std::filesystem::path& cartella, const std::string& comando,
                       const std::filesystem::path& appunti, const std::filesystem::path& ingresso = "/dev/null") {
    const std::filesystem::path out = appunti / "uscita.txt", err = appunti / "errori.txt";
    const std::string riga = "cd '" + cartella.string() + "' && " + comando + " <'" + ingresso.string() + "' >'" +
                             out.string() + "' 2>'" + err.string() + "'";
    const int s = std::system(riga.c_str());
    esito e;
    if (WIFEXITED(s)) e.codice = WEXITSTATUS(s);
    else if (WIFSIGNALED(s)) e.segnale = WTERMSIG(s);
    e.uscita = leggi_file(out);
    e.errori = leggi_file(err);
    return e;
}

// A record as the form writes it.
inline std::string record(std::string_view data, std::string_view ora, std::string_view khz, std::string_view modo,
                          std::string_view call, std::string_view nome = "", std::string_view qth = "",
                          std::string_view qsl = "--") {
    return archive::costruisci_record(data, ora, khz, modo, archive::campo_di_testo(call, 13), archive::campo_di_testo(nome, 12),
                                  archive::campo_di_testo(qth, 13), qsl);
}

// A <n>.cnt of these records.
inline std::string file_di(const std::vector<std::string>& r) {
    std::string s;
    for (const auto& x : r) s += x + "\r\n";
    return s + "#FINE";
}

// An archive in `cartella`: a list of three countries, `n` QSOs of the
// first with calls of their own.
inline void archivio_di(const std::filesystem::path& cartella, int n) {
    std::filesystem::create_directories(cartella);
    scrivi_file(cartella / "country.lst", lista_di(3));
    std::vector<std::string> r;
    for (int i = 0; i < n; ++i)
        r.push_back(record("01/02/1999", "10:00", "27125", "AM", "IT" + std::to_string(1000 + i), "Nome", "Qth"));
    scrivi_file(cartella / "1.cnt", file_di(r));
}

// A count of the import's report, by the start of its line; -1 when the
// line is not there.
inline long conteggio(const std::string& rapporto, const std::string& voce) {
    std::smatch m;
    if (!std::regex_search(rapporto, m, std::regex("(^|\n)" + voce + "[^\n]*: ([0-9]+)"))) return -1;
    return std::stol(m[2]);
}

} // namespace prova

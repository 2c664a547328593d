// Runs the crash driver (and strace around it) in a directory of its own
// and compares the archive files before and after, byte for byte.
#pragma once

#include "support/required_tool.hpp"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#define RICHIEDE_STRACE() RICHIEDE(robustezza::strace_presente(), "strace")

namespace robustezza {

// An archive as its files: name -> bytes.
using archivio_file = std::map<std::string, std::string>;

struct esito {
    bool ucciso = false; // ended by SIGKILL
    int codice = -1;     // exit code otherwise
    std::string uscita;  // what it printed
};

// Runs argv with `cartella` as working directory, stdin from /dev/null.
esito esegui(const std::vector<std::string>& argv, const std::filesystem::path& cartella);

void scrivi_archivio(const std::filesystem::path& cartella, const archivio_file& a);
archivio_file leggi_archivio(const std::filesystem::path& cartella);

// Names and sizes, for a failure message.
std::string descrivi(const archivio_file& a);

bool strace_presente();

// argv run under strace, killed (SIGKILL) at the `volta`-th call of the
// system call `chiamata`.
std::vector<std::string> ucciso_alla_chiamata(const char* chiamata, int volta, const std::vector<std::string>& argv);

// The kill points 1, 2, ... of one system call, walked until the program
// runs to its end unkilled (or up to `massimo`). Every point, unless
// QUIVO_KILL_STRIDE=k (make test-sanitize sets it, where each run is
// several times slower): then the first point, every k-th after it, from
// an offset that moves on with each walk of the process, and the last
// points whole from the last one of the sample, so that a call of few
// points is still visited whole and the end of each call always.
class punti_di_uccisione {
public:
    explicit punti_di_uccisione(int massimo, int k = passo());
    bool finiti() const { return finiti_; }
    int volta() const { return volta_; } // the point to kill at now
    // After the run at volta(): killed, or ended by itself. Returns `ucciso`.
    bool dopo(bool ucciso);
    int contati() const { return ultimo_ucciso_; } // the call's points, once finiti()
    int visitati() const { return visitati_; }     // the runs killed
    static int passo();                            // QUIVO_KILL_STRIDE: 1 unset

private:
    int massimo_, passo_, scarto_;
    int volta_ = 1, ultimo_ucciso_ = 0, visitati_ = 0;
    bool coda_ = false, finiti_ = false;
};

// For the figures: ", V visited (QUIVO_KILL_STRIDE=k)" of a sample, else nothing.
std::string campione(int punti, int visitati);

// The kill points of several calls, counted as they are walked.
struct uccisioni {
    int punti = 0, visitati = 0, guasti = 0;
    std::string per_chiamata; // "openat=12 write=30"
    // "N kill points (openat=12 write=30)", and the sample's share.
    std::string cifre() const;
};

// argv run in `cartella`, killed at every point of each of `chiamate` in
// turn (at most `massimo` points each); `prepara` before each run. A run
// that ends unkilled must end with `codice`; after each killed one
// `buono("write #12")` says whether what it left is right, and a false
// one counts among the guasti.
uccisioni uccidi_a_ogni_chiamata(std::initializer_list<const char*> chiamate, int massimo,
                                 const std::vector<std::string>& argv, const std::filesystem::path& cartella,
                                 int codice, const std::function<void()>& prepara,
                                 const std::function<bool(const std::string& dove)>& buono);

// The crash tests' QSO number i: a valid record whose date and call sign
// come from i, with the QSL state `qsl`.
std::string record(int i, const char* qsl);
// QSOs da .. da + n - 1 as a country's file, CR LF and #FINE.
std::string file_di(int da, int n, const char* qsl = "Sn");

} // namespace robustezza

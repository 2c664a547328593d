// The radio's daemons of the tests, on loopback ports of their own: a
// real rigctld of Hamlib with its dummy radio (model 1), set as an
// operator would set a radio, with rigctl; and the daemons that go wrong,
// which no real one does on request (one that accepts and says nothing,
// one that closes at once, one that sends what it is given).
#pragma once

#include "support/required_tool.hpp"

#include <string>
#include <sys/types.h>

namespace prova {

// A loopback TCP port that was free a moment ago.
int porta_libera();

// True when Hamlib's rigctld and rigctl are installed. Without them a
// test skips, except in CI, where it fails (the macro below).
bool hamlib_presente();

#define RICHIEDE_HAMLIB() RICHIEDE(prova::hamlib_presente(), "libhamlib-utils (rigctld and rigctl)")

// `rigctld -m 1 -T 127.0.0.1 -t PORT`, ready to answer once built (or
// not pronto(), with perche()); stopped by its PID at the end. On a free
// port of its own, or on `porta`; with `con_vfo` as `rigctld -o`.
class rigctld_di_prova {
public:
    explicit rigctld_di_prova(bool con_vfo = false, int porta = 0);
    ~rigctld_di_prova();
    rigctld_di_prova(const rigctld_di_prova&) = delete;
    rigctld_di_prova& operator=(const rigctld_di_prova&) = delete;

    bool pronto() const { return pid_ > 0; }
    const std::string& perche() const { return perche_; }
    int porta() const { return porta_; }
    // "127.0.0.1:PORT", as rigctl -r and quivo.conf take it.
    std::string indirizzo() const;
    // `rigctl -m 2 -r 127.0.0.1:PORT F hz M modo 0`; true when it did.
    bool imposta(const std::string& hz, const std::string& modo) const;
    // `rigctl -m 2 -r ... ` with these commands, its output.
    std::string rigctl(const std::string& comandi, int* stato = nullptr) const;

private:
    pid_t pid_ = -1;
    int porta_ = 0;
    bool con_vfo_ = false;
    std::string perche_;
};

// A daemon that is not rigctld. Each connection it accepts gets
// `risposta` after the first bytes it receives (never, when
// muto), then is closed (or, with resta_aperto, kept until the client
// goes). With muto nothing is ever accepted: the kernel completes the
// connection and nobody answers.
class demone_finto {
public:
    enum class modo { muto, chiude_subito, risponde };
    explicit demone_finto(modo m, std::string risposta = {}, bool resta_aperto = false);
    ~demone_finto();
    demone_finto(const demone_finto&) = delete;
    demone_finto& operator=(const demone_finto&) = delete;

    int porta() const { return porta_; }
    std::string indirizzo() const;
    // How many connections it has accepted so far.
    int connessioni() const;

private:
    int ascolto_ = -1;
    int contatore_[2] = {-1, -1}; // a pipe: one byte from the child for each connection
    pid_t pid_ = -1;
    int porta_ = 0;
    mutable int contate_ = 0;
};

} // namespace prova

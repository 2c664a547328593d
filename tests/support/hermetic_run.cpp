// quivo_ermetico COMMAND [ARG...]: runs a test that is not a test
// program of ours (a script) with a home of its own, as the test mains do
// for theirs. Its exit code is the command's (128 + the signal that ended
// it); something left in its TMPDIR fails it.
#include "support/hermetic_home.hpp"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quivo_ermetico COMMAND [ARG...]\n");
        return 2;
    }
    int codice = 127;
    {
        prova::casa_ermetica casa;
        const pid_t pid = fork();
        if (pid == 0) {
            execvp(argv[1], argv + 1);
            std::perror(argv[1]);
            _exit(127);
        }
        int stato = 0;
        if (pid > 0 && waitpid(pid, &stato, 0) == pid)
            codice = WIFEXITED(stato) ? WEXITSTATUS(stato) : 128 + WTERMSIG(stato);
        if (const std::string r = casa.rimasti(); !r.empty()) {
            std::fprintf(stderr, "quivo_ermetico: left in TMPDIR by %s:\n%s", argv[1], r.c_str());
            if (codice == 0 || codice == 77) codice = 1;
        }
    }
    return codice;
}

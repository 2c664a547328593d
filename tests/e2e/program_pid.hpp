// The running program, found by what it is and where it works: for the
// tests that signal it from outside.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <thread>

namespace prova {

// The pid of the QUIVO whose working directory is `cartella`, or -1.
inline pid_t pid_di_quivo(const std::filesystem::path& cartella, int millisecondi = 5000) {
    namespace fs = std::filesystem;
    const auto binario = fs::canonical(QUIVO_BINARY);
    const auto dir = fs::canonical(cartella);
    const auto fine = std::chrono::steady_clock::now() + std::chrono::milliseconds(millisecondi);
    do {
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string nome = e.path().filename().string();
            if (nome.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code ec;
            if (fs::read_symlink(e.path() / "exe", ec) == binario && !ec &&
                fs::read_symlink(e.path() / "cwd", ec) == dir && !ec)
                return static_cast<pid_t>(std::stoi(nome));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (std::chrono::steady_clock::now() < fine);
    return -1;
}

} // namespace prova

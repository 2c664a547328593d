// A home of its own: HOME, the XDG folders, TMPDIR and tmux's socket
// folder point into a fresh directory while the object lives, so that
// nothing run meanwhile can reach the caller's archive, settings or
// temporary folder. The test mains give one to each test (and one to the
// whole run, for what runs between tests); quivo_ermetico gives one to a
// script that ctest runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace prova {

class casa_ermetica {
public:
    // Under `sotto`: the caller's TMPDIR, not another home's, so that the
    // paths stay short (a tmux socket has about a hundred characters).
    explicit casa_ermetica(const std::filesystem::path& sotto = std::filesystem::temp_directory_path());
    // The variables as they were, the directory removed.
    ~casa_ermetica();
    casa_ermetica(const casa_ermetica&) = delete;
    casa_ermetica& operator=(const casa_ermetica&) = delete;

    // What is still in its TMPDIR, one name a line; empty when nothing.
    std::string rimasti() const;

private:
    std::filesystem::path dir_;
    std::vector<std::pair<const char*, std::optional<std::string>>> prima_;
};

} // namespace prova

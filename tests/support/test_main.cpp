// The main of the test programs: every test runs with a home of its own,
// whether ctest runs it or a person runs the program directly, and a test
// that leaves something in its TMPDIR fails.
#include "support/hermetic_home.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

namespace {

class una_casa_per_prova : public ::testing::EmptyTestEventListener {
public:
    explicit una_casa_per_prova(std::filesystem::path sotto) : sotto_(std::move(sotto)) {}

private:
    std::filesystem::path sotto_;
    std::optional<prova::casa_ermetica> casa_;

    void OnTestStart(const ::testing::TestInfo&) override { casa_.emplace(sotto_); }
    // Before the printers hear of the end (listeners hear of it in the
    // reverse order), so the failure is the test's own.
    void OnTestEnd(const ::testing::TestInfo&) override {
        const std::string r = casa_->rimasti();
        if (!r.empty()) ADD_FAILURE() << "left in TMPDIR:\n" << r;
        casa_.reset();
    }
};

} // namespace

int main(int argc, char** argv) {
    // For what runs outside a test: suite set-ups, the listing of tests.
    const std::filesystem::path sotto = std::filesystem::temp_directory_path();
    prova::casa_ermetica casa(sotto);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new una_casa_per_prova(sotto));
    const int esito = RUN_ALL_TESTS();
    if (const std::string r = casa.rimasti(); !r.empty()) {
        std::fprintf(stderr, "left in TMPDIR outside the tests:\n%s", r.c_str());
        return 1;
    }
    return esito;
}

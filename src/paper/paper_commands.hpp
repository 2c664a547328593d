// `quivo labels` and `quivo pdf`: run in the archive directory, with
// their own arguments; each returns its exit code.
#pragma once

#include <span>
#include <string>

namespace paper {

// Exit codes: those of export and import, and one of their own.
inline constexpr int esito_niente = 1; // nothing to put on paper: no file written

int esegui_labels(std::span<const std::string> args);
int esegui_pdf(std::span<const std::string> args);

} // namespace paper

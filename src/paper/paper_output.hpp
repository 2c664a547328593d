// The PDF of a command to its file (or standard output), safely: the
// export's output, which replaces a file only once the new one is whole
// and never writes over a file of the archive.
#pragma once

#include <string>
#include <string_view>

namespace paper {

// The name of a file in the directory the command was started in, for
// today: "etichette" gives etichette-20261224.pdf.
std::string nome_di_oggi(std::string_view prima);

// Writes `pdf` to `uscita` ("-" for standard output); `comando` names the
// command in the messages. 0, or the exit code after the message.
int scrivi_pdf(const std::string& uscita, std::string_view comando, const std::string& pdf);

} // namespace paper

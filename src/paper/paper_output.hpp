// The PDF of a command to its file (or standard output), safely: the
// commands' one output (command/command_output.hpp), which replaces a
// file only once the new one is whole and never writes over a file of the
// archive; or, under a name of the program's choosing, a new file that
// never replaces one.
#pragma once

#include "command/command_error.hpp"

#include <string>
#include <string_view>

namespace paper {

// Today's local date (or time) as strftime writes it in `formato`.
std::string oggi(const char* formato);

// Today's date after `prima`, for a file name: "etichette" gives
// etichette-20261224.
std::string nome_di_oggi(std::string_view prima);

// `base` with .pdf, the second and later with a count: etichette-20261224.pdf,
// etichette-20261224-2.pdf...
std::string nome_numerato(std::string_view base, int volta);

// Writes `pdf` to `uscita` ("-" for standard output); `comando` names the
// command in the messages. Nothing, or what went wrong.
command::errore scrivi_pdf(const std::string& uscita, std::string_view comando, const std::string& pdf);

// Writes `pdf` into the folder `cartella` as a new file, under the first
// nome_numerato(base, 1, 2...) that nothing has: a file already there is
// never written over, not even by a run at the same moment. The file
// shows up whole or not at all (where the file system can't give a file
// a name afterwards, a write that fails removes its part). 0 and the name
// taken (without the folder) in `preso`, or the errno.
int scrivi_pdf_nuovo(const std::string& cartella, std::string_view base, const std::string& pdf, std::string& preso);
// That, for a command's PDF of no -o, in the directory the command was
// started in: nothing and the name taken in `uscita`, or what went wrong.
command::errore scrivi_pdf_predefinito(std::string_view base, const std::string& pdf, std::string& uscita);

} // namespace paper

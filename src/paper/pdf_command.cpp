// quivo pdf [FILE|-] [-o FILE] [--paper a4|letter]
#include "paper/paper_commands.hpp"

#include "archive/regular_file.hpp"
#include "base/file_descriptor.hpp"
#include "base/interrupted_call.hpp"
#include "base/parent_folder.hpp"
#include "command/command_support.hpp"
#include "paper/paper_output.hpp"
#include "paper/paper_size.hpp"
#include "paper/printout_pdf.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace paper {

const char* const uso_pdf =
    "uso: quivo pdf [FILE|-] [-o FILE] [--paper a4|letter]\n"
    "  Le stampe come le riceve la porta della stampante (lpt1.prn dell'archivio se\n"
    "  FILE non è dato; - per lo standard input) in un PDF: 80 colonne, una pagina\n"
    "  nuova a ogni intestazione di stampa.\n"
    "  -o, --output FILE  il PDF da scrivere (- per lo standard output; predefinito\n"
    "                     il nome di FILE con .pdf, o stampa-AAAAMMGG.pdf, nella\n"
    "                     directory corrente; -2, -3... se c'è già: mai sovrascritto)\n"
    "  --paper CARTA      a4 o letter (predefinita: carta di quivo.conf, o quella\n"
    "                     del locale, o a4)\n"
    "  -h, --help         mostra questo aiuto\n"
    "Codici di uscita:\n"
    "  0  fatto\n"
    "  1  nulla da stampare: nessun file scritto\n"
    "  2  comando errato, o FILE è un file dell'archivio\n"
    "  3  FILE mancante o illeggibile\n"
    "  4  archivio mancante (la DIRECTORY di -C non c'è)\n"
    "  6  errore di lettura o scrittura\n"
    "  7  memoria esaurita\n";

namespace {

constexpr const char* porta = "lpt1.prn";

command::errore errore_uso(const std::string& testo) { return command::errore_di_uso(testo, uso_pdf); }

// The descriptor's bytes into the PDF as they come, so that only the page
// being drawn is kept: a regular file as long as it was when opened,
// anything else (a pipe, a device) up to the import's bound. 0, the errno,
// or EFBIG past the bound.
int disegna_da(int fd, pdf_di_stampa& pdf) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return errno;
    const bool regolare = S_ISREG(st.st_mode) && st.st_size > 0;
    const std::size_t massimo = regolare ? static_cast<std::size_t>(st.st_size) : command::massimo_da_flusso;
    char b[65536];
    for (std::size_t letti = 0;;) {
        // One byte past the bound tells a stream that goes on.
        const std::size_t chiesti = std::min(sizeof b, massimo + (regolare ? 0 : 1) - letti);
        if (chiesti == 0) return 0;
        const ssize_t n = base::ritenta([&] { return ::read(fd, b, chiesti); });
        if (n < 0) return errno;
        if (n == 0) return 0;
        letti += static_cast<std::size_t>(n);
        if (letti > massimo) return EFBIG;
        pdf.aggiungi({b, static_cast<std::size_t>(n)});
    }
}

// FILE's name without its extension, for the PDF's.
std::string nome_pdf(const std::string& file) {
    std::string base = base::nome_in_cartella(file);
    if (const auto punto = base.rfind('.'); punto != std::string::npos && punto > 0) base.resize(punto);
    return base.empty() ? nome_di_oggi("stampa") : base;
}

} // namespace

command::errore esegui_pdf(const command::parole& p) {
    const std::string carta = p.valore("paper");
    std::string uscita = p.valore("output");
    const bool dato = !p.argomenti().empty();
    const std::string ingresso = dato ? p.argomenti().front() : std::string();
    formato_pagina formato = carta_predefinita();
    if (carta == "a4" || carta == "A4") formato = pagina_a4;
    else if (carta == "letter" || carta == "Letter") formato = pagina_letter;
    else if (!carta.empty()) return errore_uso("pdf: carta sconosciuta: " + carta + " (a4 o letter)");

    const std::string mostrato = !dato ? porta : ingresso == "-" ? "standard input" : ingresso;
    pdf_di_stampa stampa(formato);
    stampa.titolo(titolo_di_oggi("Stampa QUIVO"));
    int e = 0;
    if (ingresso == "-") {
        e = disegna_da(STDIN_FILENO, stampa);
    } else {
        // The port's file is the archive's; a file named is the caller's.
        const base::descrittore fd(archive::apri_file_normale(dato ? command::percorso_utente(ingresso) : porta));
        e = fd.aperto() ? disegna_da(fd.fd(), stampa) : -fd.fd();
    }
    if (e) {
        return {command::esito::file_da_leggere, mostrato + ": " +
                            (e == ENOENT   ? std::string("il file non esiste")
                             : e == ENODEV ? std::string("non è un file regolare")
                             : e == EFBIG  ? command::oltre_il_massimo_da_flusso()
                                           : command::causa(e)) +
                            "; nessun PDF è stato scritto"};
    }
    std::string pdf;
    e = stampa.chiudi(pdf);
    if (e == ENODATA) {
        std::printf("%s non contiene nulla da stampare: nessun file scritto\n", mostrato.c_str());
        return command::esito::niente_da_stampare;
    }
    if (e) {
        return {command::esito::errore_file, "il PDF non si è potuto fare: " + command::causa(e)};
    }
    // A name of our choosing never replaces a file.
    if (command::errore scritto = uscita.empty() ? scrivi_pdf_predefinito(ingresso == "-" ? nome_di_oggi("stampa")
                                                                                   : nome_pdf(mostrato),
                                                                    pdf, uscita)
                                          : scrivi_pdf(uscita, "pdf", pdf))
        return scritto;
    if (uscita != "-") std::printf("%s: PDF scritto in %s\n", mostrato.c_str(), uscita.c_str());
    return command::esito::fatto;
}

} // namespace paper

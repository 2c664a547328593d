// Shared by the ADI and ADX fuzz targets: whatever the reader hands over,
// every QSO the import takes is a record the program could have written,
// and it comes back unchanged through an export and another import.
#pragma once

#include "fuzz_support.hpp"

#include "exchange/adif_reader.hpp"
#include "exchange/exchange_text.hpp"
#include "exchange/log_writer.hpp"
#include "exchange/qso_mapping.hpp"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

inline scambio::paesi_import paesi_di_prova() {
    scambio::paesi_import p;
    for (const char* n : {"Italia", "Citt\x85_del_Vaticano", "Stati_Uniti_d'America"})
        p.chiavi.push_back(scambio::chiave_paese_cp437(n));
    p.riserva = 1;
    return p;
}

// One record of a file: what the import makes of it.
inline void controlla_record(const scambio::record_adif& r, scambio::formato_export forma) {
    static scambio::paesi_import paesi = paesi_di_prova();
    scambio::qso_importato q;
    scambio::da_adif(r, paesi, q);
    if (q.esito != scambio::esito_qso::importato) {
        FUZZ_VERO(q.record.empty());
        return;
    }
    FUZZ_VERO(q.paese >= 1 && q.paese <= 3);
    for (const char c : q.record) FUZZ_VERO(c != '\0' && !std::strchr(" \t\r\n\v\f", c));
    scambio::qso_letto l;
    FUZZ_VERO(scambio::leggi_record(q.record, l));
    if (!scambio::data_per_adif(l)) return;
    // ADI folds what is not ASCII; ADX carries it all.
    if (forma == scambio::formato_export::adi && !scambio::solo_ascii(q.record)) return;

    const int fd = ::open("ritorno.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    FUZZ_VERO(fd >= 0);
    static const char* nomi[] = {"Italia", "Citt\x85_del_Vaticano", "Stati_Uniti_d'America"};
    scambio::scrittore_log w(fd, forma, "PKT");
    w.inizio("20240101 000000");
    w.qso(l, q.paese, nomi[q.paese - 1]);
    w.fine();
    ::close(fd);
    FUZZ_VERO(w.errore() == 0);
    const std::string testo = leggi("ritorno.txt");
    int quanti = 0;
    const auto e = scambio::leggi_adif(testo, [&](const scambio::record_adif& di_nuovo) {
        scambio::qso_importato q2;
        scambio::da_adif(di_nuovo, paesi, q2);
        FUZZ_VERO(q2.esito == scambio::esito_qso::importato);
        FUZZ_VERO(q2.record == q.record);
        FUZZ_VERO(q2.paese == q.paese);
        ++quanti;
    });
    FUZZ_VERO(e.buono());
    FUZZ_VERO(quanti == 1);
}

} // namespace fuzz

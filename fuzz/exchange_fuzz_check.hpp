// Shared by the ADI and ADX fuzz targets: whatever the reader hands over,
// every QSO the import takes is a record the program could have written,
// and it comes back unchanged through an export and another import, in
// UTC and in local time (Rome's, unless TZ names another zone).
#pragma once

#include "fuzz_support.hpp"

#include "exchange/adif_reader.hpp"
#include "exchange/exchange_text.hpp"
#include "exchange/log_writer.hpp"
#include "exchange/qso_from_adif.hpp"
#include "exchange/qso_mapping.hpp"
#include "archive/record_reading.hpp"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace fuzz {

inline exchange::paesi_import paesi_di_prova() {
    exchange::paesi_import p;
    for (const char* n : {"Italia", "Citt\x85_del_Vaticano", "Stati_Uniti_d'America"})
        p.chiavi.push_back(exchange::chiave_paese_cp437(n));
    p.riserva = 1;
    return p;
}

// The fields of each record in their places, as the import keeps them;
// every field seen by `ogni_campo` first.
struct raccolta final : exchange::record_in_costruzione {
    std::function<void(std::string_view, std::string_view)> ogni_campo = [](std::string_view, std::string_view) {};
    std::function<void(const exchange::campi_qso&)> ogni_record;
    exchange::campi_qso campi;

    void campo(std::string_view nome, std::string_view valore) override {
        ogni_campo(nome, valore);
        campi.metti(nome, valore);
    }
    void fine(bool in_caratteri) override {
        campi.in_caratteri = in_caratteri;
        ogni_record(campi);
        campi.svuota();
    }
    void scarta() override { campi.svuota(); }
};

// One record of a file: what the import makes of it.
inline void controlla_record(const exchange::campi_qso& r, exchange::formato_export forma) {
    static exchange::paesi_import paesi = paesi_di_prova();
    std::vector<std::string> per_paese(3);
    exchange::qso_importato q;
    exchange::da_adif(r, paesi, per_paese, q);
    if (q.esito != exchange::esito_qso::importato) {
        FUZZ_VERO(q.record.empty());
        for (const auto& p : per_paese) FUZZ_VERO(p.empty());
        return;
    }
    FUZZ_VERO(q.paese >= 1 && q.paese <= 3);
    FUZZ_VERO(per_paese[static_cast<std::size_t>(q.paese - 1)] == q.record);
    const std::string record(q.record);
    for (const char c : record) FUZZ_VERO(c != '\0' && !std::strchr(" \t\r\n\v\f", c));
    {
        archive::qso_letto l;
        FUZZ_VERO(archive::leggi_record(record, l));
    }
    // ADI folds what is not ASCII; ADX carries it all.
    if (forma == exchange::formato_export::adi && !exchange::solo_ascii(record)) return;
    static const bool fuso = setenv("TZ", "Europe/Rome", 0) == 0;
    (void)fuso;
    for (const bool ora_locale : {false, true}) {
        archive::qso_letto l;
        FUZZ_VERO(archive::leggi_record(record, l));
        if (ora_locale) FUZZ_VERO(archive::in_utc(l));
        if (!exchange::data_per_adif(l)) continue;

        const int fd = ::open("ritorno.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        FUZZ_VERO(fd >= 0);
        static const char* nomi[] = {"Italia", "Citt\x85_del_Vaticano", "Stati_Uniti_d'America"};
        exchange::scrittore_log w(fd, forma, "PKT", ora_locale);
        w.inizio("20240101 000000");
        w.qso(l, q.paese, nomi[q.paese - 1]);
        w.fine();
        ::close(fd);
        FUZZ_VERO(w.errore() == 0);
        const std::string testo = leggi("ritorno.txt");
        int quanti = 0;
        raccolta di_nuovo;
        di_nuovo.ogni_record = [&](const exchange::campi_qso& c) {
            std::vector<std::string> ancora(3);
            exchange::qso_importato q2;
            exchange::da_adif(c, paesi, ancora, q2, ora_locale);
            FUZZ_VERO(q2.esito == exchange::esito_qso::importato);
            FUZZ_VERO(q2.record == record);
            FUZZ_VERO(q2.paese == q.paese);
            ++quanti;
        };
        const auto e = exchange::leggi_adif(testo, di_nuovo);
        FUZZ_VERO(e.buono());
        FUZZ_VERO(quanti == 1);
    }
}

} // namespace fuzz

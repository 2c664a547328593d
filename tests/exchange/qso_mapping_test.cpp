#include "exchange/exchange_text.hpp"
#include "exchange/qso_from_adif.hpp"
#include "exchange/qso_mapping.hpp"

#include "archive/qso_record.hpp"
#include "archive/record_reading.hpp"
#include "archive/stored_text.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using exchange::esito_qso;
using exchange::qso_importato;

exchange::campi_qso record(const std::map<std::string, std::string>& campi) {
    exchange::campi_qso r;
    for (const auto& [n, v] : campi) r.metti(n, v);
    return r;
}

// The records imported, by country: the four of paesi().
std::vector<std::string> per_paese(4);

exchange::paesi_import paesi(int riserva = 0) {
    exchange::paesi_import p;
    for (const char* n : {"Italia", "San_Marino", "Citt\x85_del_Vaticano", "Germania"})
        p.chiavi.push_back(exchange::chiave_paese_cp437(n));
    p.riserva = riserva;
    return p;
}

// A QSO with every field an importer needs; each case changes some.
std::map<std::string, std::string> base(std::map<std::string, std::string> modifiche) {
    std::map<std::string, std::string> c = {{"CALL", "1AT123"},      {"QSO_DATE", "19980305"},
                                            {"TIME_ON", "1407"},     {"FREQ", "27.155"},
                                            {"MODE", "SSB"},         {"SUBMODE", "USB"},
                                            {"COUNTRY", "Italia"}};
    for (auto& [n, v] : modifiche) {
        if (v == "-") c.erase(n);
        else c[n] = v;
    }
    return c;
}

// A record as the form builds it.
std::string rec(std::string_view data, std::string_view freq, std::string_view modo, std::string_view qsl = "--",
                std::string_view call = "1AT123", std::string_view nome = "", std::string_view qth = "") {
    return archive::costruisci_record(data, "14:07", freq, modo, archive::campo_di_testo(call, 13),
                                  archive::campo_di_testo(nome, 12), archive::campo_di_testo(qth, 13), qsl);
}

const std::string rec_base = rec("05/03/1998", "27155", "USB");

TEST(DaAdif, RecordCostruitiComeDalModulo) {
    struct caso {
        std::map<std::string, std::string> modifiche;
        std::string atteso; // the record
        int paese = 1;
    };
    const std::vector<caso> casi = {
        {{}, rec_base},
        {{{"TIME_ON", "140759"}}, rec_base},                         // seconds dropped
        {{{"FREQ", "27.1549"}}, rec_base},                           // rounded to the kHz
        {{{"FREQ", "27.15450"}}, rec("05/03/1998", "27155", "USB")},
        {{{"FREQ", "28.9995"}}, rec("05/03/1998", "29000", "USB")},
        {{{"FREQ", "25"}}, rec("05/03/1998", "25000", "USB")},
        {{{"FREQ", "26.965"}, {"MODE", "FT8"}, {"SUBMODE", "-"}}, rec("05/03/1998", "26965", "DIG")},
        {{{"MODE", "MFSK"}, {"SUBMODE", "JS8"}}, rec("05/03/1998", "27155", "DIG")},
        {{{"MODE", "psk31"}}, rec("05/03/1998", "27155", "DIG")},
        {{{"MODE", "PKT"}, {"APP_QUIVO_MODE", "DIG"}}, rec("05/03/1998", "27155", "DIG")},
        {{{"SUBMODE", "LSB"}}, rec("05/03/1998", "27155", "LSB")},
        {{{"MODE", "am"}, {"SUBMODE", "-"}}, rec("05/03/1998", "27155", "AM_")},
        {{{"MODE", "FM"}, {"QSL_SENT", "Y"}}, rec("05/03/1998", "27155", "FM_", "Sn")},
        {{{"MODE", "CW"}, {"QSL_SENT", "Y"}, {"QSL_RCVD", "y"}}, rec("05/03/1998", "27155", "CW_", "Ok")},
        {{{"QSL_SENT", "Q"}, {"QSL_RCVD", "R"}}, rec_base},
        // A decimal comma, as some digital-mode programs write it.
        {{{"FREQ", "27,155"}}, rec_base},
        {{{"FREQ", "27,1546"}}, rec_base},
        // ADIF's first day, and a leap day of the calendar.
        {{{"QSO_DATE", "19300101"}}, rec("01/01/1930", "27155", "USB")},
        {{{"QSO_DATE", "20000229"}}, rec("29/02/2000", "27155", "USB")},
        // Blanks become fillers, text is cut to its field.
        {{{"CALL", " ab 12 "}, {"NAME", "Giovanni Battista"}, {"QTH", "Reggio Calabria"}},
         rec("05/03/1998", "27155", "USB", "--", "ab_12", "Giovanni_Bat", "Reggio_Calabr")},
        // The exact text first; a character with a code page 437 byte keeps it.
        {{{"NAME", "Merio"}, {"NAME_INTL", "Mèrio"}, {"QTH", "München"}},
         rec("05/03/1998", "27155", "USB", "--", "1AT123", "M\x8Ario", "M\x81nchen")},
        // Not UTF-8: taken as Latin-1.
        {{{"NAME", "M\xE8rio"}}, rec("05/03/1998", "27155", "USB", "--", "1AT123", "M\x8Ario")},
        // Our own field's call sign as stored, when it names the station
        // CALL names; not when CALL was changed elsewhere.
        {{{"CALL", "1AT123"}, {"APP_QUIVO_CALL", "1at 123"}}, rec("05/03/1998", "27155", "USB", "--", "1at_123")},
        {{{"CALL", "LUPO1"}, {"APP_QUIVO_CALL", "Lupo 1"}}, rec("05/03/1998", "27155", "USB", "--", "Lupo_1")},
        {{{"CALL", "IK1ABC"}, {"APP_QUIVO_CALL", "1at 123"}}, rec("05/03/1998", "27155", "USB", "--", "IK1ABC")},
        {{{"CALL", "1AT123"}, {"APP_QUIVO_CALL", "1at 123"}, {"APP_QUIVO_CALL_INTL", "1àt 123"}},
         rec("05/03/1998", "27155", "USB", "--", "1\x85t_123")},
        // The exact text by the same rule: CALL changed elsewhere wins.
        {{{"CALL", "lupo1"}, {"APP_QUIVO_CALL_INTL", "Lupò 1"}}, rec("05/03/1998", "27155", "USB", "--", "Lup\x95_1")},
        {{{"CALL", "IZ0XYZ"}, {"APP_QUIVO_CALL", "Lupo 1"}, {"APP_QUIVO_CALL_INTL", "Lupò 1"}},
         rec("05/03/1998", "27155", "USB", "--", "IZ0XYZ")},
        {{{"CALL", "IZ0XYZ"}, {"APP_QUIVO_CALL_INTL", "Lupò 1"}}, rec("05/03/1998", "27155", "USB", "--", "IZ0XYZ")},
        // Our own QSO with an empty Qrz, as the form allows, has no CALL.
        {{{"CALL", "-"}, {"APP_QUIVO_COUNTRY_NUMBER", "1"}}, rec("05/03/1998", "27155", "USB", "--", "")},
        // The CB-aware peer's call sign field, when CALL is missing.
        {{{"CALL", "-"}, {"APP_DRAGONLOG_CBCALL", "Lupo 1"}, {"BAND", "11M"}},
         rec("05/03/1998", "27155", "USB", "--", "Lupo_1")},
        // Its CB mark without a band, as its ADX has it.
        {{{"APP_DRAGONLOG_CBQSO", "Y"}}, rec_base},
        // The country: our number when its name agrees, else the name.
        {{{"COUNTRY", "San Marino"}, {"APP_QUIVO_COUNTRY_NUMBER", "2"}}, rec_base, 2},
        {{{"COUNTRY", "San Marino"}, {"APP_QUIVO_COUNTRY_NUMBER", "4"}}, rec_base, 2},
        {{{"COUNTRY", "CITTA DEL VATICANO"}}, rec_base, 3},
        {{{"COUNTRY", "Italy"}, {"COUNTRY_INTL", "città del vaticano"}}, rec_base, 3},
    };
    for (const caso& c : casi) {
        qso_importato q;
        auto elenco = paesi();
        exchange::da_adif(record(base(c.modifiche)), elenco, per_paese, q);
        ASSERT_EQ(q.esito, esito_qso::importato) << q.motivo << " " << c.atteso;
        EXPECT_EQ(q.record, c.atteso);
        EXPECT_EQ(q.paese, c.paese) << c.atteso;
        // Built at the end of its country's records.
        EXPECT_TRUE(per_paese[static_cast<std::size_t>(q.paese - 1)].ends_with(c.atteso)) << c.atteso;
    }
}

// The reader hands every field over; a record keeps the first of each
// name it reads, without the blanks around it, and nothing else.
TEST(DaAdif, CampiAlLoroPosto) {
    using c = exchange::campi_qso;
    c r;
    r.metti("CALL", " 1AT1\t");
    r.metti("CALL", "2AT2");
    r.metti("COMMENT", "x");
    r.metti(exchange::campo_numero_paese, "7");
    r.metti("APP_DRAGONLOG_CBQSO", "Y");
    EXPECT_EQ(r[c::f_call], "1AT1");
    EXPECT_EQ(r[c::f_numero_paese], "7");
    EXPECT_EQ(r[c::f_cbqso], "Y");
    EXPECT_EQ(r[c::f_name], "");
    EXPECT_EQ(c::di("COMMENT"), c::f_quanti);
    EXPECT_EQ(c::di("call"), c::f_quanti); // the reader gives names in upper case
    r.svuota();
    EXPECT_EQ(r[c::f_call], "");
    r.metti("CALL", "3AT3");
    EXPECT_EQ(r[c::f_call], "3AT3");
}

TEST(DaAdif, FuoriBandaERifiuti) {
    struct caso {
        std::map<std::string, std::string> modifiche;
        esito_qso esito;
        std::string motivo; // part of it
    };
    const std::vector<caso> casi = {
        {{{"FREQ", "14.074"}}, esito_qso::fuori_banda, ""},
        {{{"FREQ", "24.9999"}}, esito_qso::fuori_banda, ""},
        {{{"FREQ", "29.001"}}, esito_qso::fuori_banda, ""},
        {{{"FREQ", "29.0001"}}, esito_qso::fuori_banda, ""},
        {{{"FREQ", "-"}, {"BAND", "20M"}}, esito_qso::fuori_banda, ""},
        {{{"FREQ", "28.400"}, {"BAND", "10m"}}, esito_qso::fuori_banda, ""},
        {{{"FREQ", "-"}, {"BAND", "11m"}}, esito_qso::rifiutato, "senza frequenza"},
        {{{"FREQ", "7.1"}, {"BAND", "11M"}}, esito_qso::rifiutato, "fuori dagli 11 metri"},
        {{{"FREQ", "27,155.5"}}, esito_qso::rifiutato, "frequenza non valida"},
        {{{"FREQ", "27.1.5"}}, esito_qso::rifiutato, "frequenza non valida"},
        // A QSO marked as CB is of the 11 metres, with or without a band.
        {{{"FREQ", "-"}, {"APP_DRAGONLOG_CBQSO", "Y"}}, esito_qso::rifiutato, "QSO CB senza frequenza"},
        {{{"FREQ", "-"}, {"APP_DRAGONLOG_CBQSO", "Y"}, {"BAND", "11M"}}, esito_qso::rifiutato,
         "banda 11M senza frequenza"},
        {{{"FREQ", "14.074"}, {"APP_DRAGONLOG_CBQSO", "y"}}, esito_qso::rifiutato, "fuori dagli 11 metri"},
        {{{"FREQ", "-"}, {"APP_DRAGONLOG_CBQSO", "N"}}, esito_qso::fuori_banda, ""},
        {{{"CALL", "-"}}, esito_qso::rifiutato, "manca il nominativo"},
        {{{"CALL", "  "}}, esito_qso::rifiutato, "manca il nominativo"},
        {{{"CALL", "\x01\t"}}, esito_qso::rifiutato, "manca il nominativo"},
        {{{"QSO_DATE", "-"}}, esito_qso::rifiutato, "manca la data"},
        {{{"QSO_DATE", "20230229"}}, esito_qso::rifiutato, "data non valida"},
        {{{"QSO_DATE", "18991231"}}, esito_qso::rifiutato, "data non valida"},
        // What no export could give back: a day the calendar never had
        // (the form takes it), a date before ADIF's.
        {{{"QSO_DATE", "19000229"}}, esito_qso::rifiutato, "data non valida: 19000229"},
        {{{"QSO_DATE", "21000229"}}, esito_qso::rifiutato, "data non valida: 21000229"},
        {{{"QSO_DATE", "19291231"}}, esito_qso::rifiutato, "data prima del 1930"},
        {{{"QSO_DATE", "1998035"}}, esito_qso::rifiutato, "data non valida"},
        {{{"TIME_ON", "2400"}}, esito_qso::rifiutato, "ora non valida"},
        {{{"TIME_ON", "14"}}, esito_qso::rifiutato, "ora non valida"},
        {{{"TIME_ON", "-"}}, esito_qso::rifiutato, "manca l'ora"},
        {{{"MODE", "-"}}, esito_qso::rifiutato, "manca il modo"},
        {{{"COUNTRY", "Atlantide"}}, esito_qso::rifiutato, "paese sconosciuto: Atlantide"},
        {{{"COUNTRY", "-"}}, esito_qso::rifiutato, "nessun paese"},
    };
    for (const caso& c : casi) {
        qso_importato q;
        auto elenco = paesi();
        const std::vector<std::string> prima = per_paese;
        exchange::da_adif(record(base(c.modifiche)), elenco, per_paese, q);
        EXPECT_EQ(q.esito, c.esito) << c.motivo << " " << q.motivo;
        EXPECT_NE(q.motivo.find(c.motivo), std::string::npos) << q.motivo;
        // Nothing of a record refused stays in its country's records.
        EXPECT_EQ(per_paese, prima) << c.motivo;
        EXPECT_TRUE(q.record.empty());
    }
    // --country takes the QSOs whose country is not on the list.
    qso_importato q;
    auto con_riserva = paesi(4);
    exchange::da_adif(record(base({{"COUNTRY", "Atlantide"}})), con_riserva, per_paese, q);
    EXPECT_EQ(q.esito, esito_qso::importato);
    EXPECT_EQ(q.paese, 4);
}

// The import and the export agree on ADIF's dates: from 1930, leap days
// of the calendar only.
TEST(DaAdif, LeDateAdifSonoQuelleDellExport) {
    const std::vector<std::pair<std::string, bool>> casi = {
        {"19000229", false}, {"19291231", false}, {"19300101", true}, {"20000229", true},
        {"21000229", false}, {"21000228", true},  {"19960229", true}, {"19990229", false},
    };
    for (const auto& [data, adif] : casi) {
        const std::string r = rec(data.substr(6, 2) + "/" + data.substr(4, 2) + "/" + data.substr(0, 4), "27155", "USB");
        archive::qso_letto l;
        const bool del_modulo = archive::leggi_record(r, l);
        // The form takes 29/02/1999 no more than the import does.
        if (!del_modulo) {
            EXPECT_FALSE(adif) << data;
            continue;
        }
        EXPECT_EQ(exchange::data_per_adif(l), adif) << data;
        qso_importato q;
        auto elenco = paesi();
        exchange::da_adif(record(base({{"QSO_DATE", data}})), elenco, per_paese, q);
        EXPECT_EQ(q.esito == esito_qso::importato, adif) << data << " " << q.motivo;
    }
}

TEST(DaAdif, LeCoseCambiateSonoContate) {
    qso_importato q;
    auto elenco = paesi();
    exchange::da_adif(record(base({{"SUBMODE", "-"}})), elenco, per_paese, q);
    EXPECT_TRUE(q.ssb_in_usb);
    EXPECT_EQ(q.record, rec_base);
    exchange::da_adif(record(base({})), elenco, per_paese, q);
    EXPECT_FALSE(q.ssb_in_usb || q.tagliato || q.adattato);
    exchange::da_adif(record(base({{"CALL", "IZ0ABCDEFGHIJK"}})), elenco, per_paese, q);
    EXPECT_TRUE(q.tagliato);
    // The euro sign and a Cyrillic letter have no code page 437 byte.
    exchange::da_adif(record(base({{"NAME", "5€ Жора"}})), elenco, per_paese, q);
    EXPECT_TRUE(q.adattato);
    EXPECT_EQ(q.record.substr(43, 12), "5?_????_____");
}

TEST(TestoDiScambio, PiegaturaEUtf8) {
    std::string s;
    exchange::in_ascii("M\x8Ario_C\x85_\x81\x9C\xF8\xDB", s);
    EXPECT_EQ(s, "Merio Ca uLo?");
    s.clear();
    archive::in_utf8("M\x8Ario_\xF8\xDB", s);
    EXPECT_EQ(s, "Mèrio °█");
    EXPECT_EQ(archive::senza_riempitivi("AB_12______"), "AB_12");
    EXPECT_EQ(archive::senza_riempitivi("_____"), "");
    EXPECT_EQ(exchange::chiave_paese_cp437("Citt\x85_del_Vaticano"), exchange::chiave_paese_cp437("CITTA DELVATICANO"));
}

} // namespace

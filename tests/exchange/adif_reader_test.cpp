#include "exchange/adif_reader.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using scambio::esito_lettura;
using scambio::record_adif;

using campi = std::map<std::string, std::string>;

struct letto {
    esito_lettura esito;
    std::vector<campi> record;
    std::vector<bool> in_caratteri; // of each record
};

letto leggi(std::string_view testo) {
    letto l;
    l.esito = scambio::leggi_adif(testo, [&](const record_adif& r) {
        campi c;
        for (std::size_t i = 0; i < r.quanti; ++i) c.emplace(r.campi[i].nome, r.campi[i].valore);
        l.record.push_back(c);
        l.in_caratteri.push_back(r.in_caratteri);
    });
    return l;
}

TEST(LetturaAdi, FormeDiAltriProgrammi) {
    const std::vector<std::pair<std::string, std::vector<campi>>> casi = {
        // Header, lower-case names, a type, text between fields.
        {"Log di prova\n<adif_ver:5>3.1.4<eoh>\n<call:5>IT9XY <qso_date:8:d>20240101 note <eor>",
         {{{"CALL", "IT9XY"}, {"QSO_DATE", "20240101"}}}},
        // No header at all; CRLF; two records.
        {"<CALL:3>AB1<EOR>\r\n<CALL:3>CD2<EOR>\r\n", {{{"CALL", "AB1"}}, {{"CALL", "CD2"}}}},
        // The length counts bytes: a UTF-8 name of 5 letters is 6 bytes, and
        // a '<' inside the data is data.
        {"<EOH><NAME:6>Mèrio<QTH:3>a<b<EOR>", {{{"NAME", "Mèrio"}, {"QTH", "a<b"}}}},
        // A header that starts with '<' all the same; the header's fields
        // are not a record.
        {"<ADIF_VER:5>3.1.4<EOH><CALL:1>Z<EOR>", {{{"CALL", "Z"}}}},
        // A '<' of free text in the header, and an empty record.
        {"by <someone>\n<EOH><EOR><CALL:1>Z<EOR>", {{{"CALL", "Z"}}}},
        // A file cut after its last field still gives that QSO.
        {"<EOH><CALL:1>Z<QSO_DATE:8>20240101", {{{"CALL", "Z"}, {"QSO_DATE", "20240101"}}}},
        // A zero length.
        {"<EOH><CALL:1>Z<NAME:0><EOR>", {{{"CALL", "Z"}, {"NAME", ""}}}},
        // A '<' of text right before a tag leaves the tag whole.
        {"<EOH><CALL:1>Z<<EOR><CALL:1>Y<EOR>", {{{"CALL", "Z"}}, {{"CALL", "Y"}}}},
        // A length in bytes that ends on data, but in characters where a
        // field can end, is read as characters; plain ASCII is the same
        // either way.
        {"<EOH><CALL:3>AB1x<EOR>", {{{"CALL", "AB1"}}}},
        // _INTL fields are ADX's: in ADI the plain field is taken.
        {"<EOH><NAME:4>Nico<NAME_INTL:7>Nicolò<qth_intl:3>Pè<QTH:2>Pe<EOR>", {{{"NAME", "Nico"}, {"QTH", "Pe"}}}},
    };
    for (const auto& [testo, attesi] : casi) {
        const letto l = leggi(testo);
        EXPECT_TRUE(l.esito.buono()) << testo << ": " << l.esito.errore;
        EXPECT_EQ(l.record, attesi) << testo;
        EXPECT_EQ(l.in_caratteri, std::vector<bool>(attesi.size(), false)) << testo;
    }
}

// The CB-aware peer counts lengths in characters: a length that ends
// inside a UTF-8 character, or before a byte that no field can end on,
// is a count of characters, and the record says so.
TEST(LetturaAdi, LunghezzeInCaratteri) {
    const std::vector<std::pair<std::string, std::vector<campi>>> casi = {
        {"<EOH><NAME:7>Niccolò <EOR>", {{{"NAME", "Niccolò"}}}},
        {"<EOH><CALL:2>K1<NAME:6>Jürgen<QTH:6>Köln a<EOR><CALL:2>K2<NAME:6>Mèrio<EOR>",
         {{{"CALL", "K1"}, {"NAME", "Jürgen"}, {"QTH", "Köln a"}}, {{"CALL", "K2"}, {"NAME", "Mèrio"}}}},
        // At the end of the file, with no <EOR>.
        {"<EOH><CALL:2>K1<NAME:7>Niccolò", {{{"CALL", "K1"}, {"NAME", "Niccolò"}}}},
    };
    for (const auto& [testo, attesi] : casi) {
        const letto l = leggi(testo);
        EXPECT_TRUE(l.esito.buono()) << testo << ": " << l.esito.errore;
        EXPECT_EQ(l.record, attesi) << testo;
        ASSERT_FALSE(l.in_caratteri.empty()) << testo;
        EXPECT_TRUE(l.in_caratteri[0]) << testo;
    }
    // Only the record whose lengths were characters.
    EXPECT_EQ(leggi(casi[1].first).in_caratteri, (std::vector<bool>{true, false}));
}

TEST(LetturaAdi, FileCattiviRifiutatiConLaRagione) {
    const std::vector<std::pair<std::string, std::string>> casi = {
        {"<EOH><CALL:9>AB<EOR>", "va oltre la fine del file"},
        {"<EOH><CALL:99999999999999999999999>AB<EOR>", "va oltre la fine del file"},
        {"<EOH><CALL:x>AB<EOR>", "non è un numero"},
        {"<EOH><CALL:>AB<EOR>", "non è un numero"},
        {"<EOH><CALL:5", "interrotto dalla fine del file"},
        {std::string("<EOH><CALL:2>A\0<EOR>", 19), "binario"},
        {"", "vuoto"},
        {"solo testo, nessun campo\n", "non è un file ADIF"},
    };
    for (const auto& [testo, ragione] : casi) {
        const letto l = leggi(testo);
        EXPECT_NE(l.esito.errore.find(ragione), std::string::npos) << testo << ": " << l.esito.errore;
    }
}

TEST(LetturaAdx, ElementiApplicazioniRiferimenti) {
    const std::string adx =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- da un altro programma -->\n"
        "<ADX><HEADER><ADIF_VER>3.1.4</ADIF_VER></HEADER>\n<RECORDS>\n"
        "<RECORD><CALL>IT9XY</CALL><NAME_INTL>M&#232;rio &amp; C.</NAME_INTL>"
        "<APP PROGRAMID=\"DragonLog\" FIELDNAME='CBCALL' TYPE=\"S\">Lupo 1</APP>"
        "<QTH><![CDATA[a<b]]></QTH><COMMENT/></RECORD>\n"
        "<record><call>k1</call></record>\n"
        "</RECORDS></ADX>\n";
    const letto l = leggi(adx);
    ASSERT_TRUE(l.esito.buono()) << l.esito.errore;
    const std::vector<campi> attesi = {
        {{"CALL", "IT9XY"}, {"NAME_INTL", "Mèrio & C."}, {"APP_DRAGONLOG_CBCALL", "Lupo 1"}, {"QTH", "a<b"},
         {"COMMENT", ""}},
        {{"CALL", "k1"}}};
    EXPECT_EQ(l.record, attesi);
}

TEST(LetturaAdx, DocumentiCattivi) {
    const std::vector<std::pair<std::string, std::string>> casi = {
        {"<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>AB</CALL>", "non è terminato"},
        {"<ADX><RECORDS><RECORD><CALL>AB</CALL></RECORD></RECORDS>", "non è terminato"},
        {"<ADX><RECORDS><RECORD><CALL>AB", "non è terminato"},
        {"<ADX><RECORDS><RECORD><CALL>AB</CALL></RECORD></RECORDS></ADX", "non è terminato"},
        {"<ADX><RECORDS><!-- niente", "non è terminato"},
        {"<ADX><RECORDS><RECORD><CALL>AB</NAME></RECORD></RECORDS></ADX>", "malformato"},
        {"<?xml version=\"1.0\"?><html><body/></html>", "non è ADX"},
    };
    for (const auto& [testo, ragione] : casi) {
        const letto l = leggi(testo);
        EXPECT_NE(l.esito.errore.find(ragione), std::string::npos) << testo << ": " << l.esito.errore;
    }
}

} // namespace

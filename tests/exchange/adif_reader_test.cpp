#include "exchange/adif_reader.hpp"
#include "exchange/exchange_text.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using exchange::esito_lettura;

using campi = std::map<std::string, std::string>;

struct letto {
    esito_lettura esito;
    std::vector<campi> record;
    std::vector<bool> in_caratteri; // of each record
};

// Every field of each record, the first of a name.
struct raccolta final : exchange::record_in_costruzione {
    explicit raccolta(letto& l_) : l(l_) {}
    void campo(std::string_view nome, std::string_view valore) override { attuale.emplace(nome, valore); }
    void fine(bool in_caratteri) override {
        l.record.push_back(attuale);
        l.in_caratteri.push_back(in_caratteri);
        attuale.clear();
    }
    void scarta() override { attuale.clear(); }
    letto& l;
    campi attuale;
};

letto leggi(std::string_view testo) {
    letto l;
    raccolta r(l);
    l.esito = exchange::leggi_adif(testo, r);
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

// Read in pieces, ADI gives what it gives whole: a piece stops just after
// the first <EOR> at or past its end, and the next, started there, goes
// on as the whole reading does. An "<EOR>" that is a field's data (by
// bytes, or by characters) is no place to start: the piece before runs
// past it.
TEST(LetturaAdi, APezziComeIntera) {
    const std::vector<std::string> testi = {
        "<ADIF_VER:5>3.1.4<EOH><CALL:2>K1<EOR><CALL:2>K2<NAME:5><EOR><EOR>\r\n<CALL:2>K3<EOR><CALL:2>K4",
        // An <EOR> in the header ends a record of the header's fields.
        "<EOR>x<PROGRAMID:3>abc<EOR><EOH><NAME:6>Mèrio<eor><CALL:2>K5<COMMENT:7>è<EOR>ò <EOR><CALL:1>Z<EOR>",
    };
    for (const std::string& testo : testi) {
        const letto intera = leggi(testo);
        ASSERT_TRUE(intera.esito.buono()) << testo;
        std::size_t finte = 0;
        for (std::size_t i = 0; i + 5 < testo.size(); ++i) {
            if (!exchange::uguale_a(std::string_view(testo).substr(i, 5), "<EOR>")) continue;
            const std::size_t taglio = i + 5;
            letto prima, dopo;
            raccolta rp(prima), rd(dopo);
            const exchange::lettura_pezzo_adi p = exchange::leggi_pezzo_adi(testo, 0, taglio, rp);
            EXPECT_TRUE(p.errore.empty()) << p.errore;
            EXPECT_GE(p.fine, taglio);
            if (p.fine != taglio) {
                ++finte;
                continue;
            }
            EXPECT_EQ(exchange::leggi_pezzo_adi(testo, taglio, testo.size(), rd).fine, testo.size());
            prima.record.insert(prima.record.end(), dopo.record.begin(), dopo.record.end());
            prima.in_caratteri.insert(prima.in_caratteri.end(), dopo.in_caratteri.begin(), dopo.in_caratteri.end());
            EXPECT_EQ(prima.record, intera.record) << testo << " cut at " << taglio;
            EXPECT_EQ(prima.in_caratteri, intera.in_caratteri) << testo << " cut at " << taglio;
        }
        EXPECT_EQ(finte, 1u) << testo;
    }
    // The starts of the pieces: from 0, each just after an <EOR>, in order.
    std::string molti;
    for (int i = 0; i < 100; ++i) molti += "<CALL:3>K" + std::to_string(10 + i) + (i % 2 ? "<EOR>\n" : "<eor>\n");
    const std::vector<std::size_t> inizi = exchange::inizi_dei_pezzi_adi(molti, 4);
    ASSERT_EQ(inizi.size(), 4u);
    EXPECT_EQ(inizi[0], 0u);
    for (std::size_t k = 1; k < inizi.size(); ++k) {
        EXPECT_GT(inizi[k], inizi[k - 1]);
        EXPECT_TRUE(exchange::uguale_a(std::string_view(molti).substr(inizi[k] - 5, 5), "<EOR>")) << inizi[k];
    }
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

#include "exchange/adif_reader.hpp"
#include "exchange/exchange_text.hpp"

#include "support/trickled_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

// The same text through a buffer of `misura` bytes to start with.
letto leggi_con(std::string_view testo, std::size_t misura, std::size_t passo) {
    letto l;
    raccolta r(l);
    prova::a_sorsi s(testo, passo);
    l.esito = exchange::leggi_adif(s, r, misura);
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

// There is one way to read a text: a buffer at a time, from wherever the
// source hands it out. Whatever the buffer (from a byte on, growing for
// a record that does not fit) and however many bytes each read brings,
// the records, their lengths in characters and the fault are the ones of
// the text read in one buffer. The texts hold what could make a reading
// start again at the wrong place, count a record twice or tell a fault
// of another byte: "<EOR>" as a field's data (in bytes and in characters),
// an <EOR> in the header, lengths in characters, lower-case tags, a '<'
// of free text, a last record without <EOR>, an _INTL field before any
// other, faults late in the text, a NUL after a fault, a byte-order mark
// and blanks before ADX, markup and references of ADX.
TEST(LetturaAdi, OgniBufferLeggeComeUnoSolo) {
    const std::vector<std::string> testi = {
        "<ADIF_VER:5>3.1.4<EOH><CALL:2>K1<EOR><CALL:2>K2<NAME:5><EOR><EOR>\r\n<CALL:2>K3<EOR><CALL:2>K4",
        "<EOR>x<PROGRAMID:3>abc<EOR><EOH><NAME:6>Mèrio<eor><CALL:2>K5<COMMENT:7>è<EOR>ò <EOR><CALL:1>Z<EOR>",
        "by <someone>\n<EOH><NAME_INTL:7>Nicolò<CALL:3>AB1x<QTH:6>Köln a<EOR>< <call:2>k6 <eor>\n<CALL:1>Z",
        "<EOH><CALL:2>K1<EOR><CALL:2>K2<EOR><CALL:9>AB<EOR>",
        "<EOH><CALL:2>K1<EOR><CALL:2>K2<EOR><CALL:x>AB<EOR>",
        std::string("<EOH><CALL:2>K1<EOR><CALL:9>AB<EOR> testo <CALL:1>Z\0<EOR>", 57),
        "<EOH><CALL:2>K1<EOR><CALL:2>K2<EOR><CALL:5",
        "\xEF\xBB\xBF  \r\n <?xml version=\"1.0\"?><!-- a <b> -->\n<ADX><HEADER><ADIF_VER>3.1.4</ADIF_VER></HEADER>"
        "<RECORDS><RECORD><CALL>IT9XY</CALL><NAME_INTL>M&#232;rio &amp; C.</NAME_INTL>"
        "<APP PROGRAMID=\"DragonLog\" FIELDNAME='CBCALL' TYPE=\"S\">Lupo 1</APP><QTH><![CDATA[a<b]]></QTH>"
        "<COMMENT/></RECORD>\n<record><call>k1</call></record></RECORDS></ADX>\n coda",
        "<ADX><RECORDS><RECORD><CALL>AB</CALL></RECORD><RECORD><CALL>CD</NAME></RECORD></RECORDS></ADX>",
    };
    for (const std::string& testo : testi) {
        SCOPED_TRACE(testo);
        const letto intero = leggi(testo);
        for (std::size_t misura = 1; misura <= testo.size() + 1; ++misura)
            for (const std::size_t passo : {std::size_t{1}, std::size_t{3}, testo.size()}) {
                const letto l = leggi_con(testo, misura, passo);
                EXPECT_EQ(l.esito.errore, intero.esito.errore) << misura << " " << passo;
                EXPECT_EQ(l.record, intero.record) << misura << " " << passo;
                EXPECT_EQ(l.in_caratteri, intero.in_caratteri) << misura << " " << passo;
            }
    }
    // What the whole reading gives: the <EOR> of data stays data, the
    // faults are the text's first, with their byte.
    EXPECT_EQ(leggi(testi[1]).record, (std::vector<campi>{{{"PROGRAMID", "abc"}},
                                                        {{"NAME", "Mèrio"}},
                                                        {{"CALL", "K5"}, {"COMMENT", "è<EOR>ò"}},
                                                        {{"CALL", "Z"}}}));
    EXPECT_EQ(leggi(testi[3]).esito.errore, "il campo CALL va oltre la fine del file (al byte 36)");
    EXPECT_EQ(leggi(testi[5]).esito.errore, std::string(exchange::file_binario));
    EXPECT_EQ(leggi(testi[6]).esito.errore, "un campo è interrotto dalla fine del file (al byte 36)");
    EXPECT_EQ(leggi(testi[7]).record.size(), 2u);
    EXPECT_EQ(leggi(testi[8]).esito.errore, "il documento ADX è malformato: </NAME> fuori posto");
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

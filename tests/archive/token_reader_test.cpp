#include "archive/token_reader.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> tutti(const std::string& nome) {
    archivio::lettore_token f(nome);
    std::vector<std::string> v;
    std::string_view t;
    while (f.prossimo(t)) v.emplace_back(t);
    return v;
}

TEST(LettoreToken, QualsiasiSpazioSeparaIToken) {
    prova::cartella_temporanea dir;
    prova::scrivi_file("a", "uno\r\n\r\n  due\ttre\nquattro\vcinque\fsei\r#FINE");
    EXPECT_EQ(tutti("a"), (std::vector<std::string>{"uno", "due", "tre", "quattro", "cinque", "sei"}));
}

TEST(LettoreToken, NullaDopoFineEFineConfrontataEsatta) {
    prova::cartella_temporanea dir;
    prova::scrivi_file("a", "uno #fine #FINEX due\r\n#FINE tre\r\n#FINE");
    EXPECT_EQ(tutti("a"), (std::vector<std::string>{"uno", "#fine", "#FINEX", "due"}));
}

TEST(LettoreToken, LaFineDelFileValeComeFine) {
    prova::cartella_temporanea dir;
    prova::scrivi_file("a", "uno\r\ndue");
    EXPECT_EQ(tutti("a"), (std::vector<std::string>{"uno", "due"}));
    prova::scrivi_file("vuoto", "");
    EXPECT_TRUE(tutti("vuoto").empty());
    archivio::lettore_token f("a");
    std::string_view t;
    while (f.prossimo(t)) {}
    EXPECT_FALSE(f.prossimo(t)) << "a finished reader stays finished";
}

TEST(LettoreToken, FileMancanteNonHaToken) {
    prova::cartella_temporanea dir;
    archivio::lettore_token f("manca");
    EXPECT_FALSE(f.aperto());
    std::string_view t;
    EXPECT_FALSE(f.prossimo(t));
}

TEST(LettoreToken, UnTokenTroppoLungoRestaUnoTroncatoALST) {
    prova::cartella_temporanea dir;
    // Longer than the read buffer too, so it spans several refills.
    const std::string lungo(200000, 'x');
    prova::scrivi_file("a", "primo " + lungo + "y ultimo #FINE");
    const auto v = tutti("a");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1], std::string(LST, 'x'));
    EXPECT_EQ(v[2], "ultimo");
}

TEST(LettoreToken, PosizioneDiOgniTokenEVaiA) {
    prova::cartella_temporanea dir;
    prova::scrivi_file("a", "ab\r\n  cd\nef #FINE");
    archivio::lettore_token f("a");
    std::string_view t;
    std::vector<std::int64_t> pos;
    while (f.prossimo(t)) pos.push_back(f.inizio_token());
    EXPECT_EQ(pos, (std::vector<std::int64_t>{0, 6, 9}));
    ASSERT_TRUE(f.vai_a(6));
    ASSERT_TRUE(f.prossimo(t));
    EXPECT_EQ(t, "cd");
    EXPECT_EQ(f.inizio_token(), 6);
}

} // namespace

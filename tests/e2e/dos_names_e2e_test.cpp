// An archive copied off a DOS disk: upper-case names, found and kept.
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"
#include "qso_typing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using prova::sessione_tmux;

std::string qso(const std::string& data, const std::string& qrz, const std::string& qsl) {
    std::string k = qrz;
    k.resize(13, '_');
    return data + "_10:00_27000_AM____" + k + "_Nome_________Qth____________" + qsl;
}

std::vector<std::string> nomi(const std::filesystem::path& dir) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

// Polls until the file holds `atteso`; what it holds at the deadline.
std::string aspetta_file(const std::filesystem::path& p, const std::string& atteso) {
    std::string s;
    for (int i = 0; i < 100 && (s = prova::leggi_file(p)) != atteso; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return s;
}

TEST(E2ENomiDOS, AvvioNuovoQsoRiordinoEModificaTengonoINomiMaiuscoli) {
    prova::cartella_temporanea dir;
    const auto& d = dir.percorso();
    prova::scrivi_file(d / "COUNTRY.LST", prova::lista_di(3));
    const std::string recente = qso("02/02/2002", "K2", "Sn"), vecchio = qso("01/01/2001", "K1", "Sn");
    prova::scrivi_file(d / "1.CNT", prova::file_archivio({recente, vecchio}));
    prova::scrivi_file(d / "2.Cnt", prova::file_archivio({qso("03/03/2003", "K3", "Ok")}));
    sessione_tmux t(d, QUIVO_BINARY);

    // Start-up: the list and each country's status from its file.
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_NE(t.riga(7).find("Lavorato ma non confermato"), std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(8).find("Confermato   "), std::string::npos) << t.schermo();
    EXPECT_NE(t.riga(9).find("Non confermato"), std::string::npos) << t.schermo();

    // A new QSO is appended to 1.CNT.
    ASSERT_TRUE(prova::apri_il_modulo(t));
    prova::digita_qso(t, "0", "AB 12", "XY", "ZZ ZZ", "0");
    ASSERT_TRUE(t.aspetta("E = Confermi e ritorni ai prefissi")) << t.schermo();
    t.testo("e");
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    const std::string nuovo = "05/03/1998_14:07_27155_USB___AB_12_________XY___________ZZ_ZZ__________Sn";
    EXPECT_EQ(prova::leggi_file(d / "1.CNT"), prova::file_archivio({recente, vecchio, nuovo}));

    // The re-ordering rewrites it under the same name.
    t.testo("r");
    ASSERT_TRUE(t.aspetta("Fatto!")) << t.schermo();
    t.tasti({"Space"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_EQ(prova::leggi_file(d / "1.CNT"), prova::file_archivio({nuovo, vecchio, recente}));

    // The card of its first QSO arrives: an edit, and the country is confirmed.
    ASSERT_TRUE(prova::apri_il_primo_qso(t, 3));
    for (int i = 0; i < 7; ++i) t.tasti({"Down"});
    ASSERT_TRUE(t.aspetta("►Qsl◄")) << t.schermo();
    t.tasti({"Enter"});
    t.testo("1");
    std::string confermato = nuovo;
    confermato.replace(71, 2, "Ok");
    const std::string atteso = prova::file_archivio({confermato, vecchio, recente});
    EXPECT_EQ(aspetta_file(d / "1.CNT", atteso), atteso);
    t.tasti({"Escape"});
    ASSERT_TRUE(t.aspetta("Exit to DOS")) << t.schermo();
    EXPECT_NE(t.riga(7).find("Confermato   "), std::string::npos) << t.schermo();

    EXPECT_EQ(t.esci(), 0) << t.schermo();
    // No second file under the program's own name, no copy left behind.
    EXPECT_EQ(nomi(d), (std::vector<std::string>{"1.CNT", "2.Cnt", "COUNTRY.LST", "quivo.lck"}));
}

} // namespace

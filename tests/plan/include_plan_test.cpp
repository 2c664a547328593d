// The house plan, kept: every #include of a room's header under src/ is
// judged against src/rooms.txt, the table that the build reads too.
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct stanza {
    int riga = 0;                 // its line in the table
    std::set<std::string> usate;  // rooms, or room/file for one header of a room
};

struct esito {
    std::vector<std::string> errori; // "file:line: what", in file order
    int inclusioni = 0;              // the includes of rooms read
};

// The table as the build reads it: a line that starts with a lower-case
// letter names a room, then what it may include; a room names only rooms
// above it, so the arrows cannot close a circle.
std::map<std::string, stanza> leggi_piano(const fs::path& tabella, const std::string& nome, esito& e) {
    std::map<std::string, stanza> piano;
    std::ifstream in(tabella);
    if (!in) e.errori.push_back(nome + ": cannot be read");
    std::string testo;
    for (int n = 1; std::getline(in, testo); ++n) {
        if (testo.empty() || testo[0] < 'a' || testo[0] > 'z') continue;
        std::istringstream parole(testo);
        std::string s, voce;
        parole >> s;
        const std::string qui = nome + ":" + std::to_string(n) + ": ";
        if (piano.contains(s)) {
            e.errori.push_back(qui + s + " is in the table twice");
            continue;
        }
        stanza st{n, {}};
        while (parole >> voce) {
            const std::string sopra = voce.substr(0, voce.find('/'));
            if (!piano.contains(sopra))
                e.errori.push_back(qui + s + " names " + voce + ", which is not a room above it");
            st.usate.insert(voce);
        }
        piano[s] = st;
    }
    return piano;
}

// Every file of every room, each #include "room/..." (or <room/...>) read
// with its line; src/ is the tree, its rooms.txt the table.
esito controlla(const fs::path& src) {
    esito e;
    const std::string radice = src.filename().string();
    const auto piano = leggi_piano(src / "rooms.txt", radice + "/rooms.txt", e);

    std::vector<fs::path> file;
    std::set<std::string> cartelle;
    for (const auto& d : fs::directory_iterator(src))
        if (d.is_directory()) cartelle.insert(d.path().filename().string());
    for (const auto& c : cartelle)
        if (!piano.contains(c)) e.errori.push_back(radice + "/" + c + ": a folder that is not a room of the plan");
    for (const auto& [nome, st] : piano)
        if (!cartelle.contains(nome))
            e.errori.push_back(radice + "/rooms.txt:" + std::to_string(st.riga) + ": " + nome + " has no folder");
    for (const auto& d : fs::recursive_directory_iterator(src))
        if (d.is_regular_file() && d.path().parent_path() != src) file.push_back(d.path());
    std::sort(file.begin(), file.end());

    static const std::regex inclusione(R"re(^\s*#\s*include\s*("([^"]*)"|<([^>]*)>))re");
    for (const auto& f : file) {
        const fs::path relativo = fs::relative(f, src);
        const std::string qui = (*relativo.begin()).string();
        const auto st = piano.find(qui);
        if (st == piano.end()) continue; // its folder is reported above
        std::ifstream in(f);
        std::string testo;
        for (int n = 1; std::getline(in, testo); ++n) {
            std::smatch m;
            if (!std::regex_search(testo, m, inclusione)) continue;
            const bool virgolette = m[2].matched;
            const std::string incluso = virgolette ? m[2].str() : m[3].str();
            const auto barra = incluso.find('/');
            const std::string la = incluso.substr(0, barra);
            // A system header is no room's business.
            if (!virgolette && (barra == std::string::npos || !piano.contains(la))) continue;
            ++e.inclusioni;
            const std::string dove = radice + "/" + relativo.string() + ":" + std::to_string(n) + ": #include " +
                                     (virgolette ? "\"" + incluso + "\"" : "<" + incluso + ">");
            if (barra == std::string::npos) e.errori.push_back(dove + " names no room");
            else if (!piano.contains(la)) e.errori.push_back(dove + ": " + la + " is not a room of the plan");
            else if (la != qui && !st->second.usate.contains(la) && !st->second.usate.contains(incluso)) {
                std::string soli; // the headers of that room the table does allow
                for (const auto& u : st->second.usate)
                    if (u.starts_with(la + "/")) soli += (soli.empty() ? "" : ", ") + u;
                e.errori.push_back(dove + ": " + qui +
                                   (soli.empty() ? " may not include " + la : " may include only " + soli + " from " + la));
            }
        }
    }
    return e;
}

std::string elenco(const std::vector<std::string>& righe) {
    std::string s;
    for (const auto& r : righe) s += r + "\n";
    return s;
}

TEST(PianoDellaCasa, OgniInclusioneDiSrcSegueIlPiano) {
    const esito e = controlla(fs::path(QUIVO_SOURCE_DIR) / "src");
    EXPECT_EQ(elenco(e.errori), "");
    EXPECT_GT(e.inclusioni, 100); // the scan did read the sources
}

// The labels, the PDFs, the report and the backups read the archive
// through the archive and write through the command kit's one output:
// nothing of the exchange.
TEST(PianoDellaCasa, CartaResocontoEBackupNonEntranoNelloScambio) {
    esito e;
    const auto piano = leggi_piano(fs::path(QUIVO_SOURCE_DIR) / "src" / "rooms.txt", "src/rooms.txt", e);
    ASSERT_EQ(elenco(e.errori), "");
    std::string fuori;
    for (const char* stanza : {"paper", "report", "backup"}) {
        ASSERT_TRUE(piano.contains(stanza)) << stanza;
        for (const auto& u : piano.at(stanza).usate)
            if (u == "exchange" || u.starts_with("exchange/")) fuori += std::string(stanza) + ": " + u + "\n";
    }
    EXPECT_EQ(fuori, "");
}

void scrivi(const fs::path& p, const std::string& testo) {
    fs::create_directories(p.parent_path());
    prova::scrivi_file(p, testo);
}

// A small tree with every kind of fault: each is named with its file and
// line, and what the table allows is left alone.
TEST(PianoDellaCasa, UnaInclusioneFuoriPianoVieneNominata) {
    prova::cartella_temporanea t;
    const fs::path src = t.percorso() / "src";
    scrivi(src / "rooms.txt", "# room  may include\n"
                              "platform\n"
                              "console   platform/conio.hpp\n"
                              "archive   platform\n"
                              "help      console\n");
    scrivi(src / "platform/conio.hpp", "#pragma once\n");
    scrivi(src / "platform/cp437.hpp", "#pragma once\n#include <array>\n");
    scrivi(src / "console/window.cpp", "#include \"console/window.hpp\"\n"
                                       "#include \"platform/conio.hpp\"\n"
                                       "#include \"platform/cp437.hpp\"\n"
                                       "#include <vector>\n"
                                       "  #  include <archive/token_reader.hpp>\n");
    scrivi(src / "archive/qso_record.cpp", "// #include \"console/window.hpp\" in a comment is no include\n"
                                           "#include \"platform/cp437.hpp\"\n"
                                           "#include \"console/window.hpp\"\n"
                                           "#include \"stats/statistics.hpp\"\n"
                                           "#include \"qso_record.hpp\"\n");
    scrivi(src / "help/help.cpp", "#include \"console/window.hpp\"\n");
    scrivi(src / "stats/statistics.cpp", "#include \"platform/conio.hpp\"\n");

    const esito e = controlla(src);
    EXPECT_EQ(elenco(e.errori),
              "src/stats: a folder that is not a room of the plan\n"
              "src/archive/qso_record.cpp:3: #include \"console/window.hpp\": archive may not include console\n"
              "src/archive/qso_record.cpp:4: #include \"stats/statistics.hpp\": stats is not a room of the plan\n"
              "src/archive/qso_record.cpp:5: #include \"qso_record.hpp\" names no room\n"
              "src/console/window.cpp:3: #include \"platform/cp437.hpp\": console may include only "
              "platform/conio.hpp from platform\n"
              "src/console/window.cpp:5: #include <archive/token_reader.hpp>: console may not include archive\n");
    EXPECT_EQ(e.inclusioni, 9);
}

// An arrow that points up in the table (a circle, once both ends name
// each other), a room named twice, a room without its folder.
TEST(PianoDellaCasa, LaTabellaNonHaFrecceVersoLAlto) {
    prova::cartella_temporanea t;
    const fs::path src = t.percorso() / "src";
    scrivi(src / "rooms.txt", "platform  console\n"
                              "console   platform\n"
                              "console\n"
                              "archive   platform/cp437.hpp  search/call_history.hpp\n");
    scrivi(src / "platform/conio.hpp", "#pragma once\n");
    scrivi(src / "console/window.cpp", "#include \"platform/conio.hpp\"\n");
    const esito e = controlla(src);
    EXPECT_EQ(elenco(e.errori),
              "src/rooms.txt:1: platform names console, which is not a room above it\n"
              "src/rooms.txt:3: console is in the table twice\n"
              "src/rooms.txt:4: archive names search/call_history.hpp, which is not a room above it\n"
              "src/rooms.txt:4: archive has no folder\n");
}

} // namespace

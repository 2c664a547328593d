#include "settings/station_clock.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// The rules POSIX gives TZ, which need no zone file, and what only looks
// like one: the C library would take each of those for UTC.
TEST(FusoOrario, RegolePosix) {
    for (const char* buona : {"CET-1CEST,M3.5.0,M10.5.0/3", "UTC0", "EST5EDT", "CET-1CEST", "<+03>-3",
                              "<-0330>3:30", "NZST-12NZDT,M9.5.0,M4.1.0/3", "EST5EDT,J60/2,300/-1:30",
                              "AAA+24BBB,M12.5.6/167,M1.1.0", "IST-5:30"}) {
        EXPECT_TRUE(settings::regola_posix(buona)) << buona;
    }
    for (const char* cattiva : {"Foo/Bar", "Europe/Rome", "XYZ", "AB1", "UTC", "CET-1CEST,M3.5.0", "CET-25",
                                "CET-1:60", "CET-1CEST,M13.5.0,M10.5.0", "CET-1CEST,M3.6.0,M10.5.0",
                                "CET-1CEST,M3.5.7,M10.5.0", "CET-1CEST,J0,J365", "CET-1CEST,0,366",
                                "CET-1CEST,M3.5.0/168,M10.5.0", "<+3>-3", "<+03-3", "CET-1 ", "CET-1CEST,M3.5.0,M10.5.0,"}) {
        EXPECT_FALSE(settings::regola_posix(cattiva)) << cattiva;
    }
}

// A zone is known by its zone file (under TZDIR, or a whole path), a file
// that is one, or by a rule of POSIX's; else the reason names it.
TEST(FusoOrario, UnFusoSconosciutoENominato) {
    prova::cartella_temporanea dir;
    const std::filesystem::path fusi = dir.percorso() / "fusi";
    std::filesystem::create_directories(fusi / "Mia");
    prova::scrivi_file(fusi / "Mia" / "Zona", std::string("TZif2") + std::string(60, '\0'));
    prova::scrivi_file(fusi / "Finta", "Europe/Rome\n");
    std::filesystem::create_directories(fusi / "Cartella");
    const char* prima = std::getenv("TZDIR");
    const std::optional<std::string> di_prima = prima ? std::optional<std::string>(prima) : std::nullopt;
    ::setenv("TZDIR", fusi.c_str(), 1);
    const std::string intero = (fusi / "Mia" / "Zona").string(), finto = ":" + (fusi / "Finta").string();
    for (const char* nota : {"Mia/Zona", ":Mia/Zona", intero.c_str(), "", ":", "CET-1CEST,M3.5.0,M10.5.0/3",
                             ":CET-1"}) {
        EXPECT_EQ(settings::fuso_sconosciuto(nota), "") << nota;
    }
    // Europe/Rome is not in this TZDIR: the C library would not find it.
    for (const char* ignota : {"Foo/Bar", "Europe/Rome", "Finta", "Cartella", "Mia", finto.c_str()}) {
        const std::string perche = settings::fuso_sconosciuto(ignota);
        EXPECT_NE(perche.find(std::string("TZ=") + ignota + ": il fuso orario non è noto al sistema"), std::string::npos)
            << ignota << ": " << perche;
    }
    EXPECT_NE(settings::fuso_sconosciuto("Foo/Bar").find("non c'è in " + fusi.string()), std::string::npos);
    if (di_prima) ::setenv("TZDIR", di_prima->c_str(), 1);
    else ::unsetenv("TZDIR");
}

// The local time of a UTC one with whether it is given twice, in one step,
// is what the two steps give (to local time, and back): every quarter of
// an hour of two years, in a zone whose clocks go back at 01:30 local
// time, half an hour past midnight UTC, so that the last half hour of a
// UTC day with one offset all day reads as a local time given twice.
TEST(FusoOrario, DallUtcInUnPassoComeInDue) {
    const char* prima = std::getenv("TZ");
    const std::optional<std::string> di_prima = prima ? std::optional<std::string>(prima) : std::nullopt;
    ::setenv("TZ", "AAA0BBB-1,M3.5.0/1,M10.5.0/1:30", 1);
    ::tzset();
    using namespace std::chrono;
    long ripetute = 0;
    for (sys_seconds t = sys_days{2026y / 1 / 1}; t < sys_days{2028y / 1 / 1}; t += minutes{15}) {
        const year_month_day g{floor<days>(t)};
        const hh_mm_ss<seconds> h{t - floor<days>(t)};
        const settings::momento utc{static_cast<int>(g.year()), static_cast<int>(static_cast<unsigned>(g.month())),
                                    static_cast<int>(static_cast<unsigned>(g.day())), static_cast<int>(h.hours().count()),
                                    static_cast<int>(h.minutes().count()), 0};
        const settings::momento locale = settings::da_utc_a_locale(utc);
        settings::momento u1, u2;
        settings::da_locale_a_utc(locale, u1, &u2);
        bool ripetuta = true, seconda = true;
        EXPECT_EQ(settings::da_utc_a_locale(utc, ripetuta, seconda), locale);
        EXPECT_EQ(ripetuta, !(u1 == u2)) << utc.anno << "-" << utc.mese << "-" << utc.giorno << " " << utc.ore << ":" << utc.minuti;
        EXPECT_EQ(seconda, !(u1 == u2) && u2 == utc);
        ripetute += ripetuta;
    }
    // Two nights of an hour given twice, four quarters each time.
    EXPECT_EQ(ripetute, 16);
    if (di_prima) ::setenv("TZ", di_prima->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

} // namespace

/*
 * Checks the printer port against the things that may stand under nome_porta: a regular file, a
 * directory, a dead link, a FIFO or a device. apri_porta answers ready or faulty, and text written
 * after a fault is dropped. The port is shared state that stays open until chiudi_porta, and a
 * first write opens it if nobody has. Two further tests cover the status byte, which stato_bios
 * builds from the port's register and classifica_stato reduces to 0, 1 or 2.
 */
#include "platform/printer_port.hpp"
#include "print/printer_dialogue.hpp"

#include "printout.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace platform;

class Porta : public ::testing::Test {
protected:
    prova::cartella_temporanea dir;
    void TearDown() override { chiudi_porta(); }
};

TEST(StatoStampante, ClassificazioneDelDialogo) {
    struct caso {
        std::uint8_t stato;
        int esito;
    };
    // For the bytes given in hex, 2 needs both 0x20 and 0x08, and is tested before 1, which needs
    // all of 0x80, 0x40 and 0x08; the rest give 0. So 0xE8 is 2 although it contains 0xC8, while
    // 0x48 and 0x88 each lack one bit and give 0.
    for (const caso& k : {caso{0x90, 0}, caso{0x28, 2}, caso{0xC8, 1}, caso{0xE8, 2},
                          caso{0x08, 0}, caso{0x20, 0}, caso{0x01, 0}, caso{0x48, 0},
                          caso{0x88, 0}, caso{0xD8, 1}, caso{0xFF, 2}, caso{0x00, 0},
                          caso{porta_pronta, 0}, caso{porta_guasta, 1}})
        EXPECT_EQ(print::classifica_stato(k.stato), k.esito) << std::hex << int(k.stato);
}

TEST(StatoStampante, RegistroDellaPortaParallela) {
    struct caso {
        int registro;
        std::uint8_t bios;
        int esito;
    };
    // Error and acknowledge are active low; the low three bits are no lines.
    for (const caso& k : {caso{0xD8, 0x90, 0}, // ready: not busy, no ack, selected, no error
                          caso{0xDF, 0x90, 0},
                          caso{0xF0, 0xB8, 2}, // paper out with the error line down
                          caso{0x80, 0xC8, 1}, // error and acknowledge down, not busy
                          caso{0x58, 0x10, 0}, // busy
                          caso{0x00, 0x48, 0}, caso{0xFF, 0xB0, 0}})
    {
        // Each expected byte is the register with its low three bits cleared and 0x48 flipped:
        // 0xF0 becomes 0xB8, and 0xDF becomes 0xD8, then 0x90.
        EXPECT_EQ(stato_bios(k.registro), k.bios) << std::hex << k.registro;
        EXPECT_EQ(print::classifica_stato(stato_bios(k.registro)), k.esito) << std::hex << k.registro;
    }
}

TEST_F(Porta, FileRegolareCreatoEPoiAccodatoByteAByte) {
    std::string tutti;
    // All 256 values, zero included, must arrive unchanged: the port translates nothing and
    // doesn't stop at a null byte.
    for (int b = 0; b < 256; ++b) tutti += static_cast<char>(b);
    EXPECT_EQ(apri_porta(), porta_pronta);
    scrivi_porta("uno\n\r");
    scrivi_porta(tutti);
    EXPECT_EQ(prova::stampato(), "uno\n\r" + tutti);
    // Opening again must append, so the text of the first printout is still expected in front
    // below.
    EXPECT_EQ(apri_porta(), porta_pronta);
    scrivi_porta(std::string(20000, 'x')); // more than one block
    scrivi_porta("\r\n");
    EXPECT_EQ(prova::stampato(), "uno\n\r" + tutti + std::string(20000, 'x') + "\r\n");
}

TEST_F(Porta, SenzaDialogoSiApreAlPrimoByte) {
    scrivi_porta("a");
    EXPECT_EQ(prova::stampato(), "a");
}

TEST_F(Porta, CartellaOCollegamentoMortoSonoUnGuasto) {
    fs::create_directory(nome_porta);
    EXPECT_EQ(apri_porta(), porta_guasta);
    scrivi_porta("perso");
    chiudi_porta();
    EXPECT_TRUE(fs::is_empty(nome_porta));

    // create_symlink throws when the name is taken, so the directory has to go first.
    fs::remove(nome_porta);
    fs::create_symlink("assente/lp0", nome_porta);
    EXPECT_EQ(apri_porta(), porta_guasta) << "a printer that is gone";
    scrivi_porta("perso");
    chiudi_porta();
    EXPECT_FALSE(prova::esiste("assente")) << "nothing created where the device was";
}

TEST_F(Porta, FifoSenzaLettoreEUnGuastoEdEsceSubito) {
    ASSERT_EQ(::mkfifo(nome_porta, 0600), 0);
    // A blocking open for writing would wait here for a reader that never comes, and the test
    // would hang.
    EXPECT_EQ(apri_porta(), porta_guasta);
    scrivi_porta("perso");
    chiudi_porta();
}

TEST_F(Porta, FifoConLettoreRiceveLaStampaEPoiLaFine) {
    ASSERT_EQ(::mkfifo(nome_porta, 0600), 0);
    // O_NONBLOCK lets the reading end open before there is a writer. A plain open would wait for
    // one, and the writer is this same thread.
    const int lettore = ::open(nome_porta, O_RDONLY | O_NONBLOCK);
    ASSERT_GE(lettore, 0);
    EXPECT_EQ(apri_porta(), porta_pronta);
    scrivi_porta("riga\n\r");
    // Has to come before the reads. The reader is switched back to blocking, and read returns 0
    // only when no writer is left, so an open port would hang the loop.
    chiudi_porta();
    ::fcntl(lettore, F_SETFL, 0);
    std::string letto;
    char buf[256];
    ssize_t n;
    while ((n = ::read(lettore, buf, sizeof buf)) > 0) letto.append(buf, static_cast<std::size_t>(n));
    EXPECT_EQ(n, 0) << "the filter sees the end of the printout";
    EXPECT_EQ(letto, "riga\n\r");
    ::close(lettore);
}

TEST_F(Porta, FifoIlCuiLettoreSeNeVaNonUccideIlProgramma) {
    ASSERT_EQ(::mkfifo(nome_porta, 0600), 0);
    const int lettore = ::open(nome_porta, O_RDONLY | O_NONBLOCK);
    ASSERT_GE(lettore, 0);
    EXPECT_EQ(apri_porta(), porta_pronta);
    ::close(lettore);
    // Writing to a FIFO with no reader raises SIGPIPE, which by default ends the process. The port
    // has to survive that and lose the text.
    scrivi_porta(std::string(100000, 'x'));
    chiudi_porta();
    EXPECT_EQ(apri_porta(), porta_guasta) << "and the next printout finds no reader";
}

TEST_F(Porta, DispositivoACaratteriSenzaStatoEPronto) {
    fs::create_symlink("/dev/null", nome_porta);
    EXPECT_EQ(apri_porta(), porta_pronta);
    scrivi_porta("alla stampante\n\r");
    chiudi_porta();
    // The link must still be there after printing, not replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(nome_porta));
    EXPECT_TRUE(fs::is_character_file(nome_porta));
}

TEST_F(Porta, UnDiscoNonEUnaStampante) {
    std::string disco;
    std::error_code ec;
    // With ec, a /dev that can't be opened gives an empty loop instead of an exception, and the
    // test is skipped.
    for (const auto& e : fs::directory_iterator("/dev", ec))
        if (e.is_block_file(ec)) {
            disco = e.path();
            break;
        }
    if (disco.empty()) GTEST_SKIP() << "no block device here";
    fs::create_symlink(disco, nome_porta);
    // Keep scrivi_porta out of this test: the link leads to a real disk, which a write would
    // damage if the open were ever accepted.
    EXPECT_EQ(apri_porta(), porta_guasta);
    chiudi_porta(); // nothing was written
}

} // namespace

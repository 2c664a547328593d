// The helpers every room uses: a descriptor closed once by its one owner,
// a call retried only on EINTR, a whole file read within its bound, a
// path's folder and name.
#include "base/file_descriptor.hpp"
#include "base/interrupted_call.hpp"
#include "base/parent_folder.hpp"
#include "base/whole_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

bool aperto(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(Base, IlDescrittoreEChiusoDalSuoSoloProprietario) {
    int fd = -1;
    {
        base::descrittore a(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        fd = a.fd();
        ASSERT_TRUE(aperto(fd));
        base::descrittore b(std::move(a));
        EXPECT_FALSE(a.aperto());
        EXPECT_EQ(b.fd(), fd);
        base::descrittore c;
        c = std::move(b);
        EXPECT_TRUE(aperto(fd));
        EXPECT_EQ(c.fd(), fd);
    }
    EXPECT_FALSE(aperto(fd));
    base::descrittore d(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int libero = d.rilascia();
    EXPECT_FALSE(d.aperto());
    EXPECT_EQ(d.chiudi(), 0);
    EXPECT_TRUE(aperto(libero));
    EXPECT_EQ(base::chiudi(libero), 0);
    EXPECT_EQ(base::chiudi(libero), EBADF);
    // A failed open (minus an errno, as some openers return it) is never closed.
    base::descrittore e(-ENOENT);
    EXPECT_FALSE(e.aperto());
    EXPECT_EQ(e.chiudi(), 0);
}

TEST(Base, RitentaSoloSuEINTR) {
    int volte = 0;
    EXPECT_EQ(base::ritenta([&] {
                  errno = ++volte < 3 ? EINTR : 0;
                  return volte < 3 ? -1 : 7;
              }),
              7);
    EXPECT_EQ(volte, 3);
    volte = 0;
    EXPECT_EQ(base::ritenta([&] {
                  ++volte;
                  errno = EAGAIN;
                  return -1L;
              }),
              -1L);
    EXPECT_EQ(volte, 1);
    EXPECT_EQ(errno, EAGAIN);
}

TEST(Base, UnFileInteroEntroIlLimite) {
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const std::string dieci = "0123456789";
    ASSERT_EQ(::write(tubo[1], dieci.data(), dieci.size()), 10);
    ::close(tubo[1]);
    const base::descrittore in(tubo[0]);
    std::string testo = "vecchio";
    EXPECT_EQ(base::leggi_intero(in.fd(), 10, testo), 0);
    EXPECT_EQ(testo, dieci);
    // One byte more than the bound: refused, nothing kept.
    const struct {
        std::size_t massimo;
        int atteso;
        std::string testo;
    } casi[] = {{9, EFBIG, ""}, {10, 0, dieci}, {40000, 0, dieci}};
    for (const auto& c : casi) {
        ASSERT_EQ(::pipe(tubo), 0);
        ASSERT_EQ(::write(tubo[1], dieci.data(), dieci.size()), 10);
        ::close(tubo[1]);
        const base::descrittore t(tubo[0]);
        EXPECT_EQ(base::leggi_intero(t.fd(), c.massimo, testo), c.atteso) << c.massimo;
        EXPECT_EQ(testo, c.testo) << c.massimo;
    }
    const base::descrittore cartella(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ(base::leggi_intero(cartella.fd(), 10, testo), EISDIR);
    EXPECT_EQ(testo, "");
}

TEST(Base, LaCartellaEIlNomeDiUnPercorso) {
    const struct {
        const char *percorso, *cartella, *nome;
    } casi[] = {
        {"a/b/c", "a/b", "c"}, {"c", ".", "c"}, {"/c", "/", "c"}, {"a/", "a", ""}, {"./x.csv", ".", "x.csv"}, {"", ".", ""},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(base::cartella_di(c.percorso), c.cartella) << c.percorso;
        EXPECT_EQ(base::nome_in_cartella(c.percorso), c.nome) << c.percorso;
    }
}

} // namespace

// The frequency and mode from the radio on the QSO form and in the QSO
// editor, through a real rigctld (Hamlib's dummy radio, set with rigctl)
// and through daemons that never answer: ENTER on the empty frequency
// takes them, checked as typed; anything typed is taken as typed; a
// radio that does not answer leaves the field for typing.
#include "archive/qso_record.hpp"
#include "platform/conio.hpp"
#include "platform/cp437.hpp"
#include "qso/field_entry.hpp"
#include "qso/new_qso.hpp"
#include "qso/qso_editor.hpp"
#include "radio/radio_row.hpp"
#include "radio/station_radio.hpp"
#include "settings/settings_file.hpp"

#include "support/rigctld_server.hpp"
#include "support/screen_test.hpp"
#include "station_clock.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using prova::testo;

// `radio = rigctld 127.0.0.1:PORT` for one test (on top of the station's
// clock of the settings, when one is set); the run's radio forgotten at
// the end.
class radio_nelle_impostazioni {
public:
    explicit radio_nelle_impostazioni(int porta) {
        settings::impostazioni i = settings::correnti();
        i.radio = settings::rigctld{"127.0.0.1", porta};
        settings::imposta(i);
    }
    ~radio_nelle_impostazioni() {
        settings::impostazioni i = settings::correnti();
        i.radio.reset();
        settings::imposta(i);
        radio::dimentica();
    }
    radio_nelle_impostazioni(const radio_nelle_impostazioni&) = delete;
    radio_nelle_impostazioni& operator=(const radio_nelle_impostazioni&) = delete;
};

// A radio of the test's own for the fields, that counts how often it is
// asked and never answers.
int domande = 0;
bool radio_contata(radio::lettura& l) {
    ++domande;
    l = {};
    return false;
}

// Notes row 13 (the frequency) and row 22 (the messages) at every pause.
class console_con_righe : public prova::console_scriptata {
public:
    std::vector<std::string> frequenze, messaggi;
    void attendi_ms(unsigned ms) override {
        frequenze.push_back(prova::testo(10, 13, 6));
        messaggi.push_back(prova::riga(22));
        prova::console_scriptata::attendi_ms(ms);
    }
};

void campo_pronto() {
    platform::textcolor(platform::colore::nero);
    platform::textbackground(platform::colore::grigio_chiaro);
    platform::_setcursortype(1);
    qso::maschere_vuote();
}

// The frequency and mode fields on the keys; false when they ran out.
bool frequenza_e_modo(prova::console_scriptata& c, const std::string& tasti, std::string& f, std::string& m) {
    campo_pronto();
    c.premi(tasti);
    try {
        qso::inserimento_frequenza_e_modo(f, m);
        return true;
    } catch (const prova::tasti_finiti&) {
        return false;
    }
}

// Without the radio in the settings, ENTER on the empty frequency is what
// it always was (a key the field ignores), nothing asks a radio and the
// row stays black.
TEST(CampiDallaRadio, SenzaLaRadioNelleImpostazioniNulla) {
    domande = 0;
    qso::usa_radio(radio_contata);
    prova::console_scriptata c;
    const radio::riga_della_radio riga(qso::riga_radio);
    EXPECT_EQ(platform::turni_in_attesa(), 0u);
    std::string f, m;
    ASSERT_TRUE(frequenza_e_modo(c, "ENTER ENTER 27155 ENTER 0", f, m));
    EXPECT_EQ(f, "27155");
    EXPECT_EQ(m, "USB");
    EXPECT_EQ(domande, 0);
    EXPECT_EQ(prova::riga(qso::riga_radio), std::string(80, ' '));
    qso::usa_radio(nullptr);
}

TEST(CampiDallaRadio, InvioSulCampoVuotoPrendeFrequenzaEModo) {
    RICHIEDE_HAMLIB();
    prova::rigctld_di_prova r;
    ASSERT_TRUE(r.pronto()) << r.perche();
    const radio_nelle_impostazioni radio(r.porta());
    const struct caso {
        const char* hz;
        const char* modo_radio;
        const char* tasti;
        const char* frequenza;
        const char* modo;
        const char* cifra; // on the mode field
    } casi[] = {
        {"27555000", "USB", "ENTER", "27555", "USB", "0"},
        {"26965000", "LSB", "ENTER", "26965", "LSB", "1"},
        {"27205400", "AM", "ENTER", "27205", "AM_", "2"},
        {"27124600", "FM", "ENTER", "27125", "FM_", "3"},
        {"27000000", "CWR", "ENTER", "27000", "CW_", "4"},
        {"27455000", "PKTUSB", "ENTER", "27455", "DIG", "5"},
        {"27455000", "RTTY", "ENTER", "27455", "DIG", "5"},
        // A mode with no digit: the operator types it.
        {"27555000", "IQ", "ENTER 3", "27555", "FM_", "3"},
        // Typed is typed: the radio is not asked.
        {"27555000", "USB", "27155 ENTER 4", "27155", "CW_", "4"},
        // Typing begun and erased, then ENTER on the empty field.
        {"27555000", "USB", "2 BS ENTER", "27555", "USB", "0"},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(std::string(k.modo_radio) + " " + k.tasti);
        ASSERT_TRUE(r.imposta(k.hz, k.modo_radio));
        prova::console_scriptata c;
        std::string f, m;
        ASSERT_TRUE(frequenza_e_modo(c, k.tasti, f, m)) << prova::schermata();
        EXPECT_FALSE(c.tasti_rimasti());
        EXPECT_EQ(f, k.frequenza);
        EXPECT_EQ(m, k.modo);
        EXPECT_EQ(testo(10, 13, 5), k.frequenza);
        EXPECT_EQ(testo(10, 14, 1), k.cifra);
        EXPECT_EQ(c.beep(), 0);
    }
}

// The form's own rule: a radio tuned outside the band gets the form's
// message, and the field is typed (or asked) again; the mode is then
// typed too.
TEST(CampiDallaRadio, FuoriBandaIlMessaggioDelModulo) {
    RICHIEDE_HAMLIB();
    prova::rigctld_di_prova r;
    ASSERT_TRUE(r.pronto()) << r.perche();
    const radio_nelle_impostazioni radio(r.porta());
    const std::string errore(platform::cp437("Errore nella frequenza; è accettata solo la banda degli 11 metri.").vista());
    const struct {
        const char* hz;
        const char* nel_campo; // while the message shows
    } casi[] = {{"14074000", "14074 "}, {"24999499", "24999 "}, {"29000500", "29001 "}, {"145000000", "      "}};
    for (const auto& k : casi) {
        SCOPED_TRACE(k.hz);
        ASSERT_TRUE(r.imposta(k.hz, "USB"));
        console_con_righe c;
        std::string f, m;
        ASSERT_TRUE(frequenza_e_modo(c, "ENTER 27155 ENTER 1", f, m));
        EXPECT_EQ(f, "27155");
        EXPECT_EQ(m, "LSB");
        EXPECT_EQ(c.beep(), 1);
        ASSERT_EQ(c.messaggi.size(), 1u);
        EXPECT_NE(c.messaggi[0].find(errore), std::string::npos) << c.messaggi[0];
        // What the radio said stands in the field while it is refused,
        // when it fits there; never past the field's end.
        EXPECT_EQ(c.frequenze[0], k.nel_campo);
    }
}

// A daemon that never answers, one that closes at once, one that sends
// megabytes: ENTER waits at most the time of an answer, then the field is
// empty for typing, with no bell and no pause of the form, and nothing
// else changes; the row says why.
TEST(CampiDallaRadio, UnaRadioCheNonRispondeLasciaIlCampo) {
    using prova::demone_finto;
    const struct {
        demone_finto::modo modo;
        std::string risposta;
        const char* riga;
    } casi[] = {
        {demone_finto::modo::muto, "", "Radio: non risponde (nessuna risposta entro 250 ms)"},
        {demone_finto::modo::chiude_subito, "", "Radio: non risponde (connessione chiusa senza risposta)"},
        {demone_finto::modo::risponde, std::string(4 * 1024 * 1024, '7'),
         "Radio: non risponde (risposta incomprensibile, non di rigctld)"},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.riga);
        demone_finto d(k.modo, k.risposta);
        const radio_nelle_impostazioni radio(d.porta());
        prova::console_scriptata c;
        const radio::riga_della_radio riga(qso::riga_radio);
        std::string f, m;
        ASSERT_TRUE(frequenza_e_modo(c, "ENTER ENTER 27155 ENTER 2", f, m));
        EXPECT_EQ(f, "27155");
        EXPECT_EQ(m, "AM_");
        EXPECT_EQ(c.beep(), 0);
        EXPECT_TRUE(c.pause().empty());
        EXPECT_EQ(testo(4, qso::riga_radio, 76).substr(0, std::strlen(k.riga)), k.riga);
        EXPECT_EQ(prova::cella(4, qso::riga_radio).testo, platform::numero_colore(radio::colore_muta));
        EXPECT_EQ(prova::cella(4, qso::riga_radio).sfondo, 0);
        // The row's writing left the field's colours where they were.
        EXPECT_EQ(platform::stato().testo, 0);
        EXPECT_EQ(platform::stato().sfondo, 7);
    }
}

// Notes row 9 at every bell: the one before the choice of E, N, R, A.
class console_con_la_riga_della_radio : public prova::console_scriptata {
public:
    std::vector<std::string> righe;
    std::vector<int> colori;
    void suona() override {
        righe.push_back(prova::riga(qso::riga_radio));
        colori.push_back(prova::cella(4, qso::riga_radio).testo);
        prova::console_scriptata::suona();
    }
};

// With the clock and the radio both set, a QSO's first three fields are
// three ENTERs; the row above the fields shows what ENTER took.
TEST(NuovoQsoDallaRadio, TreInvioPerDataOraEFrequenza) {
    RICHIEDE_HAMLIB();
    prova::rigctld_di_prova r;
    ASSERT_TRUE(r.pronto()) << r.perche();
    ASSERT_TRUE(r.imposta("27555000", "USB"));
    prova::cartella_temporanea dir;
    console_con_la_riga_della_radio c;
    archive::elenco_paesi elenco;
    const archive::punt pl = archive::aggiungi_paese(elenco, "Italia", 0);
    const prova::orologio_della_stazione stazione(settings::orologio::utc, "UTC");
    const prova::orologio_di_prova orologio(c, 1'767'225'600); // 1 January 2026, 00:00 UTC
    const radio_nelle_impostazioni radio(r.porta());
    c.premi("ENTER ENTER ENTER AB12 ENTER ENTER ENTER 1 e");
    qso::nuovo_qso(pl, 1);
    EXPECT_FALSE(c.tasti_rimasti());
    EXPECT_EQ(prova::leggi_file("1.cnt"),
              prova::file_archivio({archive::costruisci_record("01/01/2026", "00:00", "27555", "USB", "AB12", "", "",
                                                               "Ok")}));
    // The bells: the form's at F4, then the choice's.
    ASSERT_EQ(c.righe.size(), 2u);
    const std::string atteso =
        "Radio: 27555 kHz  modo 0 (USB)  [rigctld 127.0.0.1:" + std::to_string(r.porta()) + "]";
    EXPECT_EQ(c.righe[1].substr(3, atteso.size()), atteso) << c.righe[1];
    EXPECT_EQ(c.righe[1].find_first_not_of(' ', 3 + atteso.size()), std::string::npos);
    EXPECT_EQ(c.colori[1], platform::numero_colore(radio::colore_letta));
    // The form closed, the row's turn goes with it.
    EXPECT_EQ(platform::turni_in_attesa(), 0u);
}

// In the editor, ENTER on the emptied frequency takes the radio's
// frequency and mode, one reading, into the record and the file.
TEST(ModificaDallaRadio, LaFrequenzaEIlModoInUnaVolta) {
    RICHIEDE_HAMLIB();
    prova::rigctld_di_prova r;
    ASSERT_TRUE(r.pronto()) << r.perche();
    ASSERT_TRUE(r.imposta("26965000", "PKTUSB"));
    prova::cartella_temporanea dir;
    prova::console_scriptata c;
    archive::elenco_paesi elenco;
    const archive::punt pl = archive::aggiungi_paese(elenco, "Italia", 1);
    const std::string prima = archive::costruisci_record("05/03/1998", "14:07", "27155", "USB", "AB12", "", "", "Sn");
    prova::scrivi_file("1.cnt", prova::file_archivio({prima}));
    const radio_nelle_impostazioni radio(r.porta());
    c.premi("DOWN DOWN ENTER ENTER ESC");
    qso::modifica_qso(pl, 1, 1);
    EXPECT_FALSE(c.tasti_rimasti());
    EXPECT_EQ(prova::leggi_file("1.cnt"),
              prova::file_archivio({archive::costruisci_record("05/03/1998", "14:07", "26965", "DIG", "AB12", "", "",
                                                               "Sn")}));
    EXPECT_EQ(platform::turni_in_attesa(), 0u);
}

} // namespace

// The ten help pages. Each body line fits in 76 columns (4 to 79); the
// arrows are the code page 437 characters 24 and 25, the markers of the
// QSO pages 16 and 17.
#include "help/help.hpp"
#include "help/help_layout.hpp"
#include "platform/cp437.hpp"

namespace help {

using platform::colore;
using platform::cp437;

void pagina_0() {
    apri_pagina("CHE COSA E' IL QUIVO");
    corpo(9, cp437("Il QUIVO è il quaderno di stazione per chi opera in CB sugli 11 metri:"));
    corpo(10, "registra i collegamenti (QSO) country per country e segue le cartoline QSL.");
    corpo(11, cp437("All'avvio legge l'archivio e ricava lo stato di ogni country: Confermato"));
    corpo(12, "(QSL ricevuta), Lavorato ma non confermato, oppure Non confermato (nessun");
    corpo(13, "QSO). Poi mostra la lista dei countries, dodici per pagina: \x18 e \x19 spostano");
    corpo(14, "la selezione di una riga, PG\x18 e PG\x19 cambiano pagina, HOME torna al primo");
    corpo(15, "country e INS porta al country di cui scrivi il numero (il prefisso).");
    corpo(16, "I QSO di ogni country stanno nel file che ha per nome il suo numero e per");
    corpo(17, "estensione CNT (12.cnt), accanto a country.lst; ogni modifica passa da un");
    corpo(18, cp437("file temporaneo, così un'interruzione non lascia mai un file a metà. Il"));
    corpo(19, cp437("terminale deve misurare almeno 80 x 24 caratteri; se è più piccolo, il QUIVO"));
    corpo(20, "chiede di ingrandirlo e poi riprende da dove era. Con un cluster in");
    corpo(21, "quivo.conf, F6 mostra gli spot del DX cluster; INVIO su uno apre il suo QSO.");
    piede(false);
}

void pagina_1() {
    apri_pagina("COME INSERIRE UN NUOVO QSO");
    corpo(9, "Porta la selezione sul country collegato e premi F4: compare la scheda del");
    corpo(10, cp437("nuovo QSO. Scrivi nell'ordine data, ora, frequenza, modo, nominativo (call),"));
    corpo(11, cp437("nome dell'operatore, località (QTH) e stato della QSL. La data è tre numeri"));
    corpo(12, "(giorno, mese, anno) e l'ora due, ognuno chiuso da INVIO come gli altri");
    corpo(13, "campi; il modo e la QSL invece sono un tasto solo, una cifra della legenda.");
    corpo(14, "Data, ora e frequenza sono controllate: un valore errato suona, mostra il");
    corpo(15, "motivo e va riscritto. Le lettere accentate sono salvate nel code page 437.");
    corpo(16, "Alla fine scegli con una lettera minuscola:");
    corpo(17, "  e = confermi il QSO e ritorni alla lista dei countries;");
    corpo(18, "  n = confermi il QSO e ne inserisci un altro per lo stesso country;");
    corpo(19, "  r = scrivi di nuovo da capo i dati di questo QSO;");
    corpo(20, "  a = annulli il QSO e ritorni alla lista senza salvare nulla.");
    piede(false);
}

void pagina_2() {
    apri_pagina("COME CONSULTARE I QSO GIA' PRESENTI");
    corpo(9, "Porta la selezione su un country e premi INVIO: compaiono i suoi QSO,");
    corpo(10, "dieci per pagina, con il totale dei QSO e delle QSL ricevute e attese.");
    corpo(11, "PG\x18 e PG\x19 passano alla pagina precedente o alla successiva, SPAZIO");
    corpo(12, "ritorna alla lista dei countries. Se il country non ha ancora QSO, un");
    corpo(13, "messaggio lo dice e SPAZIO riporta alla lista.");
    corpo(14, {{"Nella colonna QSL, "},
               {"Sn", colore::marrone},
               {cp437(" vuol dire che la QSL del corrispondente è attesa,")}});
    corpo(15, cp437("Ok che è già arrivata, -- che non è stata chiesta."));
    corpo(16, cp437("  e = scegli un QSO da modificare (è l'argomento 3 di questo help);"));
    corpo(17, "  s = stampi tutti i QSO del country con i loro totali.");
    corpo(18, cp437("La stampante è il file lpt1.prn nella cartella dell'archivio: ogni stampa"));
    corpo(19, "si aggiunge in fondo al file, come la cattura di una porta parallela.");
    corpo(20, cp437("Se lpt1.prn è un collegamento a un dispositivo a caratteri o a una FIFO,"));
    corpo(21, cp437("i byte arrivano lì così come sono, senza alcuna conversione."));
    piede(false);
}

void pagina_3() {
    apri_pagina("COME CAMBIARE I DATI DI UN COLLEGAMENTO");
    corpo(9, {{"Nella pagina dei QSO ("},
              {cp437("Come consultare i QSO già presenti"), colore::giallo},
              {") premi e:"}});
    corpo(10, {{"accanto al primo QSO compaiono i segni "},
               {"\x10", colore::nero},
               {" e "},
               {"\x11", colore::nero},
               {"; con \x18 e \x19 li sposti"}});
    corpo(11, "sul QSO voluto, INVIO lo sceglie, ESC ritorna alla lista dei countries.");
    corpo(12, "Il QSO scelto compare nella scheda con tutti i suoi campi: con \x18 e \x19");
    corpo(13, "scegli il campo da cambiare e con INVIO lo scrivi di nuovo; il valore");
    corpo(14, cp437("è controllato come per un QSO nuovo e salvato subito nel file del country."));
    corpo(15, "BACKSPACE (il tasto che la riga dei comandi chiama DEL) cancella il QSO");
    corpo(16, "dopo la domanda Confermi (S/N) ?, a cui si risponde con s oppure n.");
    corpo(17, "F1 stampa la cartolina QSL di quel QSO sulla stampante (il file lpt1.prn).");
    corpo(18, "ESC chiude la scheda e riporta alla lista dei countries.");
    corpo(19, cp437("Non serve salvare: ogni modifica è già scritta nell'archivio, attraverso"));
    corpo(20, "un file temporaneo, e lo stato del country si aggiorna da solo quando");
    corpo(21, "cambi la QSL o cancelli un QSO.");
    piede(false);
}

void pagina_4() {
    apri_pagina("STATISTICHE DI COUNTRIES OPPURE QSO");
    corpo(9, "Premi F2 e poi c per la statistica dei countries o q per quella dei QSO");
    corpo(10, "(soltanto le lettere minuscole sono accettate).");
    corpo(11, "La statistica dei countries conta i paesi della lista, quelli confermati");
    corpo(12, cp437("(QSL ricevuta) e quelli lavorati: un country confermato è anche lavorato."));
    corpo(13, "La statistica dei QSO legge tutti i file dell'archivio e conta i QSO");
    corpo(14, cp437("registrati, le QSL spedite (attese, Sn, più ricevute, Ok), le QSL ricevute"));
    corpo(15, cp437("e la percentuale delle QSL spedite che sono già tornate."));
    corpo(16, "I risultati compaiono in basso, nella finestra dei comandi; nulla cambia.");
    corpo(17, "Premi SPAZIO per ritornare alla lista dei countries.");
    piede(false);
}

void pagina_5() {
    apri_pagina("COME RICERCARE UN DATO PRESENTE IN ARCHIVIO");
    corpo(8, "Premi F5 e scegli con una lettera minuscola il tipo di ricerca:");
    corpo(9, "  n = per nome dell'operatore          c = per nominativo (call)");
    corpo(10, "  q = i QSO con la QSL non ricevuta     r = i nominativi di un club");
    corpo(11, "Per n e c scrivi il nome o il call intero, come nell'archivio (maiuscole e");
    corpo(12, "minuscole contano), e premi INVIO; il QUIVO legge tutto l'archivio e mostra");
    corpo(13, "i QSO trovati dieci alla volta: SPAZIO passa alla pagina successiva, ESC");
    corpo(14, cp437("interrompe. Per r scrivi la sigla del club: un call è trovato solo se è"));
    corpo(15, "stato scritto con il prefisso separato dalla sigla da un trattino:");
    corpo(16, "  giusti:     1-AT-104     161-AT104     26-ALFA-12    (club AT, AT, ALFA)");
    corpo(17, "  sbagliati:  1AT104       161 AT 104    26/ALFA/12    (manca il trattino)");
    corpo(18, cp437("Il club è il gruppo di lettere subito dopo il primo trattino: cercando AT"));
    corpo(19, "non si trova 1-ATX-10. Se nulla corrisponde, un messaggio lo dice.");
    corpo(20, "In fondo all'elenco, s stampa tutti i QSO trovati e SPAZIO ritorna alla");
    corpo(21, "lista dei countries.");
    piede(false);
}

void pagina_6() {
    apri_pagina("COME MODIFICARE, AGGIUNGERE O STAMPARE UN COUNTRY NELLA LISTA");
    corpo(9, "Premi F3 e poi una lettera minuscola:");
    corpo(10, "  m = cambi il nome del country selezionato; il country conserva il suo");
    corpo(11, cp437("      numero e i suoi QSO, perché il file dei QSO ha il nome del numero;"));
    corpo(12, "  i = aggiungi un nuovo country in fondo alla lista, con il numero che");
    corpo(13, "      segue l'ultimo;");
    corpo(14, "  s = stampi l'intera lista dei countries con i loro numeri (prefissi);");
    corpo(15, "  ESC = ritorni alla lista dei countries senza cambiare nulla.");
    corpo(16, "Il nome (al massimo 33 caratteri) si scrive in basso e finisce con INVIO;");
    corpo(17, cp437("il cambio di nome chiede ancora conferma con s. country.lst è riscritto"));
    corpo(18, "attraverso un file temporaneo e la lista mostra subito il nome nuovo. Un");
    corpo(19, cp437("country non si toglie mai: così ogni numero resta legato al suo file."));
    piede(false);
}

void pagina_7() {
    apri_pagina("OPZIONE RIOR, RIORDINA L'ARCHIVIO RELATIVO AD UN COUNTRY");
    corpo(9, "Premi r (minuscola) sulla lista dei countries: i QSO del country");
    corpo(10, cp437("selezionato sono riordinati per data e, a parità di data, per ora."));
    corpo(11, cp437("Serve quando hai inserito un QSO più vecchio dell'ultimo registrato o"));
    corpo(12, "hai cambiato la data di un QSO: i nuovi QSO vanno sempre in fondo al file");
    corpo(13, "e le pagine dei QSO li mostrano nell'ordine del file.");
    corpo(14, "Se il country non ha ancora QSO, un messaggio lo dice e nulla cambia.");
    corpo(15, cp437("Il file è riscritto attraverso un file temporaneo: nemmeno un'interruzione"));
    corpo(16, "a lavoro in corso fa perdere un QSO. Quando compare Fatto! premi SPAZIO");
    corpo(17, "per ritornare alla lista. (La R maiuscola equivale invece a INS.)");
    piede(false);
}

void pagina_8() {
    apri_pagina("OPZIONE ALTRO, ALTRE POSSIBILITA' OFFERTE DAL QUIVO");
    corpo(9, "Premi a (minuscola) sulla lista dei countries; il menu offre:");
    corpo(10, "  1 = la stampa del foglio di accompagno da spedire con le QSL. Il testo");
    corpo(11, "      si scrive prima, con un editor qualsiasi, nel file testo.qvo della");
    corpo(12, cp437("      cartella dell'archivio (vanno bene le righe DOS e quelle Linux);"));
    corpo(13, "      ne stampi quante copie vuoi, senza intestazione;");
    corpo(14, "  2 = la cancellazione dell'intero archivio: i file dei QSO dei countries");
    corpo(15, "      della lista (1.cnt, 2.cnt, ...) sono eliminati e ogni country torna");
    corpo(16, cp437("      Non confermato. country.lst resta com'è. Non si può annullare,"));
    corpo(17, "      quindi il QUIVO chiede conferma due volte (s oppure n);");
    corpo(18, "  ESC = ritorni alla lista dei countries.");
    corpo(19, "Il foglio si aggiunge in fondo al file lpt1.prn, la stampante; se non si");
    corpo(20, cp437("può scrivere in lpt1.prn, il QUIVO segnala un errore della stampante."));
    piede(false);
}

void pagina_9() {
    apri_pagina("NOTE CIRCA L'AUTORE DEL PROGRAMMA");
    corpo(9, cp437("Il QUIVO è un quaderno di stazione per gli operatori CB degli 11 metri,"));
    corpo(10, "scritto in C++ dagli autori del progetto per il terminale di Linux. Tiene");
    corpo(11, "l'archivio in semplici file di testo in una cartella (country.lst e un");
    corpo(12, "file .cnt per ogni country) e stampa nel file lpt1.prn di quella cartella.");
    corpo(13, "Il terminale deve misurare almeno 80 x 24; le lettere accentate battute in");
    corpo(14, "UTF-8 sono salvate come caratteri del code page 437.");
    corpo(15, cp437("Il QUIVO è software libero: puoi ridistribuirlo e modificarlo secondo la"));
    corpo(16, "GNU General Public License, versione 3 o (a tua scelta) una successiva");
    corpo(17, cp437("(GPL-3.0-or-later); il testo è nel file LICENSE. Non c'è alcuna garanzia."));
    corpo(18, "Se trovi un errore o hai un suggerimento, segnalalo nell'issue tracker");
    corpo(19, "del progetto, dicendo cosa hai fatto, quali tasti hai premuto e che cosa");
    corpo(20, "ti aspettavi; allega, se puoi, i file dell'archivio che servono.");
    piede(true);
}

} // namespace help

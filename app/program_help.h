/*
 * Holds the program's help text as one constant string, ready to be printed as it stands.
 */
#pragma once

// What `virelo4 --help` prints (and its manual page shows).

namespace virelo {

// The adjacent literals join into a single string, so each line must carry its own \n; without it
// two lines run together. The last line ends with one too, so the printing code need not add it.
// The columns are aligned with spaces, and the text holds the non-ASCII letter "è".
inline constexpr const char* kProgramHelp =
    "uso: virelo4 [--help | --version]\n"
    "\n"
    "Registra, disegna, riproduce e annota i segnali bioelettrici lenti delle\n"
    "piante letti da un registratore a quattro canali (per due piante una\n"
    "increspatura e una marea); analizza spettri e file WAV.\n"
    "\n"
    "Opzioni:\n"
    "  --help     mostra questo aiuto\n"
    "  --version  mostra la versione\n"
    "\n"
    "Ambiente:\n"
    "  VIRELO_HOME        la cartella dei dati (il database delle note e dei mark,\n"
    "                     i colori); se non impostata, la cartella del programma\n"
    "                     quando è scrivibile, altrimenti $XDG_DATA_HOME/virelo\n"
    "  VX310E_SOURCE      la sorgente del server del registratore: sim, sim:SEME,\n"
    "                     serial:DISPOSITIVO[@BAUD] o replay:REGISTRAZIONE\n"
    "  VIRELO_UPDATE_URL  il sito degli aggiornamenti\n"
    "  XDG_CONFIG_HOME    dove virelo/virelo4.conf ricorda le scelte dell'utente\n"
    "                     (l'ultima cartella dei file, il CSV italiano)\n";

}  // namespace virelo

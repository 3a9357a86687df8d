#pragma once

// The rows of the command tables of virelo-cli and virelo-cli-full: each
// command's name, usage, help and, where the executable runs it, its
// function.

#include "cli/commands.h"

// A row whose command this executable runs; full: a row that virelo-cli
// hands to virelo-cli-full (run is the function there, null in virelo-cli).
// clang-format off
#define VIRELO_CLI_COMMAND_ROWS(full)                                                              \
    {"version", "version",                                                                         \
     "stampa la versione del programma",                                                           \
     "",                                                                                           \
     RunVersion},                                                                                  \
    {"info", "info FILE",                                                                          \
     "intestazione, record, campioni e lacune di una registrazione",               \
     "  FILE  la registrazione; - la legge dallo standard input (senza lacune:\n"                  \
     "        le lacune si trovano per nome del file)\n",                                          \
     full(RunInfo)},                                                                               \
    {"to-wav", "to-wav FILE [--replace]",                                                          \
     "i due file WAV di una registrazione (increspatura e marea)",          \
     "  FILE       la registrazione; i WAV si chiamano NOME_Increspatura.wav e\n"                  \
     "             NOME_Marea.wav\n"                                                             \
     "  --replace  sostituisce i file WAV che esistono già (senza, il comando si ferma)\n",        \
     RunToWav},                                                                                    \
    {"spectrum", "spectrum FILE RECORD",                                                           \
     "lo spettro del canale 1 di un record di dati",                        \
     "  FILE    la registrazione; - la legge dallo standard input\n"                               \
     "  RECORD  il numero del record di dati, da 2 in su\n",                                       \
     RunSpectrum},                                                                                 \
    {"marks", "marks TITOLO|REGISTRAZIONE",                                                        \
     "i mark di una registrazione: record, tabulazione, commento",                          \
     "  TITOLO         il nome del file della registrazione (prova.txt)\n"                         \
     "  REGISTRAZIONE  il percorso della registrazione: vale il nome del file\n",                  \
     full(RunMarks)},                                                                              \
    {"info-db", "info-db TITOLO|REGISTRAZIONE",                                                    \
     "la nota e le manopole salvate per una registrazione",                                 \
     "  TITOLO         il nome del file della registrazione (prova.txt)\n"                         \
     "  REGISTRAZIONE  il percorso della registrazione: vale il nome del file\n",                  \
     full(RunInfoDb)},                                                                             \
    {"mark", "mark add TITOLO|REGISTRAZIONE RECORD [COMMENTO]\n"                                   \
             "mark delete TITOLO|REGISTRAZIONE RECORD",                                            \
     "aggiunge o toglie un mark, come la finestra",                                             \
     "  add     mette un mark sul record (con il commento, se dato); un mark che\n"                \
     "          c'è già prende il commento\n"                                                      \
     "  delete  toglie il mark del record\n"                                                       \
     "  RECORD  il numero del record, da 1 in su\n",                                               \
     full(RunMark)},                                                                               \
    {"note", "note set TITOLO|REGISTRAZIONE TESTO",                                                \
     "salva la nota di una registrazione, come il tasto Note",                                     \
     "  TESTO  la nota; - la legge dallo standard input\n",                                        \
     full(RunNote)},                                                                               \
    {"knobs", "knobs set TITOLO|REGISTRAZIONE G1 R1 G2 R2",                                        \
     "salva le posizioni delle quattro manopole",                             \
     "  G1 R1 G2 R2  le posizioni, numeri interi da 0 a 11\n",                                     \
     full(RunKnobs)},                                                                              \
    {"record",                                                                                     \
     "record OUT --seconds N [--rate R] [--comment TESTO] [--wav]\n"                               \
     "record NOME --split P [--seconds N] [--recorder NOME] [--source S] [...]\n"                  \
     "record --settings FILE",                                                                     \
     "registra dal registratore senza finestra",                                                   \
     "  OUT            la registrazione da creare (un file che esiste non viene sostituito)\n"     \
     "  --seconds N    la durata in secondi (con --split si può omettere: fino all'arresto)\n"    \
     "  --rate R       i campioni al secondo, da 1 a 1000 (100 se non dato)\n"                     \
     "  --comment T    il commento dell'intestazione\n"                                            \
     "  --wav          scrive anche i file WAV dei canali durante la registrazione\n"              \
     "  --split P      divide la registrazione in una serie di file: hour, day o una durata\n"     \
     "                 (90s, 10m, 6h); i file si chiamano NOME_AAAA-MM-GG_hhmm.txt e una\n"        \
     "                 serie che esiste già prosegue, con la pausa salvata come lacuna\n"         \
     "  --recorder R   il nome del registratore: ognuno ha il suo server e la sua sorgente\n"      \
     "  --source S     la sorgente del server (sim, sim:SEME, serial:..., replay:...)\n"           \
     "  --disk-margin M  si ferma, con i file interi, quando il disco basta per meno di M\n"       \
     "                 minuti (10 se non dato); sotto un'ora avvisa\n"                             \
     "  --settings F   le impostazioni da un file (chiave = valore): source, rate, folder,\n"     \
     "                 split, comment, recorder, wav, seconds, disk-margin\n"                      \
     "Ctrl-C, SIGTERM o SIGHUP chiudono la registrazione completa. Uscita 3: fermata per lo\n"    \
     "spazio su disco.\n",                                                                        \
     full(RunRecord)},                                                                             \
    {"overview",                                                                                   \
     "overview REGISTRAZIONE OUT.png|OUT.svg [--days N] [--double] [--channel N] [--width W]\n"    \
     "         [--lights SPENTE-ACCESE | --place LAT,LON]",                                         \
     "la panoramica dei giorni di una registrazione o della sua serie, come immagine",             \
     "  REGISTRAZIONE  la registrazione, o un file della serie (la mostra tutta)\n"                \
     "  OUT            l'immagine da creare, PNG o SVG (un file che esiste non viene sostituito)\n" \
     "  --days N       i primi N giorni\n"                                                         \
     "  --double       48 ore per riga: il giorno e il seguente\n"                                 \
     "  --channel N    il canale da 1 a 4 (2 se non dato)\n"                                       \
     "  --width W      la larghezza in pixel (1200 se non data)\n"                                 \
     "  --lights 20-8  la notte ombreggiata: luci spente e accese alle ore date (20-8 se non dato)\n" \
     "  --place 45.46,9.19  la notte dal tramonto all'alba in quel luogo\n",                      \
     full(RunOverview)},                                                                           \
    {"join", "join FILE-DELLA-SERIE OUT",                                                        \
     "unisce i file di una serie in una registrazione sola",                                       \
     "  FILE-DELLA-SERIE  un file qualunque della serie (NOME_AAAA-MM-GG_hhmm.txt)\n"              \
     "  OUT               la registrazione da creare (un file che esiste non viene sostituito);\n" \
     "                    le pause tra i file e le lacune diventano sue lacune, i mark suoi mark\n", \
     full(RunJoin)},                                                                               \
    {"events",                                                                                     \
     "events REGISTRAZIONE [--channel N] [--threshold T] [--baseline S] [--refractory S]\n"          \
     "       [--min-slope V/s] [--csv OUT [--replace]] [--save] [--truth sim:SEME:events]",         \
     "gli eventi elettrici di una registrazione: potenziali d'azione e di variazione",             \
     "  REGISTRAZIONE     la registrazione\n"                                                      \
     "  --channel N       solo il canale N (da 1 a 4; tutti se non dato)\n"                       \
     "  --threshold T     la soglia: T volte il rumore (4 se non data), o in volt: 0.03V, 30mV\n" \
     "  --baseline S      la finestra della linea di base in secondi (60 se non data)\n"          \
     "  --refractory S    il tempo refrattario in secondi (2 se non dato)\n"                      \
     "  --min-slope V/s   la pendenza minima del fronte di salita (0.0005 se non data)\n"         \
     "  --csv OUT         la tabella in CSV nel file OUT (senza, sullo standard output)\n"        \
     "  --replace         sostituisce OUT se esiste già\n"                                         \
     "  --save            salva gli eventi come mark di evento (al posto dei precedenti)\n"       \
     "  --truth SORGENTE  confronta con gli eventi noti della sorgente simulata che ha\n"         \
     "                    registrato (virelo-cli record --source sim:SEME:events)\n",             \
     full(RunEvents)},                                                                             \
    {"db", "db copy DA A",                                                                         \
     "copia mark, commenti, note e regolazioni da un archivio delle annotazioni a un altro",      \
     "  DA, A  un archivio: la cartella che contiene virelo.db (o il file stesso),\n"             \
     "         un URI postgresql://…, parametri di libpq (dbname=virelo host=…)\n"               \
     "         o service=NOME; le password stanno nel file ~/.pgpass, mai qui\n"                 \
     "  Quel che manca in A viene aggiunto, quel che è diverso prende il valore di DA,\n"        \
     "  quel che A ha in più resta; ripeterlo non cambia nulla.\n",                              \
     full(RunDb)},                                                                                 \
    {"recorders", "recorders", "i registratori in funzione: nome, sorgente, file, campioni", "",   \
     full(RunRecorders)},                                                                          \
    {"export-edf", "export-edf REGISTRAZIONE OUT",                                                 \
     "una registrazione con mark e nota in EDF+",                                          \
     "  REGISTRAZIONE  la registrazione\n"                                                         \
     "  OUT            il file EDF+ da creare; - lo scrive sullo standard output\n",               \
     full(RunExportEdf)},                                                                          \
    {"export-csv", "export-csv REGISTRAZIONE OUT [--locale it]",                                   \
     "una registrazione in CSV, con mark e informazioni accanto",         \
     "  REGISTRAZIONE  la registrazione\n"                                                         \
     "  OUT            il CSV dei campioni; accanto OUT_marks.csv e OUT_info.csv;\n"               \
     "                 - scrive i soli campioni sullo standard output\n"                           \
     "  --locale it    \";\" tra i campi e \",\" per i decimali, come li legge un foglio\n"       \
     "                 di calcolo italiano (senza: \",\" e \".\")\n",                              \
     full(RunExportCsv)},                                                                          \
    {"export", "export REGISTRAZIONE OUT [--replace]",                                             \
     "nota e mark nel file di testo di \"Esporta note e mark\"",  \
     "  REGISTRAZIONE  la registrazione\n"                                                         \
     "  OUT            il file di testo; - lo scrive sullo standard output\n"                      \
     "  --replace      sostituisce OUT se esiste già\n",                                           \
     full(RunExportNotes)},
// clang-format on

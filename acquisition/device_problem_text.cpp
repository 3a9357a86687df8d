/*
 * Turns the outcome of a read into the Italian sentence shown to the user. The problem is looked
 * at first because it names a cause; only when there is none does the status choose a more general
 * text. Each path returns a string literal, so the pointer stays valid for the whole run and the
 * caller must not free it. The texts hold accented letters, and the live session reads them as
 * UTF-8.
 */
#include "acquisition/device_link.h"

namespace virelo {

const char* DeviceProblemText(const ReadOutcome& outcome) {
    // This switch has no default, so a compiler that checks enum switches can point out a
    // DeviceProblem added without a text.
    switch (outcome.problem) {
        case DeviceProblem::ServerMissing:
            return "Il programma del registratore VX310E non si trova accanto al programma né "
                   "nella cartella in cui è stato installato: la sessione non può iniziare.";
        case DeviceProblem::ServerNotStarted:
            return "Il programma del registratore VX310E non è partito: la sessione non può "
                   "iniziare.";
        case DeviceProblem::SourceFileMissing:
            return "Il file da riprodurre indicato come sorgente del registratore "
                   "(VX310E_SOURCE o VX310E.conf) non si apre: la sessione non può iniziare.";
        case DeviceProblem::SourceFileEmpty:
            return "Il file da riprodurre indicato come sorgente del registratore non contiene "
                   "dati registrati: la sessione non può iniziare.";
        case DeviceProblem::SourceNotAFile:
            return "La sorgente da riprodurre indicata per il registratore non è un file "
                   "normale: la sessione non può iniziare.";
        case DeviceProblem::SourceNotARecording:
            return "Il file da riprodurre indicato come sorgente del registratore non è una "
                   "registrazione: la sessione non può iniziare.";
        case DeviceProblem::SerialAbsent:
            return "Il dispositivo seriale indicato come sorgente del registratore non è "
                   "collegato o non si apre: la sessione non può iniziare.";
        case DeviceProblem::BadSource:
            return "La sorgente del registratore indicata in VX310E_SOURCE o VX310E.conf non è "
                   "valida (sim, serial:DISPOSITIVO o replay:FILE): la sessione non può "
                   "iniziare.";
        // The status ServerGone has no case in the second switch, so this text appears only when
        // the problem says ServerGone too.
        case DeviceProblem::ServerGone:
            return "Il programma del registratore VX310E si è chiuso: la registrazione è stata "
                   "interrotta e i blocchi completi sono stati salvati.";
        case DeviceProblem::InUse:
            return "Il registratore è già usato da un altro programma: chiuderlo prima di "
                   "iniziare una sessione.";
        case DeviceProblem::BlockNotOwn:
            return "Il blocco di comando del registratore esiste già ma non appartiene a questo "
                   "utente (o non ha i permessi 0600): il registratore non può essere usato.";
        case DeviceProblem::SharedMemoryFull:
            return "La memoria condivisa del sistema (/dev/shm) è piena: il blocco di comando "
                   "del registratore non trova posto e il registratore non può essere usato. "
                   "Liberare spazio in /dev/shm e riavviare il programma.";
        // Leaves the switch without a text, so the status decides. For example, Late with None
        // ends in the advice to check the connection.
        case DeviceProblem::None:
            break;
    }
    switch (outcome.status) {
        // LibraryDeviceLink::Load builds its own message with these same words when the problem is
        // None, so keep the two alike.
        case ReadStatus::NoDevice:
            return "Error creating memory mapped file";
        case ReadStatus::NothingNew:
        case ReadStatus::Late:
            return "Il registratore non invia campioni: la sessione non può iniziare. "
                   "Controllare che sia collegato.";
        // Takes the statuses not listed above: NotServed, and also ServerGone or InUse when they
        // come without a problem. A Fresh outcome would land here as well, so ask only about reads
        // that failed.
        default:
            return "Il registratore non risponde: nessun programma VX310E lo serve. La sessione "
                   "non può iniziare.";
    }
}

}  // namespace virelo

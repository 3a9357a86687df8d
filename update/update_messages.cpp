/*
 * Builds the Italian texts of the update check as plain strings, without showing them. Texts with
 * accented letters go through fromUtf8, so this source has to stay encoded as UTF-8.
 */
#include "update/update_messages.h"

namespace virelo::update_text {

QString StartUpQuestion() {
    return QString::fromUtf8(
        "Controllo se ci sono aggiornamenti del programma Virelo? Per l'operazione occorre essere "
        "collegati ad Internet ed impiegherà alcuni secondi..");
}

QString ConnectionProblem() {
    return QStringLiteral(
        "Problemi con il collegamento al server: verifica la connessione ad internet e riprova");
}

// The version named is the published one, which may be older than the one installed.
QString UpToDate(const QString& published) {
    return QString::fromUtf8(
               "Il tuo programma è già aggiornato all'ultima versione disponibile -> Ver.") +
           published;
}

// The version goes between the two pieces, which hold its opening and closing brackets.
QString NewerVersion(const QString& published) {
    return QString::fromUtf8(
               "E' disponibile una versione più aggiornata del programma (Versione ") +
           published +
           QString::fromUtf8(
               "), adesso il programma sarà chiuso e verrà aperto un browser da dove "
               "puoi scaricare l'aggiornamento, dopo riavvia il programma");
}

QString NoBrowser(const QString& url) {
    return QStringLiteral("Browser internet - non trovato: apri a mano la pagina ") + url;
}

}  // namespace virelo::update_text

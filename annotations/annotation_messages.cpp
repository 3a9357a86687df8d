/*
 * Turns a failed database step into the Italian sentence shown to the user. DescribeDbFailure
 * chooses by SQLite result code and passes a failed open to WhyCannotOpen, which inspects the
 * folder and the file to find a likely cause. The other two functions word failures that carry no
 * such code. Nothing here changes the disk, so a text saying the file was left as it is relies on
 * the caller having done so.
 */
#include "annotations/annotation_messages.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "annotations/sqlite_error.h"

namespace virelo {

namespace {

// Quotes inside the text are not escaped: the result is for reading, not for SQL.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Why the file could not be opened or created, from what the folder and the
// file are.
std::string WhyCannotOpen(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string file = Quoted(path);
    // The path needs a folder part, as AnnotationDb builds it; a bare file name would give an
    // empty folder, reported as not existing.
    const fs::path folder = fs::path(path).parent_path();
    const std::string folderName = Quoted(folder.string());
    // Passing an error_code keeps these queries from throwing a filesystem error in place of the
    // message; the outcome is judged by the returned values alone.
    std::error_code error;
    fs::file_status folderStatus = fs::status(folder, error);
    if (folderStatus.type() == fs::file_type::not_found) {
        return "Impossibile creare il database delle annotazioni " + file + ": la cartella " +
               folderName + " non esiste.";
    }
    // Types unknown and none mean the status could not be determined, so they prove nothing about
    // the folder and the later checks go on.
    if (folderStatus.type() != fs::file_type::unknown &&
        folderStatus.type() != fs::file_type::none &&
        folderStatus.type() != fs::file_type::directory) {
        return "Impossibile creare il database delle annotazioni " + file + ": " + folderName +
               " non è una cartella.";
    }
    if (fs::is_directory(fs::path(path), error)) {
        return "Impossibile aprire il database delle annotazioni " + file +
               ": con quel nome esiste una cartella, non un file.";
    }
    // Asked even when the file exists, since SQLite may need to create its journal beside it.
    if (access(folder.c_str(), W_OK) != 0) {
        return "Impossibile aprire o creare il database delle annotazioni " + file +
               ": non è permesso scrivere nella cartella " + folderName + ".";
    }
    // access also fails for a missing file, so exists limits this message to a file that is there.
    if (access(path.c_str(), R_OK | W_OK) != 0 && fs::exists(fs::path(path), error)) {
        return "Impossibile aprire il database delle annotazioni " + file +
               ": non è permesso leggere o scrivere il file.";
    }
    return "Impossibile aprire o creare il database delle annotazioni " + file + ".";
}

}  // namespace

std::string DescribeDbFailure(const std::string& databasePath, const SqliteError& error) {
    const std::string file = Quoted(databasePath);
    // The cases are primary result codes. An extended one such as SQLITE_IOERR_READ equals none of
    // them and would get the default text.
    switch (error.code()) {
        case SQLITE_CANTOPEN:
            return WhyCannotOpen(databasePath);
        case SQLITE_NOTADB:
            return "Il file " + file +
                   " non è un database delle annotazioni: è stato lasciato com'è e le "
                   "annotazioni non sono disponibili. Spostarlo o rinominarlo per ricominciare "
                   "con un database nuovo.";
        // AnnotationDb::checkAndUpgrade raises this code too, when quick_check reports a problem
        // and before any upgrade is written.
        case SQLITE_CORRUPT:
            return "Il database delle annotazioni " + file +
                   " è danneggiato: è stato lasciato com'è e le annotazioni non sono "
                   "disponibili.";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "Il database delle annotazioni " + file +
                   " è bloccato da un altro programma: riprovare tra qualche istante.";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "Il database delle annotazioni " + file +
                   " si può solo leggere: la modifica non è stata salvata.";
        case SQLITE_FULL:
            return "Il disco è pieno: impossibile scrivere nel database delle annotazioni " + file +
                   ".";
        case SQLITE_IOERR:
            return "Errore di lettura o scrittura sul database delle annotazioni " + file + ".";
        // Only this branch shows SQLite's own detail, as no fixed sentence explains the code.
        default:
            return "Errore nel database delle annotazioni " + file + " (" + error.what() + ").";
    }
}

// AnnotationDb::openFile throws this text before it opens a connection, which is what makes
// "lasciato com'è" true.
std::string RefusedDatabaseText(const std::string& databasePath, const std::string& why) {
    return "Il database delle annotazioni " + Quoted(databasePath) + " non si può usare (" + why +
           "): è stato lasciato com'è e le annotazioni non sono disponibili.";
}

std::string DescribeUnexpectedDbFailure(const std::string& databasePath, const std::string& what) {
    return "Errore nel database delle annotazioni " + Quoted(databasePath) + " (" + what + ").";
}

}  // namespace virelo

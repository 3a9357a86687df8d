#pragma once

#include <string>

#include "common/status.h"

namespace virelo {

// "The program's folder", where the annotation database and the colour file
// live: the folder named by VIRELO_HOME when set (used as it is when it does
// not exist, for the caller to tell; refused, like the others, when it is
// not the user's own or others may write into it); else the folder of the
// executable when it is writable (a portable install); else the user's data
// folder ($XDG_DATA_HOME/virelo when XDG_DATA_HOME is absolute, or
// .local/share/virelo in the home folder of the user the program runs as,
// found also without HOME), created when missing. That folder must be a real
// folder of the user's own that no one else may write into; a folder other
// users share is never taken: when there is no such folder, the result is a
// failure with a message to show.
Result<std::string> ProgramFolder();

// What the program's folder is chosen from; ProgramFolder() reads it from
// the environment, the file system and the user database.
struct ProgramFolderSources {
    std::string programFolderVariable;  // VIRELO_HOME; empty when unset
    std::string executableFolder;
    bool executableFolderWritable = false;
    std::string xdgDataHome;  // XDG_DATA_HOME; empty when unset
    std::string userHome;     // the home folder of the user's id
};

// The choice ProgramFolder() makes, from given sources (it makes the data
// folder when it is missing).
Result<std::string> ChooseProgramFolder(const ProgramFolderSources& sources);

// Whether path names a file (or, with folder, a folder) that belongs to the
// user the program runs as and that no one else may write (a group of the
// user's own may). Links are not followed. The failure says why not, in a
// few words: "appartiene a un altro utente", "altri utenti possono
// scriverci", "non è una cartella", "non è un file".
enum class OwnKind { File, Folder };
Status CheckUsersOwn(const std::string& path, OwnKind kind);

// The folder of the running executable.
std::string ExecutableFolder();

// Where an installed program keeps its private files (the device library
// and the device server): the library folder of the installation, found
// from the executable's folder (<prefix>/bin/../lib/virelo), so that an
// installation works under any prefix. Looked in after the executable's own
// folder.
std::string InstalledLibraryFolder();

constexpr const char* kProgramFolderVariable = "VIRELO_HOME";

}  // namespace virelo

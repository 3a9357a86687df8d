#pragma once

#include <string>

namespace virelo {

// "The program's folder", where the annotation database and the colour file
// live: the folder named by VIRELO_HOME when set; else the folder of the
// executable when it is writable (a portable install); else the user's data
// folder ($XDG_DATA_HOME/virelo, or ~/.local/share/virelo), created when
// missing. Never empty.
std::string ProgramFolder();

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

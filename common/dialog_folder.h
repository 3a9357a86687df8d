#pragma once

#include <QString>

namespace virelo {

// Where the file dialogs open: the folder of the last file chosen in any of
// them, in this run or an earlier one; else the user's documents folder;
// else the home folder. Never the folder the program runs from (an
// installed program's /usr/bin).
QString DialogStartFolder();

// Remembers the folder of a file the user chose in a file dialog.
void RememberDialogFolder(const QString& chosenFile);

// The file name a save dialog proposes: the source's file name with its
// last extension replaced by the given ending, e.g. "/dati/prova.txt" and ".edf" give "prova.edf".
QString ProposedFileName(const QString& sourcePath, const QString& ending);

}  // namespace virelo

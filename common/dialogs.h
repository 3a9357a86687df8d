#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace virelo {

// The icon of a message box or a question.
enum class BoxIcon { None, Critical, Question, Exclamation, Information };
// The button of a question that Enter presses.
enum class DefaultAnswer { Yes, No };

// Every message box, question, input box, file dialog and colour dialog of
// the program goes through this interface: the program shows real dialogs,
// tests answer from a script and read what was shown.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // A question with Yes and No; true for Yes. An empty title means the
    // program's title.
    virtual bool askYesNo(const QString& text, BoxIcon icon = BoxIcon::None,
                          DefaultAnswer defaultAnswer = DefaultAnswer::Yes,
                          const QString& title = {}) = 0;
    // A message with an OK button.
    virtual void inform(const QString& text, BoxIcon icon = BoxIcon::None,
                        const QString& title = {}) = 0;
    // The chosen file's full path, or empty when cancelled. filter is
    // written as "Text files (*.txt)|*.txt". File dialogs open in the
    // folder of the last file chosen (DialogStartFolder).
    virtual QString openFile(const QString& filter) = 0;
    // As openFile, with proposedName filled in as the file's name; asks
    // before replacing an existing file (a No asks again).
    virtual QString saveFile(const QString& filter, const QString& proposedName = {}) = 0;
    // The typed text, or nothing when cancelled.
    virtual std::optional<QString> inputText(const QString& prompt, const QString& title,
                                             const QString& initial = {}) = 0;
    // The chosen colour, or nothing when cancelled.
    virtual std::optional<QColor> chooseColour(QColor initial) = 0;
};

// The filter of the file dialogs that choose a recording.
inline QString RecordingFilter() {
    return QStringLiteral("Text files (*.txt)|*.txt");
}

// The title of every box that names none.
inline QString ProgramTitle() {
    return QStringLiteral("Virelo");
}

// "Text files (*.txt)|*.txt" to Qt's "Text files (*.txt)".
QString QtFilter(const QString& filter);
// The extension a file name gets from the filter when it has none: "txt"
// for "...|*.txt"; empty when the filter names no single extension.
QString DefaultSuffix(const QString& filter);
// A chosen name without an extension gets the filter's: "prova" with
// "...|*.txt" becomes "prova.txt"; any other name stays as it is.
QString WithDefaultSuffix(const QString& path, const QString& filter);

}  // namespace virelo

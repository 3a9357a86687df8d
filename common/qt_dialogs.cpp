/*
 * Puts the program's questions, messages and choices on screen as Qt dialogs, each run to its end
 * before the call returns. Filters arrive as a description and a pattern parted by a bar: the
 * description goes to the file dialog, the pattern gives the extension for names typed without
 * one. Both file choices end in one shared step that runs the dialog and remembers the folder. A
 * cancelled choice comes back as an empty path or an empty optional.
 */
#include "common/qt_dialogs.h"

#include "common/dialog_folder.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace virelo {
namespace {

QMessageBox::Icon IconOf(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Critical:
            return QMessageBox::Critical;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::Exclamation:
            return QMessageBox::Warning;
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// An empty title falls back to the program's own, so callers may leave it out.
QString TitleOr(const QString& title) {
    return title.isEmpty() ? ProgramTitle() : title;
}

}  // namespace

QString QtFilter(const QString& filter) {
    return filter.section('|', 0, 0);
}

// Only a pattern of one plain extension gives a suffix: "Testo (*.txt)|*.txt" yields "txt", while
// "*.*", "*.jpg;*.png" or a filter without a bar yield nothing.
QString DefaultSuffix(const QString& filter) {
    static const QRegularExpression kOneExtension(QStringLiteral("^\\*\\.([A-Za-z0-9]+)$"));
    QRegularExpressionMatch match = kOneExtension.match(filter.section('|', 1, 1));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString WithDefaultSuffix(const QString& path, const QString& filter) {
    QString suffix = DefaultSuffix(filter);
    if (path.trimmed().isEmpty() || suffix.isEmpty())
        return path;
    // Only the last part of the path is searched for a dot, so "/dati.old/prova" still gains its
    // suffix while "prova.v2" stays as typed.
    QString name = path.section('/', -1);
    if (name.contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + suffix;
}

bool QtDialogs::askYesNo(const QString& text, BoxIcon icon, DefaultAnswer defaultAnswer,
                         const QString& title) {
    QMessageBox message(IconOf(icon), TitleOr(title), text, QMessageBox::Yes | QMessageBox::No,
                        parent_);
    message.setDefaultButton(defaultAnswer == DefaultAnswer::No ? QMessageBox::No
                                                                : QMessageBox::Yes);
    // Only Yes counts as consent; closing the box in another way is a no.
    return message.exec() == QMessageBox::Yes;
}

void QtDialogs::inform(const QString& text, BoxIcon icon, const QString& title) {
    QMessageBox message(IconOf(icon), TitleOr(title), text, QMessageBox::Ok, parent_);
    message.exec();
}

QString QtDialogs::openFile(const QString& filter) {
    QFileDialog dialog(parent_, ProgramTitle(), DialogStartFolder(), QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenFile(dialog);
}

QString QtDialogs::saveFile(const QString& filter, const QString& proposedName) {
    // The dialog asks before replacing an existing file, and gives a name
    // typed without an extension the filter's ("prova" becomes "prova.txt").
    QFileDialog dialog(parent_, ProgramTitle(), DialogStartFolder(), QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(DefaultSuffix(filter));
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    return chosenFile(dialog);
}

QString QtDialogs::chosenFile(QFileDialog& dialog) {
    dialog.setObjectName(QStringLiteral("FileDialog"));
    // The folder is remembered only after an accepted choice, so cancelling leaves the next
    // dialog's start folder alone.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().front();
    RememberDialogFolder(chosen);
    return chosen;
}

std::optional<QString> QtDialogs::inputText(const QString& prompt, const QString& title,
                                            const QString& initial) {
    bool ok = false;
    QString text =
        QInputDialog::getText(parent_, TitleOr(title), prompt, QLineEdit::Normal, initial, &ok);
    // The flag, not the text, tells a cancel: an empty text that was confirmed is returned as an
    // empty string.
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QColor> QtDialogs::chooseColour(QColor initial) {
    QColor colour = QColorDialog::getColor(initial, parent_, ProgramTitle());
    // Qt reports a cancelled colour dialog as an invalid colour.
    if (!colour.isValid())
        return std::nullopt;
    return colour;
}

}  // namespace virelo

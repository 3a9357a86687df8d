#include "common/qt_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace virelo {
namespace {

QMessageBox::Icon IconOf(int flags) {
    switch (flags & 0x70) {
        case box::kCritical:
            return QMessageBox::Critical;
        case box::kQuestion:
            return QMessageBox::Question;
        case box::kExclamation:
            return QMessageBox::Warning;
        case box::kInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

QString TitleOr(const QString& title) {
    return title.isEmpty() ? ProgramTitle() : title;
}

}  // namespace

QString QtFilter(const QString& filter) {
    return filter.section('|', 0, 0);
}

bool QtDialogs::askYesNo(const QString& text, int flags, const QString& title) {
    QMessageBox message(IconOf(flags), TitleOr(title), text, QMessageBox::Yes | QMessageBox::No,
                        parent_);
    message.setDefaultButton((flags & box::kDefaultButton2) ? QMessageBox::No : QMessageBox::Yes);
    return message.exec() == QMessageBox::Yes;
}

void QtDialogs::inform(const QString& text, int flags, const QString& title) {
    QMessageBox message(IconOf(flags), TitleOr(title), text, QMessageBox::Ok, parent_);
    message.exec();
}

QString QtDialogs::openFile(const QString& filter) {
    return QFileDialog::getOpenFileName(parent_, ProgramTitle(), QString(), QtFilter(filter));
}

QString QtDialogs::saveFile(const QString& filter) {
    // QFileDialog asks before replacing an existing file.
    return QFileDialog::getSaveFileName(parent_, ProgramTitle(), QString(), QtFilter(filter));
}

std::optional<QString> QtDialogs::inputText(const QString& prompt, const QString& title,
                                            const QString& initial) {
    bool ok = false;
    QString text =
        QInputDialog::getText(parent_, TitleOr(title), prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QColor> QtDialogs::chooseColour(QColor initial) {
    QColor colour = QColorDialog::getColor(initial, parent_, ProgramTitle());
    if (!colour.isValid())
        return std::nullopt;
    return colour;
}

}  // namespace virelo

#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include "common/dialogs.h"

namespace virelo {

// The program's dialogs: QMessageBox, QFileDialog, QInputDialog and
// QColorDialog, modal on the given window.
class QtDialogs final : public Dialogs {
  public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}

    bool askYesNo(const QString& text, BoxIcon icon, DefaultAnswer defaultAnswer,
                  const QString& title) override;
    void inform(const QString& text, BoxIcon icon, const QString& title) override;
    QString openFile(const QString& filter) override;
    QString saveFile(const QString& filter, const QString& proposedName) override;
    std::optional<QString> inputText(const QString& prompt, const QString& title,
                                     const QString& initial) override;
    std::optional<QColor> chooseColour(QColor initial) override;

  private:
    // The dialog's file when accepted (its folder is remembered), else empty.
    static QString chosenFile(QFileDialog& dialog);

    QPointer<QWidget> parent_;
};

}  // namespace virelo

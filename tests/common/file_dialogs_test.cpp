// The program's file dialogs open where the user works and remember it for
// the next run; save dialogs propose a name.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "common/dialog_folder.h"
#include "common/qt_dialogs.h"
#include "common/user_settings.h"
#include "tests/support/file_helpers.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {
namespace {

// A home folder of the test's own: the settings file and the documents
// folder live in it.
class FileDialogsTest : public ::testing::Test {
  protected:
    QString at(const std::string& name) const { return QString::fromStdString(home_ / name); }

    // Runs a file dialog of QtDialogs; handle gets the dialog as the user
    // sees it, and accepts or rejects it.
    QString runDialog(const std::function<QString(Dialogs&)>& open,
                      const std::function<void(QFileDialog&)>& handle) {
        bool handled = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                return;
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr || handled) {
                // A dialog still open after the answer, or another one
                // (a warning): closed, so that the test fails, not hangs.
                ADD_FAILURE() << "an unexpected dialog is open";
                modal->close();
                return;
            }
            handled = true;
            handle(*dialog);
        });
        poll.start(10);
        QtDialogs dialogs(nullptr);
        QString chosen = open(dialogs);
        EXPECT_TRUE(handled);
        return chosen;
    }

    TempFolder home_;
    ScopedEnv homeVariable_{"HOME", QByteArray::fromStdString(home_.path())};
    ScopedEnv configVariable_{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(FileDialogsTest, StartInDocumentsThenInTheLastFolderChosenAlsoInALaterRun) {
    // No documents folder yet: the home folder.
    EXPECT_EQ(DialogStartFolder(), QString::fromStdString(home_.path()));
    std::filesystem::create_directory(home_ / "Documents");
    EXPECT_EQ(DialogStartFolder(), at("Documents"));

    std::filesystem::create_directory(home_ / "serra");
    WriteText(home_ / "serra/prova.txt", "");
    const QString chosen =
        runDialog([](Dialogs& dialogs) { return dialogs.openFile("Text files (*.TXT)|*.txt"); },
                  [&](QFileDialog& dialog) {
                      EXPECT_EQ(QDir(dialog.directory()).absolutePath(), at("Documents"));
                      dialog.selectFile(at("serra/prova.txt"));
                      static_cast<QDialog&>(dialog).accept();
                  });
    EXPECT_EQ(chosen, at("serra/prova.txt"));
    // Kept in the user's settings file, which a later run reads.
    EXPECT_EQ(UserSettingsFile(), at(".config/virelo/virelo4.conf"));
    EXPECT_TRUE(std::filesystem::exists(home_ / ".config/virelo/virelo4.conf"));
    EXPECT_EQ(DialogStartFolder(), at("serra"));

    // A cancelled dialog remembers nothing; a folder that has gone gives
    // the documents folder again.
    runDialog([](Dialogs& dialogs) { return dialogs.saveFile("File EDF+ (*.edf)|*.edf"); },
              [&](QFileDialog& dialog) {
                  EXPECT_EQ(QDir(dialog.directory()).absolutePath(), at("serra"));
                  dialog.reject();
              });
    EXPECT_EQ(DialogStartFolder(), at("serra"));
    std::filesystem::remove_all(home_ / "serra");
    EXPECT_EQ(DialogStartFolder(), at("Documents"));
}

TEST_F(FileDialogsTest, SaveDialogsProposeTheRecordingsNameWithTheExportsEnding) {
    EXPECT_EQ(ProposedFileName("/dati/prova.txt", ".edf"), "prova.edf");
    EXPECT_EQ(ProposedFileName("/dati/l'orto.2026.txt", "_note.txt"), "l'orto.2026_note.txt");
    EXPECT_EQ(ProposedFileName("senza estensione", ".csv"), "senza estensione.csv");

    const QString chosen = runDialog(
        [](Dialogs& dialogs) {
            return dialogs.saveFile("File EDF+ (*.edf)|*.edf", QStringLiteral("prova.edf"));
        },
        [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.selectedFiles().value(0), at("prova.edf"));
            static_cast<QDialog&>(dialog).accept();
        });
    EXPECT_EQ(chosen, at("prova.edf"));
}

}  // namespace
}  // namespace virelo::testing

// Qt's own texts in Italian: the buttons of message boxes and the file
// dialog's question before replacing a file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/qt_translations.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

// Takes the translators the test installed out of the application again.
void RemoveTranslators() {
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

TEST(QtTranslationsTest, QtDialogsSpeakItalian) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(folder + "/qtbase_it.qm"))
        GTEST_SKIP() << "qtbase_it.qm is not installed (Debian package qt6-translations-l10n)";
    ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");

    ASSERT_TRUE(InstallQtItalianTranslation(*qApp));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8("&Sì"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), "&No");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annulla");
    EXPECT_TRUE(
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .contains(QString::fromUtf8("esiste già")));
    RemoveTranslators();
}

TEST(QtTranslationsTest, MissingTranslationLeavesQtsTexts) {
    testing::TempFolder empty;
    EXPECT_FALSE(InstallQtItalianTranslation(*qApp, QString::fromStdString(empty.path())));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
    RemoveTranslators();
}

}  // namespace
}  // namespace virelo

// virelo4: the desktop program.

#include <QApplication>

#include "acquisition/library_device_link.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "common/program_folder.h"
#include "common/qt_dialogs.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Virelo"));
    virelo::InstallQtItalianTranslation(application);

    virelo::MainWindow::Options options;
    virelo::Result<std::string> folder = virelo::ProgramFolder();
    if (!folder) {
        virelo::QtDialogs qtDialogs(nullptr);
        virelo::Dialogs& dialogs = qtDialogs;
        dialogs.inform(QString::fromStdString(folder.message()), virelo::BoxIcon::Critical);
        return 1;
    }
    options.programFolder = folder.value();
    options.loadDevice = []() -> virelo::Result<std::unique_ptr<virelo::DeviceLink>> {
        auto link = virelo::LibraryDeviceLink::Load();
        if (!link.ok())
            return link.status();
        return std::unique_ptr<virelo::DeviceLink>(std::move(link.value()));
    };
    virelo::MainWindow mainWindow(std::move(options));
    if (!mainWindow.startUp()) {
        return 1;
    }
    mainWindow.show();
    return application.exec();
}

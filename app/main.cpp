// virelo4: the desktop program.

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "acquisition/library_device_link.h"
#include "app/main_window.h"
#include "app/program_help.h"
#include "app/program_icon.h"
#include "app/qt_translations.h"
#include "app/recorder_name.h"
#include "common/build_info.h"
#include "common/program_folder.h"
#include "common/qt_dialogs.h"

int main(int argc, char** argv) {
    // Asked from a terminal: answered without a window.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(virelo::kProgramHelp, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("virelo4 %s\n", virelo::build::kVersionText);
        return 0;
    }
    // Made after the two terminal answers, so those work without a display; the dialogs and
    // windows below need it.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Virelo"));
    // The desktop entry virelo.desktop (StartupWMClass=Virelo, the window
    // class X11 gets from the name above) and the icon of every window.
    QApplication::setDesktopFileName(QStringLiteral("virelo"));
    QApplication::setWindowIcon(virelo::ProgramIcon());
    virelo::InstallQtItalianTranslation(application);

    virelo::MainWindow::Options options;
    // Everything later depends on this folder, so a failure ends the program with 1. There is no
    // main window yet, hence dialogs without a parent.
    virelo::Result<std::string> folder = virelo::ProgramFolder();
    if (!folder) {
        virelo::QtDialogs qtDialogs(nullptr);
        virelo::Dialogs& dialogs = qtDialogs;
        dialogs.inform(QString::fromStdString(folder.message()), virelo::BoxIcon::Critical);
        return 1;
    }
    options.programFolder = folder.value();
    // Only stored here; startUp() calls it. The remembered recorder name is applied before the
    // library is loaded, and a failed load is passed on as a status for startUp() to show.
    options.loadDevice = []() -> virelo::Result<std::unique_ptr<virelo::DeviceLink>> {
        virelo::ApplyRememberedRecorderName();
        auto link = virelo::LibraryDeviceLink::Load();
        if (!link.ok())
            return link.status();
        return std::unique_ptr<virelo::DeviceLink>(std::move(link.value()));
    };
    virelo::MainWindow mainWindow(std::move(options));
    // On false the user has been told why; the window is not shown, the event loop is not entered,
    // and the exit code is 1.
    if (!mainWindow.startUp()) {
        return 1;
    }
    mainWindow.show();
    return application.exec();
}

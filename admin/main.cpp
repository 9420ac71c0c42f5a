#include "AdminWindows.h"
#include "FileModes.h"
#include "PasswordAccessibility.h"
#include "QtTranslations.h"
#include "mdiPara.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    FileModes::restrictToOwnerAndGroup();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Alarm"));
    QtTranslations::install();
    // The login dialog, the information window and message boxes come and go; only the main
    // window's unloading ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Before the login box exists: its password must never reach assistive technology.
    PasswordAccessibility::install();

    registerAdminWindows();
    mdiPara window;
    // Nothing of the program without the administrator's password, however start-up went.
    if (!window.MDIForm_Load())
        return 1;
    return QApplication::exec();
}

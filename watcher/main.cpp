#include "FileModes.h"
#include "ModalSeam.h"
#include "QtTranslations.h"
#include "RuntimeError.h"
#include "SVMain.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    FileModes::restrictToOwnerAndGroup();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sentivo"));
    QtTranslations::install();
    // Hidden in the tray the window is still the program; it ends only through the window.
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<SVMain> window;
    try {
        window = std::make_unique<SVMain>();
    } catch (const RuntimeError &e) {
        // Without its timer control the watcher could never check or send anything.
        ModalSeam::msgBox(e.description() + QStringLiteral(" (Error ") + QString::number(e.number()) + u')',
                          MsgBoxStyle::OKOnly | MsgBoxStyle::Critical);
        return 1;
    }
    window->Form_Load();
    window->show();
    return QApplication::exec();
}

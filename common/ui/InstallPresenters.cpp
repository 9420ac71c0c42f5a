// The UI library's production side of the modal seam and the error handler, installed before
// main() runs. The link of every program with this library asks for the symbol below (see
// CMakeLists.txt), so this object file is never left out of a static link.

#include "ErrPtnr.h"
#include "ErrorWindow.h"
#include "ModalSeam.h"
#include "WidgetModalPresenter.h"

extern "C" const int alarm_common_ui_presenters;

namespace {

int install()
{
    static WidgetModalPresenter modal;
    ModalSeam::setPresenter(&modal);
    ErrPtnr::setPresenter(&ErrorWindow::instance());
    return 1;
}

}

extern "C" const int alarm_common_ui_presenters = install();

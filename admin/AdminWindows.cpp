/*
 * Fills ChildWindowRegistry with a factory for each menu entry. Registering builds no window here;
 * a factory creates one when it is called. Some factories load the window first and return null
 * when that fails, others return the new window without such a check.
 */
#include "AdminWindows.h"

#include "AdminArt.h"
#include "ChildWindowRegistry.h"
#include "SettingsWindows.h"
#include "frmDailyPlan.h"
#include "frmError.h"
#include "frmMess.h"
#include "frmPlan.h"
#include "frmStaff.h"
#include "modAdminGlobal.h"

#include <QIcon>

namespace {

// A window that could not load opens nothing.
template <typename Window>
QWidget *loaded(const QString &image)
{
    // Nothing else owns the window yet, so a failed load has to delete it here.
    auto *window = new Window;
    window->setWindowIcon(QIcon(AdminArt::toolbarImage(image)));
    if (!window->Form_Load()) {
        delete window;
        return nullptr;
    }
    return window;
}

}

void registerAdminWindows()
{
    // Both names must match the row in AdminMenus, otherwise registerWindow refuses the entry and
    // the menu has no factory.
    ChildWindowRegistry::registerWindow(QStringLiteral("mnuError"), QStringLiteral("Fehlermeldungen"), [] {
        auto *window = new frmError;
        window->Form_Load();
        return window;
    });
    ChildWindowRegistry::registerWindow(QStringLiteral("mnuMess"), QStringLiteral("Meldungen"),
                                        [] { return loaded<frmMess>(QStringLiteral("Meldungen")); });
    ChildWindowRegistry::registerWindow(QStringLiteral("mnuStaff"), QStringLiteral("Personal"),
                                        [] { return loaded<frmStaff>(QStringLiteral("Benutzer")); });
    registerSettingsWindows();
    // The connection string is read when the factory runs, not now, so it has to be set by the
    // time the window is opened.
    ChildWindowRegistry::registerWindow(QStringLiteral("mnuPlan"), QStringLiteral("Einsatzplan"),
                                        [] { return new frmPlan(gConnectionString); });
    ChildWindowRegistry::registerWindow(QStringLiteral("mnuDailyPlan"), QString(),
                                        [] { return new frmDailyPlan(gConnectionString); });
}

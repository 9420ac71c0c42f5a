#include "AdminWindows.h"

#include "ChildWindowRegistry.h"
#include "frmDailyPlan.h"
#include "frmError.h"
#include "frmPlan.h"
#include "modAdminGlobal.h"

void registerAdminWindows()
{
    ChildWindowRegistry::registerWindow(QStringLiteral("mnuError"), QStringLiteral("Fehlermeldungen"), [] {
        auto *window = new frmError;
        window->Form_Load();
        return window;
    });
    ChildWindowRegistry::registerWindow(QStringLiteral("mnuPlan"), QStringLiteral("Einsatzplan"),
                                        [] { return new frmPlan(gConnectionString); });
    ChildWindowRegistry::registerWindow(QStringLiteral("mnuDailyPlan"), QString(),
                                        [] { return new frmDailyPlan(gConnectionString); });
}

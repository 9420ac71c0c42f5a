#include "AdminWindows.h"

#include "ChildWindowRegistry.h"
#include "frmError.h"

void registerAdminWindows()
{
    ChildWindowRegistry::registerWindow(QStringLiteral("mnuError"), QStringLiteral("Fehlermeldungen"), [] {
        auto *window = new frmError;
        window->Form_Load();
        return window;
    });
}

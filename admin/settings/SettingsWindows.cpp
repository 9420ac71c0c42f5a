#include "SettingsWindows.h"

#include "ChildWindowRegistry.h"
#include "frmAdminPassword.h"
#include "frmEMailParameter.h"
#include "frmEinstellungen.h"
#include "frmTelephone.h"

void registerSettingsWindows()
{
    // Each window loads in its constructor; one whose loading failed still opens, as the
    // error dialog said, with empty boxes.
    ChildWindowRegistry::registerWindow(QStringLiteral("mnuEinstellungen"), QString(),
                                        [] { return new frmEinstellungen; });
    ChildWindowRegistry::registerWindow(QStringLiteral("mnuEMailParameter"), QString(),
                                        [] { return new frmEMailParameter; });
    ChildWindowRegistry::registerWindow(QStringLiteral("mnuTel"), QStringLiteral("Telefon"),
                                        [] { return new frmTelephone; });
    ChildWindowRegistry::registerWindow(QStringLiteral("mnuPass"), QStringLiteral("Paßwort"),
                                        [] { return new frmAdminPassword; });
}

/*
 * Keeps the window factories in one hash, keyed by the menu's object name. Registration is checked
 * against the AdminMenus table; all other calls work on the hash alone.
 */
#include "ChildWindowRegistry.h"

#include "AdminMenus.h"

#include <QHash>

namespace {

// Created on first use, so registering does not depend on the order in which static objects are
// set up.
QHash<QString, ChildWindowRegistry::Factory> &factories()
{
    static QHash<QString, ChildWindowRegistry::Factory> registered;
    return registered;
}

}

bool ChildWindowRegistry::registerWindow(const QString &menuObjectName, const QString &loginName, Factory factory)
{
    // "mnuStaff" with "Personal" passes, "mnuStaff" with "Meldungen" does not. An empty factory is
    // refused too, so a registered entry can be called.
    const AdminMenus::Function *function = AdminMenus::find(menuObjectName);
    if (!function || function->loginName != loginName || !factory)
        return false;
    factories().insert(menuObjectName, std::move(factory));
    return true;
}

bool ChildWindowRegistry::isRegistered(const QString &menuObjectName)
{
    return factories().contains(menuObjectName);
}

ChildWindowRegistry::Factory ChildWindowRegistry::factory(const QString &menuObjectName)
{
    return factories().value(menuObjectName);
}

QStringList ChildWindowRegistry::registeredMenus()
{
    QStringList names = factories().keys();
    // QHash has no fixed order; sorting makes the list the same every time.
    names.sort();
    return names;
}

void ChildWindowRegistry::unregisterWindow(const QString &menuObjectName)
{
    factories().remove(menuObjectName);
}

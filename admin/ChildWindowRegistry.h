#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Where the windows of the "&Module" menu plug into the main window. A window's library
// registers a factory for its menu entry before the main window loads (see docs/admin.md):
//
//   ChildWindowRegistry::registerWindow(QStringLiteral("mnuStaff"), QStringLiteral("Personal"),
//                                       [] { return new frmStaff; });
//
// The main window asks for the entry's password first (its own table, AdminMenus) and calls
// the factory only after a true match, and only when the window is not open yet. The factory
// returns a new top-level widget (no parent), loaded and ready, or null when its loading
// failed; the main window puts it into a child window of its MDI area, deleted when closed.
// An entry without a factory still asks for its password and then opens nothing.
class ChildWindowRegistry
{
public:
    using Factory = std::function<QWidget *()>;

    // False (and nothing registered) when the menu entry is unknown or `loginName` is not the
    // name that guards it; a second registration for an entry replaces the first.
    static bool registerWindow(const QString &menuObjectName, const QString &loginName, Factory factory);
    static bool isRegistered(const QString &menuObjectName);
    // Empty when nothing is registered for the entry.
    static Factory factory(const QString &menuObjectName);
    static QStringList registeredMenus();
    static void unregisterWindow(const QString &menuObjectName);
};

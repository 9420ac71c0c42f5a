#pragma once

#include <QList>
#include <QString>

// The functions of the main window's "&Module" menu that open a child window, with the name
// whose password guards each (empty: no password).
namespace AdminMenus {
struct Function
{
    QString menuObjectName; // "mnuError", ...
    QString loginName;      // "Fehlermeldungen", ... or empty
    QString windowName;     // the window it opens: "frmError", ...
};

const QList<Function> &functions();
// Null when `menuObjectName` names no such function.
const Function *find(const QString &menuObjectName);
}

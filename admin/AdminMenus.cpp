/*
 * Holds one fixed table that ties a menu entry to the name guarding it and to the window it opens,
 * and looks entries up in it by the menu's object name.
 */
#include "AdminMenus.h"

// Built on the first call and never changed afterwards, so references and pointers into it stay
// valid while the program runs.
const QList<AdminMenus::Function> &AdminMenus::functions()
{
    static const QList<Function> table = {
        {QStringLiteral("mnuError"), QStringLiteral("Fehlermeldungen"), QStringLiteral("frmError")},
        {QStringLiteral("mnuPlan"), QStringLiteral("Einsatzplan"), QStringLiteral("frmPlan")},
        {QStringLiteral("mnuDailyPlan"), QString(), QStringLiteral("frmDailyPlan")},
        {QStringLiteral("mnuStaff"), QStringLiteral("Personal"), QStringLiteral("frmStaff")},
        {QStringLiteral("mnuMess"), QStringLiteral("Meldungen"), QStringLiteral("frmMess")},
        {QStringLiteral("mnuEMailParameter"), QString(), QStringLiteral("frmEMailParameter")},
        {QStringLiteral("mnuTel"), QStringLiteral("Telefon"), QStringLiteral("frmTelephone")},
        {QStringLiteral("mnuEinstellungen"), QString(), QStringLiteral("frmEinstellungen")},
        {QStringLiteral("mnuPass"), QStringLiteral("Paßwort"), QStringLiteral("frmAdminPassword")},
    };
    return table;
}

// Compares names exactly, including case. The pointer refers to the shared table, so the caller
// must not delete it.
const AdminMenus::Function *AdminMenus::find(const QString &menuObjectName)
{
    for (const Function &f : functions()) {
        if (f.menuObjectName == menuObjectName)
            return &f;
    }
    return nullptr;
}

#pragma once

#include <QDate>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QDialog;
class QWidget;
class frmPlan;

// Driving the roster windows as a user would, shared by the window suites.
namespace RosterUi {

QObject *findNamed(const QObject &parent, const char *name);
template <typename T>
T *child(const QObject &parent, const char *name)
{
    T *found = qobject_cast<T *>(findNamed(parent, name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QStringList lines(std::initializer_list<const char *> texts);
// Near the left edge: check boxes take clicks on their box and caption only.
void click(QWidget *w);
// Dates and times of the month window's range.
void setRange(frmPlan &w, const QDate &from, const QDate &to, const QString &t1, const QString &t2);
// The person with this number chosen from the month window's list.
void choosePerson(frmPlan &w, const QString &number);
// Types into a combo of a dialog key by key, the dialog active and the combo focused.
void typeInto(QDialog *dialog, const char *combo, const QString &text);

} // namespace RosterUi

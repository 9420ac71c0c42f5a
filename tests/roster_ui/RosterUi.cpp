/*
 * Finds controls by object name and operates them, through simulated mouse and key events or
 * direct setters. Lookups go through child(), which aborts the run when a name or type does not
 * match, so the pointers are used unchecked.
 */
#include "RosterUi.h"

#include "DataCombo.h"
#include "DatePicker.h"
#include "frmPlan.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QtTest>

namespace RosterUi {

QObject *findNamed(const QObject &parent, const char *name)
{
    return parent.findChild<QObject *>(QString::fromLatin1(name));
}

QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(qMin(8, w->width() / 2), w->height() / 2));
}

void setRange(frmPlan &w, const QDate &from, const QDate &to, const QString &t1, const QString &t2)
{
    child<DatePicker>(w, "dtpFrom")->setDate(from);
    child<DatePicker>(w, "dtpTo")->setDate(to);
    QComboBox *cmbFrom = child<QComboBox>(w, "cmbFrom");
    QComboBox *cmbTo = child<QComboBox>(w, "cmbTo");
    // Both boxes are emptied first, or the typed times would join the text already there.
    for (QComboBox *combo : {cmbFrom, cmbTo}) {
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    }
    QTest::keyClicks(cmbFrom->lineEdit(), t1);
    QTest::keyClicks(cmbTo->lineEdit(), t2);
}

void choosePerson(frmPlan &w, const QString &number)
{
    auto *combo = child<DataCombo>(w, "cmbStaff");
    for (int i = 0; i < combo->rows(); ++i) {
        // Column 0 holds the number as text, so "1" does not match "10".
        if (combo->columnText(i, 0) == number) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    qFatal("no such person");
}

void typeInto(QDialog *dialog, const char *combo, const QString &text)
{
    auto *box = child<DataCombo>(*dialog, combo);
    // Focus takes effect in the active window, so activation comes before setFocus().
    QApplication::setActiveWindow(dialog);
    box->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    box->setText(QString());
    // Letter key codes are those of the capitals; the text keeps the case, and Shift goes with a
    // capital.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key(c.toUpper().unicode()), QString(c),
                            c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
}

} // namespace RosterUi

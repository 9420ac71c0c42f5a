/*
 * Shows one day's roster in a three-row grid. The constructor builds the widgets and then runs
 * Form_Load, which opens the window's own connection, sizes and labels the grid and has
 * FillGridDay paint it. Closing the window leads through closeEvent to Form_Unload, which closes
 * the connection; the destructor calls Form_Unload too, for a window destroyed without having been
 * closed.
 */
#include "frmDailyPlan.h"

#include "Procedure.h"
#include "RosterFill.h"
#include "SheetGrid.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

frmDailyPlan::frmDailyPlan(const QString &connectionString, QWidget *parent, const QDate &day)
    : QWidget(parent), m_connectionString(connectionString), m_day(day)
{
    setObjectName(QStringLiteral("frmDailyPlan"));
    setWindowTitle(QStringLiteral("Tagesplan ") + QLocale().toString(day, QLocale::ShortFormat));
    cmdSave = new QPushButton(QStringLiteral("Schließen"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    grdPlan = new SheetGrid(this);
    grdPlan->setObjectName(QStringLiteral("grdPlan"));
    grdPlan->setAccessibleName(windowTitle());
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(cmdSave);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdPlan, 1);
    connect(cmdSave, &QPushButton::clicked, this, &frmDailyPlan::cmdSave_Click);
    // Loading works on grdPlan, so the widgets must exist by now.
    Form_Load();
}

frmDailyPlan::~frmDailyPlan()
{
    Form_Unload();
}

void frmDailyPlan::Form_Load()
{
    Procedure proc("[frmDailyPlan] Private Sub Form_Load()");
    proc.run([&] {
        gcnDailyPlan.open(m_connectionString);
        // The 48 half-hour slots plus a closing column headed 24 over 00.
        grdPlan->setMaxCol(49);
        grdPlan->setMaxRow(3);
        grdPlan->setColWidth(1, 49, SlotColumnWidth);
        grdPlan->setRowHeight(1, 3, 500);
        grdPlan->setHeadingHeight(500);
        grdPlan->setRowHeadingWidth(2500);
        SetSlotHeadings(*grdPlan);
        grdPlan->setRowText(1, QStringLiteral("Bediener"));
        grdPlan->setRowText(2, QStringLiteral("Elektriker"));
        grdPlan->setRowText(3, QStringLiteral("Schlosser"));
        FillGridDay(gcnDailyPlan, m_day, *grdPlan);
    });
}

void frmDailyPlan::Form_Unload()
{
    // After a normal close the destructor arrives here a second time; the flag makes that call do
    // nothing.
    if (m_unloaded)
        return;
    m_unloaded = true;
    Procedure proc("[frmDailyPlan] Private Sub Form_Unload(Cancel As Integer)", {{"Cancel", qint16(0)}});
    // Form_Unload also runs inside the destructor, where an escaping exception would end the
    // program, so a failed close is swallowed.
    try {
        gcnDailyPlan.close();
    } catch (...) {
    }
}

void frmDailyPlan::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    // Accepted regardless of how closing the connection went, so the window can always be closed.
    event->accept();
}

// Despite its name the button saves nothing; it only closes.
void frmDailyPlan::cmdSave_Click()
{
    Procedure proc("[frmDailyPlan] Private Sub cmdSave_Click()");
    proc.run([&] {
        // Inside the main window the child window frame closes, which closes this window first.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            close();
    });
}

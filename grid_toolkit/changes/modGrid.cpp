/*
 * Fills an editable grid from a record set, switches its editing rights and fixed layout, and ends
 * a pending row edit. FillGrid matches grid columns to record fields by name, then adds one row
 * per record, and a progress object can stop it midway. It belongs before clsGridChange::Grid,
 * which expects a filled grid. Nothing is kept here between calls: all state lives in the objects
 * passed in. A null grid is an error for the two switches, but gives false from FillGrid and true
 * from CommitRowChanges.
 */
#include "modGrid.h"

#include "EditGrid.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "RuntimeError.h"
#include "clsAnimation.h"
#include "modDatabase.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>

namespace {

// Dates are written in a fixed form that does not depend on the locale, for example "2024-03-05
// 14:30:00"; fractions of a second are dropped.
QString cellTextOf(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

void requireGrid(const EditGrid *grid)
{
    if (!grid)
        throw RuntimeError(ErrorNumber::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
}

}

bool FillGrid(Recordset I_rsData, EditGrid *I_grdGrid, clsAnimation *I_clsWaiting, bool I_blnRedraw)
{
    Procedure proc("[modGrid] Public Function FillGrid(ByVal I_rsData As ADODB.Recordset, ByVal I_grdGrid As Object, "
                   "Optional I_clsWaiting As clsAnimation = Nothing, Optional I_blnRedraw As Boolean = False) As Boolean",
                   {{"I_blnRedraw", I_blnRedraw}, CallParam::object("I_clsWaiting"), CallParam::object("I_grdGrid"),
                    CallParam::object("I_rsData")});
    if (!I_grdGrid)
        return false;
    I_grdGrid->setFieldSeparator(QStringLiteral("\t"));
    bool result = false;
    try {
        if (I_rsData.isOpen() && !IsRecordsetEmpty(I_rsData)) {
            const int columns = I_grdGrid->cols();
            QList<int> fields;
            // Field positions are looked up once, before the first row, so a column without a
            // matching field raises while no row has been added yet.
            for (int c = 0; c < columns; ++c) {
                const int field = I_rsData.fieldIndex(I_grdGrid->columnName(c));
                if (field < 0)
                    I_rsData.value(I_grdGrid->columnName(c)); // raises "item not found"
                fields.append(field);
            }
            I_rsData.moveFirst();
            qint32 count = 0;
            I_grdGrid->setRedraw(I_blnRedraw);
            bool cancelled = false;
            while (!I_rsData.isEOF() && !cancelled) {
                QStringList values;
                for (int field : std::as_const(fields))
                    values.append(cellTextOf(I_rsData.value(field)));
                // Handlers of other events can run here, between two rows, and then meet a partly
                // filled grid.
                QApplication::processEvents(); // the window stays responsive during a long load
                I_grdGrid->addRow(values);
                I_rsData.moveNext();
                ++count;
                // The count includes the row just added, so the first report is 1. A true answer
                // ends the loop; rows added so far stay, and the result is false.
                if (I_clsWaiting)
                    cancelled = I_clsWaiting->Actual(count);
            }
            result = !cancelled;
        }
        I_grdGrid->moveFirst();
        I_grdGrid->setRedraw(true);
    } catch (const RuntimeError &e) {
        // Both handlers switch drawing on again, since the loop may have run with it off and the
        // grid would otherwise stay frozen.
        I_grdGrid->setRedraw(true);
        ModalSeam::msgBox(e.description(), MsgBoxStyle::OKOnly, QStringLiteral("FillGrid"));
    } catch (const std::exception &e) {
        I_grdGrid->setRedraw(true);
        ModalSeam::msgBox(QString::fromLocal8Bit(e.what()), MsgBoxStyle::OKOnly, QStringLiteral("FillGrid"));
    }
    return result;
}

void SetGridActive(EditGrid *I_grdGrid, bool I_blnON)
{
    Procedure proc("[modGrid] Public Sub SetGridActive(ByVal I_grdGrid As Object, ByVal I_blnON As Boolean)",
                   {{"I_blnON", I_blnON}, CallParam::object("I_grdGrid")});
    proc.run([&] {
        requireGrid(I_grdGrid);
        I_grdGrid->setAllowAddNew(I_blnON);
        I_grdGrid->setAllowDelete(I_blnON);
        I_grdGrid->setAllowUpdate(I_blnON);
        const QPalette system = QApplication::palette();
        // The text colour shows the state to the user and comes from the application palette, so
        // it follows the current colour scheme.
        I_grdGrid->setForeColor(system.color(I_blnON ? QPalette::Highlight : QPalette::ButtonText));
    });
}

void SetGridFixed(EditGrid *I_grdGrid, bool I_blnON)
{
    Procedure proc("[modGrid] Public Sub SetGridFixed(ByVal I_grdGrid As Object, ByVal I_blnON As Boolean)",
                   {{"I_blnON", I_blnON}, CallParam::object("I_grdGrid")});
    proc.run([&] {
        requireGrid(I_grdGrid);
        I_grdGrid->setLayoutFixed(I_blnON);
    });
}

bool CommitRowChanges(EditGrid *I_grdGrid)
{
    Procedure proc("[modGrid] Public Function CommitRowChanges(ByRef I_grdGrid As Object) As Boolean",
                   {CallParam::object("I_grdGrid")});
    // Without a grid there is no row to refuse, so the answer is true; otherwise the grid decides.
    return !I_grdGrid || I_grdGrid->commitRow();
}

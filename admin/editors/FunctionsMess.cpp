/*
 * Loads the message definitions into the grid and writes the recorded edits back, both over the
 * connection gcnMess. FillMessGrid ends by putting a new tracker into gGridMess; SaveChanges later
 * takes its three change sets, has messSave build the statements from them and runs these. The
 * tracker is therefore the link between the two, and it describes the rows of the latest completed
 * load.
 */
#include "FunctionsMess.h"

#include "DbConnection.h"
#include "EditGrid.h"
#include "EditorGlobals.h"
#include "EditorStatements.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "clsAnimation.h"
#include "clsGridChange.h"

#include <QCoreApplication>

namespace {

std::function<void(qint32)> &progressObserver()
{
    // One observer for the whole process, empty until a test sets it; FillMessGrid checks for that
    // before calling it.
    static std::function<void(qint32)> observer;
    return observer;
}

// A Null or empty field shows as one blank; the flag as a check box ("-1" only for 1, the one
// value the watcher sends on).
QString cellOf(const Recordset &rs, int field, bool flag)
{
    const QVariant value = rs.value(field);
    // A stored 2 shows unticked just as 0 or Null does.
    if (flag)
        return !value.isNull() && value.toLongLong() == 1 ? GridCheck::ticked() : GridCheck::unticked();
    const QString text = value.isNull() ? QString() : value.toString();
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

// The waiting dialog closes when this goes, also when the load leaves through the error trap.
struct LoadState
{
    EditGrid &grid;
    std::unique_ptr<clsAnimation> waiting;
    ~LoadState()
    {
        // The normal path has already done both steps; repeating them does no harm, as resetting
        // an empty pointer does nothing.
        waiting.reset();
        grid.setRedraw(true);
    }
};

}

void setFillProgressObserverForTesting(std::function<void(qint32)> observer)
{
    progressObserver() = std::move(observer);
}

void FillMessGrid(EditGrid &Grid)
{
    Procedure proc("[Functions] Public Function FillMessGrid(ByRef Grid As SSOleDBGrid)", {CallParam::object("Grid")});
    proc.run([&] {
        Grid.removeAll();
        Recordset count = gcnMess().openRecordset(QStringLiteral("Select COUNT(*) FROM Meldung"));
        // This counts all of Meldung, while the join below drops definitions without a matching
        // source or action. The total is thus an upper limit for the progress display.
        const qint32 total = count.isEOF() ? 0 : count.value(0).toInt();
        count.close();
        // The fields come in the order of the grid's nine columns, because the loop below fills
        // the cells by position. The number is read twice: once as the hidden ID, once as the
        // editable No. gOrderBy is appended as it stands, so it must be empty or a complete ORDER
        // BY clause.
        Recordset rs = gcnMess().openRecordset(
            QStringLiteral("Select Meldungskennzeichen as ID, Meldungskennzeichen,Meldung , Quelle.Name as Quellename, "
                           "Ausloeser, Aktion.name as AktionName, Meldung.QuelleID, Meldung.AktionID, SMS "
                           "FROM Meldung, Aktion, Quelle  WHERE Meldung.QuelleID = Quelle.ID and "
                           "Meldung.AktionID = Aktion.ID ")
            + gOrderBy);

        LoadState state{Grid, std::make_unique<clsAnimation>()};
        state.waiting->Button(false);
        state.waiting->InfoString(QStringLiteral("Bitte warten, Daten werden geladen...\r\n\r\nDies kann einige Zeit dauern."));
        state.waiting->Animation(QStringLiteral("Build"));
        state.waiting->Min(0);
        state.waiting->Max(total);
        state.waiting->Activate(Grid.window(), 1);

        Grid.setRedraw(false);
        const int flagField = rs.fieldIndex(QStringLiteral("SMS"));
        // Counting starts at 1 and goes up at the end of each pass, so a load of 250 rows reports
        // 100 and 200.
        qint32 counter = 1;
        while (!rs.isEOF()) {
            QStringList values;
            for (int f = 0; f < rs.fieldCount(); ++f)
                values.append(cellOf(rs, f, f == flagField));
            Grid.addRow(values); // by values: a ";" inside a text stays in its cell
            rs.moveNext();
            if (counter % 100 == 0) {
                state.waiting->Actual(counter);
                if (progressObserver())
                    progressObserver()(counter);
                // The loop blocks the event loop; without this call the waiting dialog could not
                // repaint.
                QCoreApplication::processEvents();
            }
            ++counter;
        }
        rs.close();
        state.waiting.reset();
        Grid.setRedraw(true);

        // The tracker is made after the last row is in, so it does not take the loading for edits.
        // An error before this point leaves gGridMess as it was, which frmMess::Form_Load uses to
        // judge the load.
        gGridMess() = std::make_unique<clsGridChange>();
        gGridMess()->Grid(&Grid);
        gGridMess()->Active(true);
    });
}

bool SaveChanges()
{
    Procedure proc("[Functions] Public Function SaveChanges()");
    bool saved = false;
    proc.run([&] {
        clsGridChange *tracker = gGridMess().get();
        if (!tracker) {
            // No tracker means no recorded edits, which counts as saved.
            saved = true;
            return;
        }
        // Nothing here clears the tracker after a success. The callers either reload through
        // FillMessGrid or close the window, so the same change sets are not written twice.
        const std::optional<SaveFailure> failure =
            EditorStatements::messSave(tracker->GetDeleted(), tracker->GetChanged(), tracker->GetInsert()).run(gcnMess());
        if (failure) {
            ModalSeam::msgBox(failure->phaseText + failure->number + QStringLiteral("\r\n") + failure->statement
                                  + QStringLiteral("\r\n") + failure->description,
                              MsgBoxStyle::OKOnly);
            return;
        }
        saved = true;
    });
    return saved;
}

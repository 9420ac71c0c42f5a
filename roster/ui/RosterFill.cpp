/*
 * Carries roster data from the database to the widgets: PaintMonth or PaintDay builds a
 * RosterPicture, and paint copies it into a grid. The person combo is filled by FillCmbStaff,
 * completed by the object from StaffTypeAhead and read back through ChosenStaffNumber.
 * FillGridPlan works on the shared gcnPlan, while FillGridDay and FillCmbStaff read on the
 * connection they are handed.
 */
#include "RosterFill.h"

#include "DbConnection.h"
#include "Procedure.h"
#include "RosterPicture.h"
#include "RuntimeError.h"
#include "SheetGrid.h"
#include "modPlanGlobal.h"

#include "DataCombo.h"
#include "clsSSOleDBIntelliCombo.h"

namespace {
void paint(SheetGrid &grid, const RosterPicture &picture)
{
    // Redraw stays off until the cells are set, so the grid need not repaint for each one.
    grid.setRedraw(false);
    grid.setMaxRow(picture.rows);
    grid.clearCells();
    for (int r = 1; r <= picture.rows; ++r) {
        for (int c = 1; c <= RosterPicture::Columns; ++c) {
            const RosterCell &cell = picture.at(r, c);
            // Pattern 0 means nothing to paint; clearCells has already blanked the cell.
            if (cell.pattern == 0)
                continue;
            grid.setText(r, c, cell.text);
            grid.setPattern(r, c, cell.pattern, cell.fore, cell.back);
        }
    }
    grid.setRedraw(true);
    // Widths come last because they depend on the texts just set.
    grid.setColWidthForTexts(1, grid.maxCol(), SlotColumnWidth);
}
}

void SetSlotHeadings(SheetGrid &Grid)
{
    // Column 18 reads 8 over 30, and column 49, the end of the day, 24 over 00.
    for (int c = 1; c <= 49 && c <= Grid.maxCol(); ++c)
        Grid.setColText(c, QStringLiteral("%1\n%2").arg((c - 1) / 2).arg(c % 2 ? QStringLiteral("00") : QStringLiteral("30")));
}

void FillGridPlan(const QDate &FillDate, SheetGrid &Grid)
{
    Procedure proc("[Functions] Public Sub FillGridPlan(FillDate As Date, Grid As F1Book)",
                   {CallParam::object("Grid"), {"FillDate", FillDate}});
    proc.run([&] {
        DbConnection &cn = gcnPlan();
        if (!cn.isOpen()) {
            // Reopening relies on the path the closed connection still holds; with none, the error
            // comes before the grid is touched.
            if (cn.databasePath().isEmpty())
                throw RuntimeError(ErrorNumber::ConnectionUnusable, QStringLiteral("The roster connection is closed"),
                                   QStringLiteral("FillGridPlan"));
            cn.open(cn.databasePath());
        }
        paint(Grid, PaintMonth(cn, FillDate));
    });
}

void FillGridDay(DbConnection &cn, const QDate &day, SheetGrid &Grid)
{
    paint(Grid, PaintDay(cn, day));
}

void FillCmbStaff(DbConnection &cn, DataCombo &Combo)
{
    Procedure proc("[Functions] Public Sub FillCmbStaff(ByVal Combo As SSDBCombo)", {CallParam::object("Combo")});
    proc.run([&] {
        // The old rows go before the read, so a failing ReadStaff leaves no outdated people to
        // choose from.
        Combo.removeAllRows();
        const std::vector<StaffRow> staff = ReadStaff(cn);
        if (staff.empty())
            return;
        for (const StaffRow &person : staff)
            Combo.addRow(QStringList{person.lfdNr, person.Vorname, person.Name});
        Combo.setRow(0);
        Combo.setText(staff.front().Name);
    });
}

std::unique_ptr<clsSSOleDBIntelliCombo> StaffTypeAhead(DataCombo *Combo)
{
    auto typeAhead = std::make_unique<clsSSOleDBIntelliCombo>();
    typeAhead->Combo(Combo);
    typeAhead->Enabled(true);
    typeAhead->IgnoreCase(true);
    return typeAhead;
}

QString ChosenStaffNumber(const DataCombo &Combo)
{
    const int row = Combo.shownRow();
    return row < 0 ? QString() : Combo.columnText(row, StaffNumberColumn);
}

#include "RosterFill.h"

#include "DbConnection.h"
#include "Procedure.h"
#include "RosterPicture.h"
#include "RuntimeError.h"
#include "SheetGrid.h"
#include "modPlanGlobal.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace {
void paint(SheetGrid &grid, const RosterPicture &picture)
{
    grid.setRedraw(false);
    grid.setMaxRow(picture.rows);
    grid.clearCells();
    for (int r = 1; r <= picture.rows; ++r) {
        for (int c = 1; c <= RosterPicture::Columns; ++c) {
            const RosterCell &cell = picture.at(r, c);
            if (cell.pattern == 0)
                continue;
            grid.setText(r, c, cell.text);
            grid.setPattern(r, c, cell.pattern, cell.fore, cell.back);
        }
    }
    grid.setRedraw(true);
}

constexpr int NumberColumn = 0;
constexpr int NameColumn = 2;
}

void SetSlotHeadings(SheetGrid &Grid)
{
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

void FillCmbStaff(DbConnection &cn, QComboBox &Combo)
{
    Procedure proc("[Functions] Public Sub FillCmbStaff(ByVal Combo As SSDBCombo)", {CallParam::object("Combo")});
    proc.run([&] {
        auto *model = qobject_cast<QStandardItemModel *>(Combo.model());
        if (!model) {
            model = new QStandardItemModel(&Combo);
            Combo.setModel(model);
            auto *view = new QTableView(&Combo);
            view->horizontalHeader()->hide();
            view->verticalHeader()->hide();
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->setShowGrid(false);
            Combo.setView(view);
        }
        model->clear();
        model->setColumnCount(3);
        Combo.setModelColumn(NameColumn);
        const std::vector<StaffRow> staff = ReadStaff(cn);
        for (const StaffRow &person : staff) {
            QList<QStandardItem *> row;
            for (const QString &field : {person.lfdNr, person.Vorname, person.Name}) {
                auto *item = new QStandardItem(field);
                item->setEditable(false);
                row << item;
            }
            row.first()->setData(person.rowText(), Qt::AccessibleDescriptionRole);
            model->appendRow(row);
        }
        if (!staff.empty()) {
            Combo.setCurrentIndex(0);
            if (auto *view = qobject_cast<QTableView *>(Combo.view()))
                view->resizeColumnsToContents();
        }
    });
}

QString ChosenStaffNumber(const QComboBox &Combo)
{
    const int row = Combo.currentIndex();
    if (row < 0)
        return QString();
    return Combo.model()->index(row, NumberColumn).data().toString();
}

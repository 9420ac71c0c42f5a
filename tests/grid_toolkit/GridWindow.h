/*
 * Gives grid tests a ready window: an EditGrid with two rows, a line edit as a second place for
 * the focus, and a count of the grid's change signals. The constructor fills the grid; show() has
 * to follow before keys are typed, because it activates the window and makes a cell current. The
 * selection helpers then read the open cell editor.
 */
#pragma once

#include "EditGrid.h"
#include "GridDropDown.h"
#include "ModalRecorder.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// A window with an editable grid (columns ID hidden, No, Quelle, Aktion, Text; two rows, the
// drop-down cells empty) and a line edit to move the focus to. The grid has the focus.
struct GridWindow
{
    QWidget window;
    EditGrid *grid = new EditGrid(&window);
    QLineEdit *other = new QLineEdit(&window);
    // Declared after window, so it is destroyed before the grid and the model it watches.
    std::unique_ptr<QAbstractItemModelTester> tester;
    int changes = 0;

    GridWindow()
    {
        grid->setObjectName(QStringLiteral("grdMess"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        // Attached before the columns and rows are set, so those model changes are checked as
        // well.
        tester = std::make_unique<QAbstractItemModelTester>(grid->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid->setColumns({QStringLiteral("ID"), QStringLiteral("No"), QStringLiteral("Quelle"), QStringLiteral("Aktion"),
                          QStringLiteral("Text")});
        grid->setColumnVisible(0, false);
        grid->addRow({QStringLiteral("1"), QStringLiteral("10"), QString(), QString(), QStringLiteral("eins")});
        grid->addRow({QStringLiteral("2"), QStringLiteral("20"), QString(), QString(), QStringLiteral("zwei")});
        // Connected after the filling, so changes starts at 0 for the test.
        QObject::connect(grid, &EditGrid::change, grid, [this] { ++changes; });
    }

    void show(int row, int column)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        // A failing QVERIFY returns from show() only; the calling test runs on, already marked as
        // failed.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->setFocus(Qt::OtherFocusReason);
        QVERIFY(grid->setCurrentCell(row, column));
        QCoreApplication::processEvents();
    }

    QLineEdit *editor() const { return qobject_cast<QLineEdit *>(grid->cellEditor()); }
    int selStart() const
    {
        // Without an editor the result is 0. With "Ping" completed from "p" the selection "ing"
        // starts at 1; without a selection the caret position counts.
        QLineEdit *e = editor();
        return !e ? 0 : e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    }
    int selLength() const { return editor() ? static_cast<int>(editor()->selectionLength()) : 0; }
};

// A drop-down list with the given entries in its first column.
inline void fillDropDown(GridDropDown &list, const QStringList &entries)
{
    list.setColumns({QStringLiteral("Name"), QStringLiteral("ID")});
    // IDs count from 1, rows from 0: the second entry is row 1 with ID 2.
    int id = 0;
    for (const QString &entry : entries)
        list.addRow({entry, QString::number(++id)});
}

inline int beeps(const ModalRecorder &modal)
{
    return static_cast<int>(modal.of(ModalRequest::Kind::Beep).size());
}

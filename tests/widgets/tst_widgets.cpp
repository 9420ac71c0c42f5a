#include "DataGrid.h"

#include <QAbstractItemModelTester>
#include <QDialog>
#include <QSignalSpy>
#include <QtTest>

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void linesSplitAtTheFieldSeparator_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("tab") << QStringLiteral("\t") << QStringLiteral("a\tb\tc") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("semicolon, empty fields") << QStringLiteral(";") << QStringLiteral(";;x")
                                                 << QStringList{QString(), QString(), QStringLiteral("x")};
        QTest::newRow("too few fields") << QStringLiteral(";") << QStringLiteral("only")
                                        << QStringList{QStringLiteral("only"), QString(), QString()};
        QTest::newRow("surplus stays in the last") << QStringLiteral(";") << QStringLiteral("a;b;c;d")
                                                   << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c;d")};
        QTest::newRow("long separator, umlauts") << QStringLiteral("||") << QStringLiteral("Störung||Empfänger, Jörg ||")
                                                 << QStringList{QStringLiteral("Störung"), QStringLiteral("Empfänger, Jörg "), QString()};
    }

    void linesSplitAtTheFieldSeparator()
    {
        QFETCH(QString, separator);
        QFETCH(QString, line);
        QFETCH(QStringList, cells);
        DataGrid grid;
        grid.setColumns({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        grid.setFieldSeparator(separator);
        grid.addItem(line);
        QCOMPARE(grid.rows(), 1);
        for (int c = 0; c < cells.size(); ++c)
            QCOMPARE(grid.cellText(0, c), cells.at(c));
        QCOMPARE(grid.model()->data(grid.model()->index(0, 1)).toString(), cells.at(1));
    }

    void redrawOffCollectsSilently()
    {
        DataGrid grid;
        grid.setColumns({QStringLiteral("Zeitstempel"), QStringLiteral("Meldung")});
        grid.addItem(QStringLiteral("old\tline"));
        QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
        grid.setRedraw(false);
        QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
        grid.removeAll();
        for (int i = 0; i < 1000; ++i)
            grid.addItem(QStringLiteral("t%1\tm%1").arg(i));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(grid.rows(), 1000);
        QCOMPARE(grid.model()->rowCount(), 0);
        grid.setRedraw(true);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(grid.model()->rowCount(), 1000);
        QCOMPARE(grid.cellText(999, 1), QStringLiteral("m999"));
        QCOMPARE(grid.columnCaption(1), QStringLiteral("Meldung"));
        grid.removeAll();
        QCOMPARE(grid.model()->rowCount(), 0);
    }

    // Every change, also switching redrawing off and on around others, keeps the model's
    // contract: no reset is left open (an error dialog may show while redrawing is off), none
    // nests in another.
    void modelKeepsItsContract()
    {
        DataGrid grid;
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.setColumns({QStringLiteral("A"), QStringLiteral("B")});
        grid.addItem(QStringLiteral("a\tb"));
        grid.setRedraw(false);
        QCOMPARE(grid.model()->rowCount(), 0);
        grid.addItem(QStringLiteral("c\td"));
        QDialog dialog;
        dialog.show(); // events are processed while redrawing is off
        QCoreApplication::processEvents();
        dialog.hide();
        grid.setColumns({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        grid.addItem(QStringLiteral("e\tf\tg"));
        grid.setRedraw(false);
        grid.removeAll();
        grid.addItem(QStringLiteral("h\ti\tj"));
        grid.setRedraw(true);
        grid.setRedraw(true);
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->data(grid.model()->index(0, 2)).toString(), QStringLiteral("j"));
        grid.addItem(QStringLiteral("k\tl\tm"));
        grid.removeAll();
        QCOMPARE(grid.model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"

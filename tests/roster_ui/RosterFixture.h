#pragma once

#include "DbConnection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// A throw-away alarm database per test, with a few staff rows, and readings of Einsatz that
// tables of cases can compare.
class RosterFixture
{
public:
    RosterFixture();

    // Makes the template once; call from initTestCase.
    void prepare();
    // A fresh copy of the delivered database; returns its path.
    QString freshDatabase();
    const QString &path() const { return m_db; }
    QString folder() const { return m_dir.path(); }

    // Runs one statement on a connection of its own (closed again at once).
    void exec(const QString &sql, const QVariantList &params = {});
    qlonglong scalar(const QString &sql, const QVariantList &params = {});
    // Staff: number, first name, surname, ColBed (a null QVariant for Null).
    void addPerson(const QString &number, const QString &first, const QString &name, const QVariant &colBed = 1);
    // The window suites' staff: 1 Anna Roth (blue), 10 Zoe Zehn (red), 2 Bert Zwei (green).
    void addWindowStaff();
    // Creates the month's slots with every role '0' (outside the code under test).
    void makeMonth(int year, int month);

    // The slots of `column` that hold `number`, per day as runs: "2024-02-28 00:00-02:00,22:00-23:30".
    QStringList held(const QString &number, const QString &column = QStringLiteral("Bediener"));
    // Number of rows per month "YYYY-MM" present, for the months the test names.
    qlonglong monthRows(int year, int month);

private:
    QTemporaryDir m_dir;
    QString m_template;
    QString m_db;
    int m_counter = 0;
};

/*
 * Gives each test its own copy of a template database and fills or reads that copy with SQL.
 * prepare() builds the template, freshDatabase() copies it and points m_db at the copy, and the
 * other helpers work on m_db, so they need both calls first. Each helper opens its own connection
 * and closes it before returning, which leaves no connection of the fixture open while a window
 * works on the same file.
 */
#include "RosterFixture.h"

#include "Recordset.h"
#include "TestDatabase.h"

#include <QDate>
#include <QFile>
#include <QTest>

RosterFixture::RosterFixture() = default;

void RosterFixture::prepare()
{
    m_template = TestDatabase::make(m_dir.filePath(QStringLiteral("template.db")));
}

QString RosterFixture::freshDatabase()
{
    // QFile::copy does not overwrite, so the counter gives each copy a new name: alarm1.db, then
    // alarm2.db.
    m_db = m_dir.filePath(QStringLiteral("alarm%1.db").arg(++m_counter));
    if (!QFile::copy(m_template, m_db))
        qFatal("cannot copy the template database");
    return m_db;
}

void RosterFixture::exec(const QString &sql, const QVariantList &params)
{
    DbConnection cn;
    cn.open(m_db);
    cn.execute(sql, params);
    cn.close();
}

qlonglong RosterFixture::scalar(const QString &sql, const QVariantList &params)
{
    DbConnection cn;
    cn.open(m_db);
    Recordset rs = cn.openRecordset(sql, params);
    // Reads the current row without testing for one, so the query must return a row, as COUNT(*)
    // does.
    const qlonglong value = rs.value(0).toLongLong();
    rs.close();
    cn.close();
    return value;
}

void RosterFixture::addPerson(const QString &number, const QString &first, const QString &name, const QVariant &colBed)
{
    exec(QStringLiteral("INSERT INTO Personal (lfdNr, Vorname, Name, ColBed, ColEl, ColMech) VALUES (?, ?, ?, ?, ?, ?)"),
         {number, first, name, colBed, 0x00FF00, 0xFF0000});
}

void RosterFixture::addWindowStaff()
{
    addPerson(QStringLiteral("1"), QStringLiteral("Anna"), QStringLiteral("Roth"), 255);
    addPerson(QStringLiteral("10"), QStringLiteral("Zoe"), QStringLiteral("Zehn"), 0xFF0000);
    addPerson(QStringLiteral("2"), QStringLiteral("Bert"), QStringLiteral("Zwei"), 0x00FF00);
}

void RosterFixture::makeMonth(int year, int month)
{
    DbConnection cn;
    cn.open(m_db);
    cn.beginTrans();
    const QDate first(year, month, 1);
    for (int d = 0; d < first.daysInMonth(); ++d) {
        const QString date = first.addDays(d).toString(Qt::ISODate);
        // Slot 17 becomes "08:30": 17 / 2 = 8, and an odd slot adds 30 minutes. The zero padding
        // makes text order equal time order, which held() needs for its sorting.
        for (int slot = 0; slot < 48; ++slot)
            cn.execute(QStringLiteral("INSERT INTO Einsatz (Datum, Uhrzeit) VALUES (?, ?)"),
                       {date, QStringLiteral("%1:%2").arg(slot / 2, 2, 10, QLatin1Char('0')).arg(slot % 2 ? 30 : 0, 2, 10, QLatin1Char('0'))});
    }
    cn.commitTrans();
    cn.close();
}

QStringList RosterFixture::held(const QString &number, const QString &column)
{
    DbConnection cn;
    cn.open(m_db);
    // The column name comes from the test itself.
    Recordset rs = cn.openRecordset(
        QStringLiteral("SELECT Datum, Uhrzeit FROM Einsatz WHERE %1 = ? ORDER BY Datum, Uhrzeit").arg(column), {number});
    QStringList days;
    QString day;
    QStringList runs;
    QString runStart;
    QString runLast;
    auto slotIndex = [](const QString &t) { return t.left(2).toInt() * 2 + (t.mid(3) == QLatin1String("30") ? 1 : 0); };
    auto flushRun = [&] {
        if (!runStart.isEmpty())
            runs << runStart + QLatin1Char('-') + runLast;
        runStart.clear();
    };
    auto flushDay = [&] {
        flushRun();
        if (!day.isEmpty())
            days << day + QLatin1Char(' ') + runs.join(QLatin1Char(','));
        runs.clear();
    };
    for (; !rs.isEOF(); rs.moveNext()) {
        const QString d = rs.value(0).toString();
        const QString t = rs.value(1).toString();
        // A new day ends run and day, a gap ends the run alone: 08:00, 08:30, 10:00 are slots 16,
        // 17, 20 and give "08:00-08:30,10:00-10:00".
        if (d != day) {
            flushDay();
            day = d;
        } else if (!runStart.isEmpty() && slotIndex(t) != slotIndex(runLast) + 1) {
            flushRun();
        }
        if (runStart.isEmpty())
            runStart = t;
        runLast = t;
    }
    // No later row closes the last day; without rows, day is empty and the list stays empty.
    flushDay();
    rs.close();
    cn.close();
    return days;
}

qlonglong RosterFixture::monthRows(int year, int month)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM Einsatz WHERE substr(Datum, 1, 7) = ?"),
                  {QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'))});
}

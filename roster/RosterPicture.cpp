/*
 * Turns roster rows into grids of coloured cells for a month or a day, and reads the staff lists.
 * Both painters begin with blank cells and place each Einsatz row by day or role and by its
 * SlotColumn, so a slot without a row stays blank. cellFor supplies text and colour, asking a
 * ColourBook that remembers colours for the length of one painting.
 */
#include "RosterPicture.h"

#include "DbConnection.h"
#include "Feiertage.h"
#include "RosterTypes.h"
#include "SlotTime.h"

#include <QHash>

#include <array>

namespace {
// Colours of one Personal column by number, read at most once per number and painting.
class ColourBook
{
public:
    // The connection and the counter are held by reference and must outlive the book. The painters
    // pass the picture's own counter, and they declare the picture before the book.
    ColourBook(DbConnection &cn, const QString &column, int &lookups) : m_cn(cn), m_column(column), m_lookups(lookups) {}

    quint32 of(const QString &number)
    {
        const auto known = m_colours.constFind(number);
        if (known != m_colours.constEnd())
            return *known;
        ++m_lookups;
        // The column name is one of three fixed names, never outside input.
        Recordset rs = m_cn.openRecordset(QStringLiteral("SELECT %1 FROM Personal WHERE lfdNr = ?").arg(m_column),
                                          {number});
        // Stays in place when the number has no Personal row or its colour is Null.
        quint32 colour = RosterColours::Fallback;
        // Only the low 24 bits are colour: 0x01FF8040 becomes 0xFF8040.
        if (!rs.isEOF() && !rs.value(0).isNull())
            colour = quint32(rs.value(0).toLongLong()) & 0xFFFFFFu;
        rs.close();
        // The fallback is remembered as well, so an unknown number costs one query and not one per
        // slot.
        m_colours.insert(number, colour);
        return colour;
    }

private:
    DbConnection &m_cn;
    QString m_column;
    int &m_lookups;
    QHash<QString, quint32> m_colours;
};

bool hatched(const QDate &day)
{
    // Qt numbers Saturday 6 and Sunday 7, so one comparison covers the weekend and skips the
    // holiday calculation.
    if (day.dayOfWeek() >= Qt::Saturday)
        return true;
    QString name;
    // "NS" is in no state's list: only the holidays of all states count.
    return Feiertag(day, name, QStringLiteral("NS"), false);
}

RosterCell cellFor(const QString &number, int pattern, quint32 back, ColourBook &book)
{
    // An unassigned slot keeps the day's pattern and needs no colour lookup.
    if (number.isEmpty() || number == RosterNobody)
        return {QStringLiteral(" "), pattern, RosterColours::Free, back};
    return {number, pattern, book.of(number), back};
}

// `sql` leaves the roster's nobody out through its one parameter.
std::vector<StaffRow> readStaff(DbConnection &cn, const QString &sql)
{
    std::vector<StaffRow> rows;
    Recordset rs = cn.openRecordset(sql, {QString(RosterNobody)});
    // Fields are read by name because the two staff queries list their columns in different
    // orders.
    for (; !rs.isEOF(); rs.moveNext())
        rows.push_back({rs.value(QStringLiteral("lfdNr")).toString(), rs.value(QStringLiteral("Vorname")).toString(),
                        rs.value(QStringLiteral("Name")).toString()});
    rs.close();
    return rows;
}
}

RosterPicture PaintMonth(DbConnection &cn, const QDate &anyDay)
{
    RosterPicture picture;
    const QDate first(anyDay.year(), anyDay.month(), 1);
    picture.rows = first.daysInMonth();
    picture.cells.assign(size_t(picture.rows * RosterPicture::Columns), RosterCell());
    ColourBook book(cn, QStringLiteral("ColBed"), picture.colourLookups);
    // Indexed by day of the month, with entry 0 unused. Working it out once per day avoids
    // repeating the holiday test for each of the day's 48 slots.
    std::vector<int> patterns(size_t(picture.rows) + 1, 1);
    for (int d = 1; d <= picture.rows; ++d)
        patterns[size_t(d)] = hatched(first.addDays(d - 1)) ? 4 : 1;

    // Both ends are included, hence rows - 1: 1 January plus 30 days is 31 January.
    Recordset rs = cn.openRecordset(
        QStringLiteral("SELECT Datum, Uhrzeit, Bediener FROM Einsatz WHERE Datum >= ? AND Datum <= ? "
                       "ORDER BY Datum, Uhrzeit"),
        {IsoDate(first), IsoDate(first.addDays(picture.rows - 1))});
    for (; !rs.isEOF(); rs.moveNext()) {
        const QDate day = QDate::fromString(rs.value(0).toString(), Qt::ISODate);
        const int column = SlotColumn(rs.value(1).toString());
        // Rows that cannot be placed are skipped. Column 0 must not reach at(), whose columns
        // start at 1: in row 2 it would hit index 47, the last slot of row 1.
        if (!day.isValid() || column == 0)
            continue;
        picture.at(day.day(), column) =
            cellFor(rs.value(2).toString(), patterns[size_t(day.day())], RosterColours::Background, book);
    }
    rs.close();
    return picture;
}

RosterPicture PaintDay(DbConnection &cn, const QDate &day)
{
    RosterPicture picture;
    picture.rows = 3;
    picture.cells.assign(size_t(picture.rows * RosterPicture::Columns), RosterCell());
    // One book per role, since the same person can have a different colour in each. The order
    // matches the role columns of the SELECT, and all three add to the same counter.
    std::array<ColourBook, 3> books = {ColourBook(cn, QStringLiteral("ColBed"), picture.colourLookups),
                                       ColourBook(cn, QStringLiteral("ColEl"), picture.colourLookups),
                                       ColourBook(cn, QStringLiteral("ColMech"), picture.colourLookups)};
    Recordset rs = cn.openRecordset(
        QStringLiteral("SELECT Uhrzeit, Bediener, Elektriker, Schlosser FROM Einsatz WHERE Datum = ? ORDER BY Uhrzeit"),
        {IsoDate(day)});
    for (; !rs.isEOF(); rs.moveNext()) {
        const int column = SlotColumn(rs.value(0).toString());
        if (column == 0)
            continue;
        // Role 0 is field 1 and grid row 1, because field 0 holds the time.
        for (int role = 0; role < 3; ++role)
            picture.at(role + 1, column) =
                cellFor(rs.value(role + 1).toString(), 1, RosterColours::Black, books[size_t(role)]);
    }
    rs.close();
    return picture;
}

QString StaffRow::rowText() const
{
    QString text;
    // An empty field still takes its place, so the number of separators stays the same: "7", ""
    // and "X" give "7; ;X;".
    for (const QString &field : {lfdNr, Vorname, Name})
        text += field.isEmpty() ? QStringLiteral(" ;") : field + QLatin1Char(';');
    return text;
}

std::vector<StaffRow> ReadStaff(DbConnection &cn)
{
    return readStaff(cn, QStringLiteral("SELECT lfdNr, Vorname, Name, ColBed FROM Personal WHERE lfdNr <> ? "
                                        "ORDER BY Name"));
}

std::vector<StaffRow> ReadStaffByNumber(DbConnection &cn)
{
    return readStaff(cn, QStringLiteral("SELECT Name, Vorname, lfdNr FROM Personal WHERE lfdNr <> ? ORDER BY lfdNr"));
}

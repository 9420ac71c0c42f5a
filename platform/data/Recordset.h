#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

class SqliteStatement;

// A record set in the role of the classic data objects: rows with named fields, a current
// record, EOF/BOF, and Null values (a null QVariant).
//
// Three kinds:
//  - forward-only, from a query (DbConnection::openRecordset): streams rows, read-only;
//    moveFirst runs the query again, moving backwards is not supported;
//  - static, from a query: all rows read at open, read-only, any navigation, Filter;
//  - in-memory: fields appended at run time, then open(); AddNew/Update/Delete and Filter.
//
// Copies share one record set, like references to one object. Every misuse throws
// RuntimeError with the familiar number (3021 no current record, 3265 unknown field, ...).
class Recordset
{
public:
    enum class CursorType { ForwardOnly, Static };
    enum class State { Closed, Open };

    Recordset();

    // In-memory record sets: define fields while closed, then open().
    void appendField(const QString &name, QMetaType::Type type = QMetaType::QString);
    void open();
    void close();
    State state() const;
    bool isOpen() const { return state() == State::Open; }
    CursorType cursorType() const;
    bool isReadOnly() const;

    int fieldCount() const;
    QString fieldName(int index) const;
    // The type values of the field are converted to (an in-memory field's appended type).
    QMetaType::Type fieldType(int index) const;
    // Case-insensitive, like SQL column names; -1 when there is no such field.
    int fieldIndex(const QString &name) const;

    bool isEOF() const;
    bool isBOF() const;
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    // Number of (filtered) records; -1 for a forward-only record set.
    int recordCount() const;

    QVariant value(int index) const;
    QVariant value(const QString &field) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }

    // In-memory record sets only. Values are converted to the field's type; a value that
    // does not convert raises 13 (type mismatch). Without addNew() the current record
    // changes at once.
    void setValue(int index, const QVariant &value);
    void setValue(const QString &field, const QVariant &value);
    void addNew();
    void update();
    void cancelUpdate();
    void deleteRecord();

    // Static and in-memory record sets. See FindString.h for the syntax; an empty find string
    // matches no record. A Null field matches no term. clearFilter() shows every record again.
    void setFilter(const QString &findString);
    void clearFilter();
    QString filter() const;

private:
    friend class DbConnection;
    struct Impl;
    static Recordset fromStatement(std::shared_ptr<SqliteStatement> statement, CursorType cursorType);
    std::shared_ptr<Impl> d;
};

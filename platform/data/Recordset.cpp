/*
 * Holds the fields, rows and current record of a record set, filled from a query or by the caller.
 * Rows in memory lie in Impl::rows; navigation runs over view, the indexes of the rows that pass
 * the filter, and pos is a position in view, not in rows. A forward-only set uses neither and
 * reads from the statement's current row, with fwdBOF and fwdEOF in place of pos. A new record
 * waits in buffer until update(), another addNew(), a move or a filter change has
 * commitPendingAdd() store it.
 */
#include "Recordset.h"

#include "FindString.h"
#include "RuntimeError.h"
#include "SqliteStatement.h"

#include <QHash>

#include <vector>

namespace {

using Row = QVector<QVariant>;

// Being noreturn, it lets callers such as field() go on after the check as if it had passed.
[[noreturn]] void raise(long number, const QString &description)
{
    throw RuntimeError(number, description, QStringLiteral("Recordset"));
}

[[noreturn]] void raiseNoCurrentRecord()
{
    raise(ErrorNumber::NoCurrentRecord,
          QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                         "Requested operation requires a current record."));
}

[[noreturn]] void raiseClosed()
{
    raise(ErrorNumber::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
}

[[noreturn]] void raiseReadOnly()
{
    raise(ErrorNumber::NotSupported,
          QStringLiteral("Current Recordset does not support updating. This may be a limitation of "
                         "the provider, or of the selected locktype."));
}

[[noreturn]] void raiseForwardOnly()
{
    raise(ErrorNumber::NotSupported, QStringLiteral("Rowset does not support fetching backward."));
}

}

struct Recordset::Impl
{
    enum class Kind { InMemory, Query };
    enum class Edit { None, Adding };

    Kind kind = Kind::InMemory;
    CursorType cursor = CursorType::Static;
    State state = State::Closed;

    QVector<QString> names;
    QVector<QMetaType::Type> types;
    QHash<QString, int> index; // lower-case name -> position

    // Static and in-memory: every row, and the rows the filter lets through.
    std::vector<Row> rows;
    // Indexes into rows, in ascending order: rebuildView() collects them so, and a committed
    // record has the highest index.
    std::vector<int> view;
    bool filtered = false;
    QString findString;
    QList<FindTerm> terms;
    int pos = -1; // position in view; -1 = BOF, view.size() = EOF
    // After a delete, pos already names the following row. This flag keeps that row from passing
    // for the current record before the caller has moved.
    bool currentDeleted = false;

    Edit edit = Edit::None;
    Row buffer;

    // Forward-only: values are read from the statement's current row when a field is read.
    std::shared_ptr<SqliteStatement> statement;
    bool fwdBOF = true;
    bool fwdEOF = true;

    void addName(const QString &name, QMetaType::Type type)
    {
        // The size of names before the append is the new field's position, so the index entry has
        // to come first.
        index.insert(name.toLower(), names.size());
        names.append(name);
        types.append(type);
    }

    void requireOpen() const
    {
        if (state != State::Open)
            raiseClosed();
    }

    int field(const QString &name) const
    {
        const auto it = index.constFind(name.toLower());
        if (it == index.constEnd())
            raise(ErrorNumber::ItemNotFound,
                  QStringLiteral("Item cannot be found in the collection corresponding to the "
                                 "requested name or ordinal."));
        return it.value();
    }

    void checkField(int i) const
    {
        if (i < 0 || i >= names.size())
            raise(ErrorNumber::ItemNotFound,
                  QStringLiteral("Item cannot be found in the collection corresponding to the "
                                 "requested name or ordinal."));
    }

    bool forwardOnly() const { return kind == Kind::Query && cursor == CursorType::ForwardOnly; }

    bool matches(const Row &row) const
    {
        if (!filtered)
            return true;
        if (terms.isEmpty())
            return false;
        for (const FindTerm &t : terms) {
            // Values are compared as text and case counts: an integer 5 matches '5', but 'abc'
            // does not match ABC. The look-up raises on an unknown field, which setFilter() rules
            // out beforehand.
            const QVariant &v = row.at(field(t.field));
            if (v.isNull() || v.toString() != t.value)
                return false;
        }
        return true;
    }

    void rebuildView()
    {
        view.clear();
        view.reserve(rows.size());
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (matches(rows[static_cast<size_t>(i)]))
                view.push_back(i);
    }

    int viewSize() const { return static_cast<int>(view.size()); }

    // An empty view is at EOF and BOF at once. With three records pos runs from -1 (BOF) through 0
    // to 2 up to 3 (EOF).
    bool eof() const { return forwardOnly() ? fwdEOF : (viewSize() == 0 || pos >= viewSize()); }
    bool bof() const { return forwardOnly() ? fwdBOF : (viewSize() == 0 || pos < 0); }

    const Row &currentRow() const { return const_cast<Impl *>(this)->currentRow(); }

    Row &currentRow()
    {
        // During an add the buffer is the current record, so value() and setValue() reach it
        // without a case of their own.
        if (edit == Edit::Adding)
            return buffer;
        Q_ASSERT(!forwardOnly());
        if (currentDeleted || pos < 0 || pos >= viewSize())
            raiseNoCurrentRecord();
        return rows[static_cast<size_t>(view[static_cast<size_t>(pos)])];
    }

    void fetchNext()
    {
        // fwdBOF is cleared even when there was no row. Callers that fetch the first row therefore
        // set it to fwdEOF afterwards, so that an empty result reports both ends.
        fwdEOF = !statement->step();
        fwdBOF = false;
    }

    QVariant currentValue(int i) const
    {
        if (!forwardOnly())
            return currentRow().at(i);
        if (fwdEOF || fwdBOF)
            raiseNoCurrentRecord();
        return statement->value(i);
    }

    // Stores the record begun by addNew() and makes it current; without one it does nothing, so
    // callers need not check first. The record goes to the end of the view without a rebuild.
    void commitPendingAdd()
    {
        if (edit != Edit::Adding)
            return;
        rows.push_back(buffer);
        buffer.clear();
        edit = Edit::None;
        currentDeleted = false;
        const int added = static_cast<int>(rows.size()) - 1;
        if (matches(rows.back())) {
            view.push_back(added);
            pos = viewSize() - 1;
        } else {
            // The filter hides the new record: it is stored in rows, but the set stands at EOF.
            pos = viewSize();
        }
    }

    // Moves start here, so a pending add is stored before the position changes. It also clears
    // currentDeleted; a method that needs the flag must read it earlier, as moveNext() does.
    void beforeMove()
    {
        requireOpen();
        commitPendingAdd();
        currentDeleted = false;
    }
};

Recordset::Recordset() : d(std::make_shared<Impl>()) {}

Recordset Recordset::fromStatement(std::shared_ptr<SqliteStatement> statement, CursorType cursorType)
{
    Recordset rs;
    Impl &m = *rs.d;
    m.kind = Impl::Kind::Query;
    m.cursor = cursorType;
    const int n = statement->columnCount();
    for (int i = 0; i < n; ++i)
        m.addName(statement->columnName(i), statement->columnType(i));
    m.state = State::Open;
    if (cursorType == CursorType::ForwardOnly) {
        m.statement = std::move(statement);
        m.fetchNext();
        m.fwdBOF = m.fwdEOF;
    } else {
        // A static set copies its rows at once and then finalizes the statement, so later
        // navigation does not touch the query.
        while (statement->step()) {
            Row row(n);
            for (int i = 0; i < n; ++i)
                row[i] = statement->value(i);
            m.rows.push_back(std::move(row));
        }
        statement->finalize();
        m.rebuildView();
        m.pos = m.view.empty() ? -1 : 0;
    }
    return rs;
}

void Recordset::appendField(const QString &name, QMetaType::Type type)
{
    if (d->state == State::Open)
        raise(ErrorNumber::ObjectOpen, QStringLiteral("Operation is not allowed when the object is open."));
    if (d->kind != Impl::Kind::InMemory)
        raiseReadOnly();
    if (name.isEmpty() || d->index.contains(name.toLower()))
        raise(ErrorNumber::InvalidArgument,
              QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in "
                             "conflict with one another."));
    d->addName(name, type);
}

void Recordset::open()
{
    if (d->state == State::Open)
        raise(ErrorNumber::ObjectOpen, QStringLiteral("Operation is not allowed when the object is open."));
    // A closed query set cannot be opened again, as close() has dropped its statement and rows.
    if (d->kind != Impl::Kind::InMemory)
        raiseClosed();
    d->rows.clear();
    d->view.clear();
    d->filtered = false;
    d->terms.clear();
    d->findString.clear();
    d->pos = -1;
    d->edit = Impl::Edit::None;
    d->state = State::Open;
}

// The field definitions stay, so an in-memory set can be opened again and starts empty. A pending
// add is discarded, not stored.
void Recordset::close()
{
    d->requireOpen();
    d->statement.reset();
    d->rows.clear();
    d->view.clear();
    d->edit = Impl::Edit::None;
    d->state = State::Closed;
}

Recordset::State Recordset::state() const { return d->state; }
Recordset::CursorType Recordset::cursorType() const { return d->cursor; }
bool Recordset::isReadOnly() const { return d->kind == Impl::Kind::Query; }
int Recordset::fieldCount() const { return d->names.size(); }

QString Recordset::fieldName(int index) const
{
    d->checkField(index);
    return d->names.at(index);
}

QMetaType::Type Recordset::fieldType(int index) const
{
    d->checkField(index);
    return d->types.at(index);
}

int Recordset::fieldIndex(const QString &name) const
{
    return d->index.value(name.toLower(), -1);
}

bool Recordset::isEOF() const
{
    d->requireOpen();
    // While a record is being added, neither EOF nor BOF is reported, even in an empty set,
    // because the buffer counts as the current record.
    return d->edit == Impl::Edit::None && d->eof();
}

bool Recordset::isBOF() const
{
    d->requireOpen();
    return d->edit == Impl::Edit::None && d->bof();
}

void Recordset::moveFirst()
{
    d->beforeMove();
    if (d->forwardOnly()) {
        d->statement->reset();
        d->fetchNext();
        d->fwdBOF = d->fwdEOF;
        return;
    }
    d->pos = d->view.empty() ? -1 : 0;
}

void Recordset::moveNext()
{
    const bool deleted = d->currentDeleted;
    d->beforeMove();
    if (d->forwardOnly()) {
        // Keeps a statement that has run out of rows from being stepped again.
        if (d->fwdEOF)
            raiseNoCurrentRecord();
        d->fetchNext();
        return;
    }
    if (deleted) // after a delete the following row already stands at this position
        return;
    if (d->eof())
        raiseNoCurrentRecord();
    ++d->pos;
}

void Recordset::movePrevious()
{
    d->beforeMove();
    if (d->forwardOnly())
        raiseForwardOnly();
    if (d->bof())
        raiseNoCurrentRecord();
    // This is right after a delete too: with the record at pos 2 deleted, pos 2 names its
    // follower, and one step back reaches the record before the deleted one.
    --d->pos;
}

void Recordset::moveLast()
{
    d->beforeMove();
    if (d->forwardOnly())
        raiseForwardOnly();
    d->pos = d->view.empty() ? -1 : d->viewSize() - 1;
}

int Recordset::recordCount() const
{
    d->requireOpen();
    // A pending add is not counted until it is committed.
    return d->forwardOnly() ? -1 : d->viewSize();
}

QVariant Recordset::value(int index) const
{
    d->requireOpen();
    d->checkField(index);
    return d->currentValue(index);
}

QVariant Recordset::value(const QString &field) const
{
    d->requireOpen();
    return d->currentValue(d->field(field));
}

void Recordset::setValue(int index, const QVariant &value)
{
    d->requireOpen();
    if (isReadOnly())
        raiseReadOnly();
    d->checkField(index);
    // The conversion works on a copy and raises before the row is touched, so a value that does
    // not convert leaves the old one in place.
    QVariant converted = value;
    if (!value.isNull() && value.metaType().id() != d->types.at(index)) {
        if (!converted.convert(QMetaType(d->types.at(index))))
            raise(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    }
    // A null of a particular type is stored as a plain null QVariant, whatever the field's type.
    if (value.isNull())
        converted = QVariant();
    d->currentRow()[index] = converted;
}

void Recordset::setValue(const QString &field, const QVariant &value)
{
    d->requireOpen();
    setValue(d->field(field), value);
}

void Recordset::addNew()
{
    d->requireOpen();
    if (isReadOnly())
        raiseReadOnly();
    d->commitPendingAdd();
    // Fields that are not set before the commit stay Null.
    d->buffer = Row(d->names.size());
    d->edit = Impl::Edit::Adding;
}

void Recordset::update()
{
    d->requireOpen();
    if (isReadOnly())
        raiseReadOnly();
    // Changes to an existing record are already in rows, so only a pending add is left to store.
    d->commitPendingAdd();
}

void Recordset::cancelUpdate()
{
    d->requireOpen();
    // Only an add can be cancelled; values set on an existing record stay as they are.
    if (d->edit == Impl::Edit::Adding) {
        d->buffer.clear();
        d->edit = Impl::Edit::None;
        d->pos = d->viewSize(); // ADO leaves the record set at the end after a cancelled add
    }
}

void Recordset::deleteRecord()
{
    d->requireOpen();
    if (isReadOnly())
        raiseReadOnly();
    if (d->edit == Impl::Edit::Adding) {
        cancelUpdate();
        return;
    }
    d->currentRow(); // raises when there is none
    const int rowIndex = d->view[static_cast<size_t>(d->pos)];
    d->rows.erase(d->rows.begin() + rowIndex);
    d->view.erase(d->view.begin() + d->pos);
    // Erasing a row moves those behind it down by one, and the view has to follow. With view {1,
    // 3, 4} and pos 1, row 3 goes: the view becomes {1, 4} and then {1, 3}, and pos 1 names the
    // former row 4.
    for (int &r : d->view)
        if (r > rowIndex)
            --r;
    d->currentDeleted = true;
}

void Recordset::setFilter(const QString &findString)
{
    d->requireOpen();
    if (d->forwardOnly())
        raise(ErrorNumber::NotSupported, QStringLiteral("A forward-only record set cannot be filtered."));
    // Parsing and the field check come before the first change, so a bad find string leaves the
    // old filter, the position and a pending add untouched. The add is then committed before the
    // rebuild, so that the new filter applies to it as well.
    QList<FindTerm> terms = parseFindString(findString);
    for (const FindTerm &t : terms)
        d->field(t.field); // unknown fields are an error, not a silent mismatch
    d->commitPendingAdd();
    d->terms = std::move(terms);
    d->findString = findString;
    d->filtered = true;
    d->currentDeleted = false;
    d->rebuildView();
    d->pos = d->view.empty() ? -1 : 0;
}

void Recordset::clearFilter()
{
    d->requireOpen();
    d->commitPendingAdd();
    d->terms.clear();
    d->findString.clear();
    d->filtered = false;
    d->currentDeleted = false;
    d->rebuildView();
    d->pos = d->view.empty() ? -1 : 0;
}

// Returns the text as it was given to setFilter(); open() and clearFilter() empty it.
QString Recordset::filter() const { return d->findString; }

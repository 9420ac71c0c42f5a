#pragma once

#include "Recordset.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

class EditGrid;
struct GridDeleteArgs;

enum GType_clsGridChangeMode : qint32 { GCM_Insert = 1, GCM_Delete = 2, GCM_Change = 3 };

// Records which rows of one editable grid the user inserts, changes and deletes, so that the
// editor owning the grid writes exactly those rows. It acts only in the grid's events.
//
// Five in-memory sets, one text field per grid column (named like the column, Null for an
// empty cell): Insert, Changed and Deleted (one record per row, read by the editors when they
// save), Unchanged (the former values of each changed row) and BeforeUpdate (the row as it was
// when its current edit began).
//
// Rows are told apart by their key: the hidden, unlocked columns. A row with an empty key, or
// with an own key ("1New", "2New", ... given out by this instance and written into the row), is
// new; any other key is an existing database row, whatever it looks like (a stored "3New" is a
// stored row, and no own key equals a key the rows had when the grid was bound). Records are matched by that key, so a row
// keeps one record per set whatever happens to its other cells or its position.
//
// A change is recorded when the grid's row update is final (afterUpdate: every beforeUpdate
// handler has accepted it). While Active is false nothing is recorded and deletes are not
// confirmed. See docs/grid-changes.md.
class clsGridChange : public QObject
{
    Q_OBJECT

public:
    clsGridChange();
    ~clsGridChange() override;
    clsGridChange(const clsGridChange &) = delete;
    clsGridChange &operator=(const clsGridChange &) = delete;

    // Binds the grid (after it was filled) and builds the five sets empty with its columns.
    void Grid(EditGrid *ctlGrid);
    EditGrid *grid() const;

    void ShowChanges();
    // The text ShowChanges shows.
    QString ChangesText();
    void Reset();
    // The sets themselves, not copies.
    Recordset GetInsert() { return m_rsInsert; }
    Recordset GetDeleted() { return m_rsDeleted; }
    Recordset GetChanged() { return m_rsChanged; }
    Recordset GetUnchanged() { return m_rsUnchanged; }
    bool Active() const;
    void Active(bool I_blnFlag);

    // Key arrays hold their key names from the second element on; the first is usually empty.
    // A missing (null or closed) set, a mode other than GCM_Insert/GCM_Delete/GCM_Change, or a
    // key array without a name for deleting or changing answers false and changes nothing. The
    // change set is read, never modified.
    bool MergeRecordsets(Recordset *I_rsChanges, Recordset *O_rsSourceData, const QStringList &I_strKeyField,
                         qint32 lngMode);
    // Deleted, then Changed, then Insert; true only when all three merges succeeded.
    bool Sync(Recordset *O_rsSourceData, const QStringList &I_strKeys);
    // Takes the recorded changes back in the grid. Refuses (false) without a key name from the
    // second element on, or when the grid is not in the add-item mode.
    bool Undo(const QStringList &I_strKeys);
    // Ends the pending row edit; false when the grid's handlers refused the row: the caller
    // must not save (the row is not in the sets).
    bool CommitRowChanges();
    bool HasChanged();
    // True for a key this instance gave out to a new row; keys that came with the rows never are.
    bool IsOwnKey(const QString &key) const;
    static QString SaveStringValue(const QString &I_strData);

    // Inspection.
    Recordset beforeUpdateSet() const { return m_rsBeforeUpdate; }
    qint32 nextOwnKey() const { return m_lngOwnKey; }

private:
    void M_ctlGrid_AfterInsert();
    void M_ctlGrid_AfterUpdate();
    void M_ctlGrid_BeforeDelete(GridDeleteArgs *args);
    void M_ctlGrid_GotFocus();
    void M_ctlGrid_RowEditStarted(int row);
    void InsertRecord(Recordset &O_rsList, int row);
    void InsertSaveRecord(Recordset &O_rsList, const QStringList &values);
    void RemoveInsertRecords();
    QString MakeOwnKey();
    void ClearBeforeUpdateRecords();
    void ClearRecordset(Recordset &O_rsData);
    void KillRecordset(Recordset &O_rsData);
    QString MakeFindString(Recordset &I_rsData);

    QList<int> keyColumns() const;
    bool isNewRow(const QStringList &values) const;
    QString keyFindString(const QStringList &values) const;
    QString valuesFindString(const QStringList &values) const;
    static bool removeFirstMatch(Recordset &set, const QString &findString);

    bool InsertRecordsets(Recordset &I_rsMergeData, Recordset &O_rsSourceData, const QStringList &I_strKeyField);
    bool DeleteRecordsets(Recordset &I_rsMergeData, Recordset &O_rsSourceData, const QStringList &I_strKeyField);
    bool ChangeRecordsets(Recordset &I_rsMergeData, Recordset &O_rsSourceData, const QStringList &I_strKeyField);
    bool CopyRecord(Recordset &I_rsMergeData, Recordset &O_rsSourceData, const QStringList &skipFields = {});
    bool FindRecord(Recordset &I_rsMergeData, Recordset &O_rsSourceData, const QStringList &I_strKeys);
    void AddRecordsetToGrid(Recordset &I_rsData, const QStringList &I_strKeys);
    void UpdateGridData(Recordset &I_rsData, const QStringList &I_strKeys, bool I_blnDelete);

    QPointer<EditGrid> M_ctlGrid;
    QList<QMetaObject::Connection> m_connections;
    Recordset m_rsChanged;
    Recordset m_rsDeleted;
    Recordset m_rsInsert;
    Recordset m_rsBeforeUpdate;
    Recordset m_rsUnchanged;
    qint32 m_lngOwnKey = 1;
    QSet<QString> m_ownKeys;
    QSet<QString> m_loadedKeys;
    bool m_blnActive = true;
    qint32 m_lngLastRow = -1;
    bool m_blnInsertPending = false;
};

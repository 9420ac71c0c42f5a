/*
 * The window for editing message definitions, where the user picks source and action by name while
 * the database stores their ids. Form_Load opens gcnMess, fills the source list and has
 * FillMessGrid load the rows. While a row is edited, the grid's events keep the action list and
 * the two hidden id columns in step with the names, and grdMess_BeforeUpdate looks the ids up once
 * more before the row is accepted. Saving and sorting both commit the pending row first and then
 * write through SaveChanges. m_loaded tells whether the connection is open and the handlers may
 * query it.
 */
#include "frmMess.h"

#include "ChildWindow.h"
#include "DbConnection.h"
#include "EditGrid.h"
#include "EditorGlobals.h"
#include "EditorWindow.h"
#include "FunctionsMess.h"
#include "GridDropDown.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "clsGridChange.h"
#include "clsSSOleDBIntelliGridDropDown.h"
#include "modAdminGlobal.h"
#include "modGrid.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// messValues and messSave read the change sets by these names, so a renamed column has to be
// renamed there too. The captions the user sees are set separately.
const QString colID = QStringLiteral("ID");
const QString colNo = QStringLiteral("No");
const QString colText = QStringLiteral("Text");
const QString colQuelle = QStringLiteral("Quelle");
const QString colAusloeser = QStringLiteral("Auslöser");
const QString colAktion = QStringLiteral("Aktion");
const QString colQuelleID = QStringLiteral("QuelleID");
const QString colAktionID = QStringLiteral("AktionID");
const QString colSMS = QStringLiteral("SMS");

const QString sqlSourceId = QStringLiteral("SELECT ID FROM Quelle WHERE Name = ?");
// Only the actions of the row's own source: a file trigger never gets a ping action.
const QString sqlActionId = QStringLiteral("SELECT ID FROM Aktion WHERE Name = ? AND QuelleID = ?");

// The id of the first row found, none when no row matches.
std::optional<QString> firstId(const QString &sql, const QVariantList &params)
{
    // The caller decides what a missing row means: grdMess_Change leaves the earlier id in place,
    // grdMess_BeforeUpdate writes an empty one.
    Recordset rs = gcnMess().openRecordset(sql, params);
    std::optional<QString> id;
    if (!rs.isEOF())
        id = rs.value(0).toString();
    rs.close();
    return id;
}

}

// Builds the window without touching the database; the rows come with Form_Load.
frmMess::frmMess(QWidget *parent)
    : QWidget(parent)
    , m_lblMess(new QLabel(QStringLiteral("Meldungsereignisse"), this))
    , m_grdMess(new EditGrid(this))
    , m_ddwQuelle(new GridDropDown(this))
    , m_ddwAktion(new GridDropDown(this))
    , m_fraGov(new QFrame(this))
    , m_cmdSave(new QPushButton(QStringLiteral("Speichern"), m_fraGov))
    , m_cmdCancel(new QPushButton(QStringLiteral("Abbrechen"), m_fraGov))
    , m_typeAheadQuelle(new clsSSOleDBIntelliGridDropDown(this))
    , m_typeAheadAktion(new clsSSOleDBIntelliGridDropDown(this))
{
    setObjectName(QStringLiteral("frmMess"));
    setWindowTitle(QStringLiteral("Meldungen parametrieren"));
    resize(820, 460);

    EditorWindow::labelGrid(m_lblMess, QStringLiteral("lblMess"), m_grdMess, QStringLiteral("grdMess"));
    m_grdMess->setFieldSeparator(QStringLiteral(";"));
    m_ddwQuelle->setObjectName(QStringLiteral("ddwQuelle"));
    m_ddwQuelle->setColumns({QStringLiteral("QuelleName")});
    m_ddwQuelle->setColumnCaption(0, QStringLiteral("Name"));
    m_ddwAktion->setObjectName(QStringLiteral("ddwAktion"));
    m_ddwAktion->setColumns({QStringLiteral("AktionName")});
    m_ddwAktion->setColumnCaption(0, QStringLiteral("Name"));
    m_fraGov->setObjectName(QStringLiteral("fraGov"));

    auto *buttons = new QHBoxLayout(m_fraGov);
    EditorWindow::addButtons(buttons, m_cmdSave, m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblMess);
    layout->addWidget(m_grdMess, 1);
    layout->addWidget(m_fraGov);

    // The window's handlers come before the tracker's, which binds at each load.
    connect(m_grdMess, &EditGrid::initColumnProps, this, &frmMess::grdMess_InitColumnProps);
    connect(m_grdMess, &EditGrid::change, this, &frmMess::grdMess_Change);
    connect(m_grdMess, &EditGrid::beforeColUpdate, this, &frmMess::grdMess_BeforeColUpdate);
    connect(m_grdMess, &EditGrid::rowColChange, this, &frmMess::grdMess_RowColChange);
    connect(m_grdMess, &EditGrid::beforeUpdate, this, &frmMess::grdMess_BeforeUpdate);
    connect(m_grdMess, &EditGrid::headClick, this, &frmMess::grdMess_HeadClick);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmMess::cmdSave_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmMess::cmdCancel_Click);

    // The positions 0 to 8 used below follow this order, and so does the select list in
    // FillMessGrid. A column inserted in the middle shifts them all.
    m_grdMess->setColumns({colID, colNo, colText, colQuelle, colAusloeser, colAktion, colQuelleID, colAktionID, colSMS});
    const QStringList captions{colID, colNo, QStringLiteral("Meldetext"), colQuelle, colAusloeser, colAktion,
                               colQuelleID, colAktionID, QStringLiteral("senden")};
    for (int c = 0; c < captions.size(); ++c)
        m_grdMess->setColumnCaption(c, captions.at(c));
    m_grdMess->setColumnVisible(0, false); // the key: the number as loaded
    m_grdMess->setColumnVisible(6, false);
    // The two id columns are filled by the look-ups only, hence hidden and locked.
    m_grdMess->setColumnLocked(6, true);
    m_grdMess->setColumnVisible(7, false);
    m_grdMess->setColumnLocked(7, true);
    m_grdMess->setColumnStyle(8, GridColumnStyle::CheckBox);

    // Typical values each column shows whole even before a row holds them (a trigger is a path
    // or a host); the message text and the trigger take the room a wider window has.
    GridColumnFit &fit = m_grdMess->columnFit();
    fit.setSamples(1, {QStringLiteral("9999")});
    fit.setSamples(2, {QStringLiteral("Kühlhaus 2 Temperatur zu hoch")});
    fit.setSamples(3, {QStringLiteral("Datei"), QStringLiteral("Ping")});
    fit.setSamples(4, {QStringLiteral("/var/spool/alarm/kuehlhaus2.flag")});
    fit.setSamples(5, {QStringLiteral("Rechner antwortet nicht mehr")});
    fit.setTextColumn(2);
    fit.setTextColumn(4);
    m_grdMess->fitColumns();
}

frmMess::~frmMess()
{
    // closeEvent may have unloaded already; m_loaded is then false and the shared tracker and
    // connection are left alone.
    if (m_loaded)
        Form_Unload();
}

bool frmMess::Form_Load()
{
    Procedure proc("[frmMess] Private Sub Form_Load()");
    proc.run([&] {
        gcnMess().open(gConnectionString);
        // Set as soon as the connection is open, so that it is closed again even when a later step
        // of the load fails. If open itself throws, there is nothing to unload.
        m_loaded = true;
        // FillMessGrid appends this text to its query, so it has to be set before the call below.
        // With the sort column at 1, the first click on the text column starts ascending, whatever
        // direction gSortDesc still holds.
        gOrderBy = QStringLiteral(" ORDER BY MeldungsKennzeichen");
        gSortColumn = 1;
        for (clsSSOleDBIntelliGridDropDown *typeAhead : {m_typeAheadQuelle, m_typeAheadAktion}) {
            typeAhead->Grid(m_grdMess);
            typeAhead->Enabled(true);
            typeAhead->IgnoreCase(true);
        }
        SetGridFixed(m_grdMess, true);
        SetGridActive(m_grdMess, true);

        m_ddwQuelle->removeAll();
        // Only active sources are offered for choice. Rows that already use an inactive one still
        // appear, since FillMessGrid does not look at aktiv.
        Recordset rs = gcnMess().openRecordset(
            QStringLiteral("SELECT ID, Name, Aktiv FROM Quelle where aktiv = true ORDER BY ID, NAME, AKTIV"));
        // The two fixed names keep their room in the column even when neither is among the active
        // sources.
        QStringList sources{QStringLiteral("Datei"), QStringLiteral("Ping")};
        while (!rs.isEOF()) {
            m_ddwQuelle->addRow({rs.value(QStringLiteral("Name")).toString()});
            sources.append(rs.value(QStringLiteral("Name")).toString());
            rs.moveNext();
        }
        rs.close();
        m_grdMess->columnFit().setSamples(3, sources); // every source offered is shown whole
        // The actions depend on the source of the current row, so grdMess_RowColChange and
        // grdMess_BeforeColUpdate fill this list later.
        m_ddwAktion->removeAll();

        FillMessGrid(*m_grdMess);
        m_grdMess->fitColumns();
        m_grdMess->setFocus();
    });
    // m_loaded alone proves only that the connection was opened. FillMessGrid binds the tracker as
    // its last step, so a tracker bound to this very grid shows that the rows arrived too.
    return m_loaded && gGridMess() && gGridMess()->grid() == m_grdMess;
}

void frmMess::Form_Unload()
{
    // Cleared first, so that grid events raised while unloading return before they query the
    // closing connection.
    m_loaded = false;
    EditorWindow::unload(gGridMess(), gcnMess());
}

void frmMess::closeEvent(QCloseEvent *event)
{
    if (m_loaded)
        Form_Unload();
    event->accept();
}

void frmMess::grdMess_InitColumnProps()
{
    Procedure proc("[frmMess] Private Sub grdMess_InitColumnProps()");
    proc.run([&] {
        // The columns are found by name here, so these links survive a change of the column order.
        m_grdMess->setColumnDropDown(m_grdMess->columnIndex(colQuelle), m_ddwQuelle);
        m_typeAheadQuelle->AddDropDown(m_ddwQuelle);
        m_grdMess->setColumnDropDown(m_grdMess->columnIndex(colAktion), m_ddwAktion);
        m_typeAheadAktion->AddDropDown(m_ddwAktion);
    });
}

void frmMess::grdMess_Change()
{
    Procedure proc("[frmMess] Private Sub grdMess_Change()");
    proc.run([&] {
        if (!m_loaded)
            return;
        const int row = m_grdMess->row();
        const QString column = m_grdMess->columnName(m_grdMess->col());
        QString sql;
        // The active text is what is being typed, which the cell itself need not hold yet.
        QVariantList params{m_grdMess->activeText()};
        QString target;
        if (column == colQuelle) {
            sql = sqlSourceId;
            target = colQuelleID;
        } else if (column == colAktion) {
            sql = sqlActionId;
            // FillMessGrid shows an empty field as one blank, which must not go into the query as
            // an id.
            params << m_grdMess->cellText(row, colQuelleID).trimmed();
            target = colAktionID;
        } else {
            return;
        }
        // While "Pin" matches no source the hidden id stays as it was; once the text reads "Ping"
        // and such a source exists, its id is written. grdMess_BeforeUpdate later removes an id
        // that no longer fits the name.
        if (const std::optional<QString> id = firstId(sql, params))
            m_grdMess->setCellText(row, m_grdMess->columnIndex(target), *id);
    });
}

void frmMess::fillActions(const QString &sql, const QVariant &value)
{
    // Replaces the whole list. The query needs exactly one placeholder, for the source's name or
    // id, and the action's name as its first field.
    m_ddwAktion->removeAll();
    Recordset rs = gcnMess().openRecordset(sql, {value});
    while (!rs.isEOF()) {
        m_ddwAktion->addRow({rs.value(0).toString()});
        rs.moveNext();
    }
    rs.close();
}

void frmMess::grdMess_BeforeColUpdate(int ColIndex, const QString &OldValue, GridCancel *Cancel)
{
    Procedure proc("[frmMess] Private Sub grdMess_BeforeColUpdate(ByVal ColIndex As Integer, ByVal OldValue As Variant, "
                   "Cancel As Integer)",
                   {{"Cancel", int(Cancel->cancel)}, {"OldValue", OldValue}, {"ColIndex", ColIndex}});
    proc.run([&] {
        if (!m_loaded)
            return;
        // Only a new source affects another column: it decides which actions are allowed.
        if (m_grdMess->columnName(ColIndex) != colQuelle)
            return;
        const int row = m_grdMess->row();
        const QString source = m_grdMess->cellText(row, ColIndex);
        // Choosing the same source again keeps the row's action.
        if (source == OldValue)
            return;
        // The look-up goes by the name just entered, as the hidden id may still belong to the
        // former source. IN also copes with a name that matches no source or several.
        fillActions(QStringLiteral("SELECT Name FROM Aktion WHERE QuelleID IN (SELECT ID FROM Quelle WHERE Name = ?) "
                                   "ORDER BY Name"),
                    source);
        // The action belonged to the former source: it has to be chosen again.
        m_grdMess->setCellText(row, m_grdMess->columnIndex(colAktion), QString());
        // With the id empty, grdMess_BeforeUpdate refuses the row until an action of the new
        // source is chosen.
        m_grdMess->setCellText(row, m_grdMess->columnIndex(colAktionID), QString());
    });
}

void frmMess::grdMess_RowColChange(int LastRow, int LastCol)
{
    Procedure proc("[frmMess] Private Sub grdMess_RowColChange(LastRow As Variant, ByVal LastCol As Integer)",
                   {{"LastCol", LastCol}, {"LastRow", LastRow}});
    proc.run([&] {
        if (!m_loaded)
            return;
        // Moving between cells of one row keeps the list, as the source is the same.
        if (LastRow == m_grdMess->row())
            return;
        // Emptied before the source is known, so a new row without one offers no actions left over
        // from the row before.
        m_ddwAktion->removeAll();
        const QString source = m_grdMess->cellText(m_grdMess->row(), colQuelleID).trimmed();
        if (!source.isEmpty())
            fillActions(QStringLiteral("SELECT Name FROM Aktion WHERE QuelleID = ? ORDER BY Name"), source);
    });
}

void frmMess::grdMess_BeforeUpdate(GridCancel *Cancel)
{
    // The last check before a row is accepted: it renews both ids from the names, then demands
    // that the required cells are filled. Setting Cancel refuses the row.
    Procedure proc("[frmMess] Private Sub grdMess_BeforeUpdate(Cancel As Integer)", {{"Cancel", int(Cancel->cancel)}});
    proc.run([&] {
        const int row = m_grdMess->row();
        if (m_loaded) {
            // The ids are found again from the names the row shows: a typed or pasted name that
            // matches nothing leaves the id of the earlier choice behind, and the row would be
            // stored with a source or action nobody chose. No match gives an empty id.
            const bool cancelled = Cancel->cancel;
            Cancel->cancel = true; // a failed look-up keeps the row from being stored
            const QString source = firstId(sqlSourceId, {m_grdMess->cellText(row, colQuelle)}).value_or(QString());
            // An action is only looked up within its source. A mistyped source "Png" gives two
            // empty ids, and the loop below refuses the row.
            const QString action =
                source.isEmpty() ? QString()
                                 : firstId(sqlActionId, {m_grdMess->cellText(row, colAktion), source}).value_or(QString());
            m_grdMess->setCellText(row, m_grdMess->columnIndex(colQuelleID), source);
            m_grdMess->setCellText(row, m_grdMess->columnIndex(colAktionID), action);
            // Puts back the value found on entry rather than false, so a refusal made before this
            // handler still holds.
            Cancel->cancel = cancelled;
        }
        // The ids are tested in place of the names, so a name that matches nothing counts as
        // missing. The loop stops at the first empty cell and the user gets one message, not one
        // per cell.
        for (const QString &column : {colNo, colText, colQuelleID, colAusloeser, colAktionID}) {
            if (m_grdMess->cellText(row, column).isEmpty()) {
                Cancel->cancel = true;
                ModalSeam::msgBox(QStringLiteral("Bitte Ereignisdaten komplett ausfüllen (No, Text, Quelle, Auslöser, Aktion)"),
                                  MsgBoxStyle::Exclamation | MsgBoxStyle::OKOnly);
                return;
            }
        }
    });
}

void frmMess::grdMess_HeadClick(int ColIndex)
{
    Procedure proc("[frmMess] Private Sub grdMess_HeadClick(ByVal ColIndex As Integer)", {{"ColIndex", ColIndex}});
    proc.run([&] {
        // A refused row or a failed save keeps the grid as it is: a reload would drop the edits.
        if (!CommitRowChanges(m_grdMess) || !SaveChanges())
            return;
        // Only the message text changes the order. The first click sorts ascending, the second
        // adds DESC, the third removes it again. A click on another header still saves and
        // reloads, in the order already set.
        if (ColIndex == 2) {
            if (gSortColumn == 2)
                gSortDesc = gSortDesc.isEmpty() ? QStringLiteral(" DESC") : QString();
            else
                gSortDesc.clear();
            gSortColumn = 2;
            gOrderBy = QStringLiteral(" ORDER BY Meldung") + gSortDesc;
        }
        // The reload brings a fresh tracker and also renews the hidden IDs: a number changed from
        // 5 to 8 has just been stored, and the next save must find the row by 8.
        FillMessGrid(*m_grdMess);
        m_grdMess->fitColumns();
    });
}

void frmMess::cmdSave_Click()
{
    Procedure proc("[frmMess] Private Sub cmdSave_Click()");
    proc.run([&] {
        // A refused row stays for correction; a failed save keeps the window with its edits.
        if (!CommitRowChanges(m_grdMess) || !SaveChanges())
            return;
        // Reached only after everything was stored, so no question about dropped changes is
        // needed.
        closeChildWindow(this);
    });
}

void frmMess::cmdCancel_Click()
{
    Procedure proc("[frmMess] Private Sub cmdCancel_Click()");
    proc.run([&] {
        // The tracker is null when the load failed early; mayDiscard then agrees without asking.
        if (EditorWindow::mayDiscard(gGridMess().get()))
            closeChildWindow(this);
    });
}

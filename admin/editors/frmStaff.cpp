/*
 * Edits the table Personal in a grid. Form_Load opens the connection, fills the grid and only then
 * binds the change tracker; the grid's events check or warn while rows are edited; cmdSave_Click
 * turns the tracker's deleted, changed and inserted rows into statements and closes the window if
 * they succeed. The hidden ID column keeps each number as loaded beside the editable lfdNr, so a
 * renumbered person can still be found under the old number. The connection gcnStaff() and the
 * tracker gGridStaff() live outside the window object, and m_loaded records whether they still
 * have to be released.
 */
#include "frmStaff.h"

#include "ChildWindow.h"
#include "DbConnection.h"
#include "EditGrid.h"
#include "EditorGlobals.h"
#include "EditorStatements.h"
#include "EditorWindow.h"
#include "GridDropDown.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "ProgramFolder.h"
#include "RosterSlots.h"
#include "SheetColor.h"
#include "SmsSettings.h"
#include "clsGridChange.h"
#include "modAdminGlobal.h"
#include "modGrid.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// The position in this list is the column's index in the grid. The SELECT in Form_Load uses the
// same names but in another order, so code here looks columns up by name instead of counting.
const QStringList columnNames{QStringLiteral("lfdNr"),   QStringLiteral("Vorname"),      QStringLiteral("Name"),
                              QStringLiteral("Strasse"), QStringLiteral("PLZ"),          QStringLiteral("Ort"),
                              QStringLiteral("fon"),     QStringLiteral("SMS_Anbieter"), QStringLiteral("SMSAktiv"),
                              QStringLiteral("EMailAdresse"), QStringLiteral("EMailAktiv"), QStringLiteral("ColBed"),
                              QStringLiteral("ID")};
// Matched to columnNames by position: index 7 is SMS_Anbieter shown as "SMS Dienst", index 11 is
// ColBed shown as "Farbe". A column added or moved in one list must be added or moved in the
// other.
const QStringList columnCaptions{QStringLiteral("No."),     QStringLiteral("Vorname"),        QStringLiteral("Name"),
                                 QStringLiteral("Strasse"), QStringLiteral("PLZ"),            QStringLiteral("Ort"),
                                 QStringLiteral("Telefon"), QStringLiteral("SMS Dienst"),     QStringLiteral("SMS"),
                                 QStringLiteral("E-Mail Adresse"), QStringLiteral("E-Mail"), QStringLiteral("Farbe"),
                                 QStringLiteral("ID")};

// Returned by reference so that overrideNowForTesting can replace the function. While it is empty,
// now() uses the system clock.
std::function<QDateTime()> &nowSource()
{
    static std::function<QDateTime()> now;
    return now;
}

// The first call only tests whether a function is set; the second fetches it and the last pair of
// brackets runs it.
QDateTime now()
{
    return nowSource() ? nowSource()() : QDateTime::currentDateTime();
}

// The number of a stored person: any key but the ones the tracker gave out to new rows.
bool isLoadedKey(const QString &key)
{
    // Without a tracker there are no keys of its own to exclude, so every key that is not empty
    // counts as loaded.
    return !key.isEmpty() && !(gGridStaff() && gGridStaff()->IsOwnKey(key));
}

// A whole number from 1 up in digits alone. RosterNobody ("0") is the roster's "nobody", and any
// other form ("07", " 7", "5New") would be a second spelling of a number or collide with the
// tracker's keys.
bool isPersonNumber(const QString &number)
{
    // Static, so the pattern is built once and not for each row. "7" and "10" match; "0", "07" and
    // an empty text do not.
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]*$"));
    return digits.match(number).hasMatch();
}

}

// The replacement holds for every staff window until the next call. An empty function brings the
// system clock back.
void frmStaff::overrideNowForTesting(std::function<QDateTime()> now)
{
    nowSource() = std::move(now);
}

// Builds and connects the widgets but opens no connection; rows come with Form_Load. The buttons
// are children of m_fraGov, so that member must stay declared before them in the class.
frmStaff::frmStaff(QWidget *parent)
    : QWidget(parent)
    , m_lblStaff(new QLabel(QStringLiteral("Personaldaten"), this))
    , m_grdStaff(new EditGrid(this))
    , m_ddwSMS(new GridDropDown(this))
    , m_fraGov(new QFrame(this))
    , m_cmdSave(new QPushButton(QStringLiteral("Speichern"), m_fraGov))
    , m_cmdCancel(new QPushButton(QStringLiteral("Abbrechen"), m_fraGov))
{
    setObjectName(QStringLiteral("frmStaff"));
    setWindowTitle(QStringLiteral("Personal"));
    resize(980, 460);

    EditorWindow::labelGrid(m_lblStaff, QStringLiteral("lblStaff"), m_grdStaff, QStringLiteral("grdStaff"));
    m_ddwSMS->setObjectName(QStringLiteral("ddwSMS"));
    m_ddwSMS->setColumns({QStringLiteral("SMSService")});
    m_ddwSMS->setColumnCaption(0, QStringLiteral("Anbieter"));
    m_fraGov->setObjectName(QStringLiteral("fraGov"));

    auto *buttons = new QHBoxLayout(m_fraGov);
    EditorWindow::addButtons(buttons, m_cmdSave, m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblStaff);
    layout->addWidget(m_grdStaff, 1);
    layout->addWidget(m_fraGov);

    // The window's handlers come before the tracker's, which binds at the load.
    connect(m_grdStaff, &EditGrid::initColumnProps, this, &frmStaff::grdStaff_InitColumnProps);
    connect(m_grdStaff, &EditGrid::afterColUpdate, this, &frmStaff::grdStaff_AfterColUpdate);
    connect(m_grdStaff, &EditGrid::beforeUpdate, this, &frmStaff::grdStaff_BeforeUpdate);
    connect(m_grdStaff, &EditGrid::beforeDelete, this, &frmStaff::grdStaff_BeforeDelete);
    connect(m_grdStaff, &EditGrid::btnClick, this, &frmStaff::grdStaff_BtnClick);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmStaff::cmdSave_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmStaff::cmdCancel_Click);

    // The names come first because the captions, styles and samples below address columns that
    // must already exist, mostly through columnIndex().
    m_grdStaff->setColumns(columnNames);
    for (int c = 0; c < columnCaptions.size(); ++c)
        m_grdStaff->setColumnCaption(c, columnCaptions.at(c));
    m_grdStaff->setColumnStyle(m_grdStaff->columnIndex(QStringLiteral("SMSAktiv")), GridColumnStyle::CheckBox);
    m_grdStaff->setColumnStyle(m_grdStaff->columnIndex(QStringLiteral("EMailAktiv")), GridColumnStyle::CheckBox);
    m_grdStaff->setColumnStyle(m_grdStaff->columnIndex(QStringLiteral("ColBed")), GridColumnStyle::Button);
    m_grdStaff->setColumnVisible(m_grdStaff->columnIndex(QStringLiteral("ID")), false); // the key: the number as loaded

    // Typical values each column shows whole even before a row holds them; names, addresses and
    // the e-mail address take the room a wider window has.
    GridColumnFit &fit = m_grdStaff->columnFit();
    // Sets one sample value for a column and marks whether the column is one of those that share
    // the spare width.
    const auto sample = [&](const char *column, const QString &value, bool text) {
        const int c = m_grdStaff->columnIndex(QLatin1String(column));
        fit.setSamples(c, {value});
        fit.setTextColumn(c, text);
    };
    sample("lfdNr", QStringLiteral("9999"), false);
    sample("Vorname", QStringLiteral("Anna-Katharina"), true);
    sample("Name", QStringLiteral("Schwarzenberger"), true);
    sample("Strasse", QStringLiteral("Friedrichstraße 123a"), true);
    sample("PLZ", QStringLiteral("99999"), false);
    sample("Ort", QStringLiteral("Frankfurt am Main"), true);
    sample("fon", QStringLiteral("+491701234567"), false);
    sample("EMailAdresse", QStringLiteral("anna.albers@example.test"), true);
    sample("ColBed", QStringLiteral("16777215"), false);
    m_grdStaff->fitColumns();
}

// Covers a window destroyed without a close event. After closeEvent m_loaded is already false and
// nothing is released twice.
frmStaff::~frmStaff()
{
    if (m_loaded)
        Form_Unload();
}

// The result is worked out from the state reached, not from a return value of the steps. If the
// query throws after the connection was opened, m_loaded is true but no tracker was bound to this
// grid, so the result is still false.
bool frmStaff::Form_Load()
{
    Procedure proc("[frmStaff] Private Sub Form_Load()");
    proc.run([&] {
        gcnStaff().open(gConnectionString);
        // Set directly after the open, so that a failure in any later step still leads to
        // Form_Unload and the connection is released.
        m_loaded = true;
        SetGridFixed(m_grdStaff, true);
        SetGridActive(m_grdStaff, true);
        m_grdStaff->removeAll();
        // The flags become check boxes: any value but 0 is on.
        Recordset rs = gcnStaff().openRecordset(QStringLiteral(
            "SELECT lfdNr as ID, lfdNr,Vorname, Name, Strasse, PLZ, Ort, fon, SMS_Anbieter, ColBed, "
            "CASE WHEN IFNULL(SMSAktiv, 0) <> 0 THEN -1 ELSE 0 END AS SMSAktiv, EMailAdresse, "
            "CASE WHEN IFNULL(EMailAktiv, 0) <> 0 THEN -1 ELSE 0 END AS EMailAktiv "
            "FROM Personal ORDER BY length(lfdnr) asc, lfdNr asc"));
        // The rows arrive sorted by the length of the number and then by the number, which puts 9
        // before 10 even where the column is compared as text.
        FillGrid(rs, m_grdStaff, nullptr, false);
        rs.close();
        m_grdStaff->fitColumns();
        // Created after the fill, so the tracker does not witness the loading of the rows, only
        // what happens to them afterwards.
        gGridStaff() = std::make_unique<clsGridChange>();
        gGridStaff()->Grid(m_grdStaff);
        gGridStaff()->Active(true);
    });
    // Comparing the grid matters because gGridStaff() is shared: a tracker bound to another
    // window's grid does not count as a successful load.
    return m_loaded && gGridStaff() && gGridStaff()->grid() == m_grdStaff;
}

// The flag is cleared first, so that neither closeEvent nor the destructor can start a second
// unload.
void frmStaff::Form_Unload()
{
    m_loaded = false;
    EditorWindow::unload(gGridStaff(), gcnStaff());
}

void frmStaff::closeEvent(QCloseEvent *event)
{
    if (m_loaded)
        Form_Unload();
    event->accept();
}

// Fills the SMS service list. It is emptied first, so a repeated event does not list the services
// twice.
void frmStaff::grdStaff_InitColumnProps()
{
    Procedure proc("[frmStaff] Private Sub grdStaff_InitColumnProps()");
    proc.run([&] {
        m_grdStaff->setColumnDropDown(m_grdStaff->columnIndex(QStringLiteral("SMS_Anbieter")), m_ddwSMS);
        m_ddwSMS->removeAll();
        // The service names from the SMS component's settings file; the component itself is the
        // watcher's and stays untouched.
        SmsSettings settings;
        settings.load(ProgramFolder::path());
        // The counter members are qint16, so the count is capped at their maximum. Without the cap
        // 40000 would turn into -25536 and the loop would add no service at all.
        m_intServiceCount = qint16(qMin(settings.serviceCount(), 32767));
        // These names only measure the column width. The fixed first entry gives the column a
        // sensible width even when the settings file offers no service; it is not added to the
        // list itself.
        QStringList names{QStringLiteral("Vodafone D2")};
        for (m_intService = 0; m_intService < m_intServiceCount; ++m_intService) {
            m_ddwSMS->addRow({settings.serviceName(m_intService)});
            names.append(settings.serviceName(m_intService));
        }
        // Every service offered is shown whole in the column.
        m_grdStaff->columnFit().setSamples(m_grdStaff->columnIndex(QStringLiteral("SMS_Anbieter")), names);
    });
}

// Runs after a cell was changed and only informs: the new value stays whatever the message says.
// The checks look at the column just edited, so at most one message belongs to one change.
void frmStaff::grdStaff_AfterColUpdate(int ColIndex)
{
    Procedure proc("[frmStaff] Private Sub grdStaff_AfterColUpdate(ByVal ColIndex As Integer)", {{"ColIndex", ColIndex}});
    proc.run([&] {
        const int row = m_grdStaff->row();
        const QString column = m_grdStaff->columnName(ColIndex);
        const auto cell = [&](const char *name) { return m_grdStaff->cellText(row, QString::fromLatin1(name)); };
        // An empty cell counts as off, just like the unticked value; anything else is on.
        const auto isOn = [](const QString &text) { return !text.isEmpty() && text != GridCheck::unticked(); };
        if (column == QLatin1String("SMSAktiv") && isOn(cell("SMSAktiv"))
            && (cell("SMS_Anbieter").isEmpty() || cell("fon").isEmpty())) {
            ModalSeam::msgBox(QStringLiteral("Wenn SMS aktiviert ist, muss in der Spalte SMS Dienst und in der Spalte "
                                             "Telefon ein Eintrag vorhanden sein!"),
                              MsgBoxStyle::Exclamation | MsgBoxStyle::OKOnly);
        } else if (column == QLatin1String("EMailAktiv") && isOn(cell("EMailAktiv")) && cell("EMailAdresse").isEmpty()) {
            ModalSeam::msgBox(
                QStringLiteral("Wenn EMail aktiviert ist, muss in der Spalte EMail-Adresse ein Eintrag vorhanden sein!"),
                MsgBoxStyle::Exclamation | MsgBoxStyle::OKOnly);
        } else if (column == QLatin1String("lfdNr") && isLoadedKey(cell("ID")) && cell("lfdNr") != cell("ID")) {
            // The roster is asked for the old number. If person 12 is renumbered to 15, the slots
            // still entered for 12 are the ones that lose their person.
            warnRosterSlots(cell("ID"), QStringLiteral("Mit der neuen Nummer verweisen diese Einsatzzeiten auf niemanden."));
        }
    });
}

// Setting Cancel refuses the row. The phone, SMS and e-mail columns may stay empty; number, name
// and address may not.
void frmStaff::grdStaff_BeforeUpdate(GridCancel *Cancel)
{
    Procedure proc("[frmStaff] Private Sub grdStaff_BeforeUpdate(Cancel As Integer)", {{"Cancel", int(Cancel->cancel)}});
    proc.run([&] {
        const int row = m_grdStaff->row();
        for (const char *column : {"lfdNr", "Vorname", "Name", "Strasse", "PLZ", "Ort"}) {
            if (m_grdStaff->cellText(row, QString::fromLatin1(column)).isEmpty()) {
                Cancel->cancel = true;
                ModalSeam::msgBox(QStringLiteral("Bitte Personaldaten komplett ausfüllen (No, Vorname, Name, Strasse, PLZ, Ort)"),
                                  MsgBoxStyle::Exclamation | MsgBoxStyle::OKOnly);
                // Stops at the first empty column, so a row with three gaps gives one message. The
                // number's form is only checked once the row is complete.
                return;
            }
        }
        if (!isPersonNumber(m_grdStaff->cellText(row, QStringLiteral("lfdNr")))) {
            Cancel->cancel = true;
            ModalSeam::msgBox(QStringLiteral("Bitte in der Spalte No. eine ganze Zahl ab 1 eintragen, nur aus Ziffern und "
                                             "ohne führende 0!"),
                              MsgBoxStyle::Exclamation | MsgBoxStyle::OKOnly);
        }
    });
}

// Warns about each loaded person among the rows to be deleted but does not stop the deletion. With
// three rows selected, of which two have future slots, two messages appear.
void frmStaff::grdStaff_BeforeDelete(GridDeleteArgs *args)
{
    Procedure proc("[frmStaff] Private Sub grdStaff_BeforeDelete(Cancel As Integer, DispPromptMsg As Integer)",
                   {{"DispPromptMsg", int(args->dispPromptMsg)}, {"Cancel", int(args->cancel)}});
    proc.run([&] {
        // Once the deletion is already refused, a warning about its consequences would be wrong.
        if (args->cancel)
            return;
        const QList<int> rows = m_grdStaff->deletingRows();
        for (int row : rows) {
            // The key is the number as loaded, not lfdNr, which may have been edited since. Rows
            // added in the grid carry a tracker key and are skipped.
            const QString key = m_grdStaff->cellText(row, QStringLiteral("ID"));
            if (isLoadedKey(key))
                warnRosterSlots(key, QStringLiteral("Nach dem Löschen verweisen diese Einsatzzeiten auf niemanden."));
        }
    });
}

// Shared by renumbering and deleting; the caller supplies the last sentence of the message.
// Nothing is shown when no slot lies ahead of now().
void frmStaff::warnRosterSlots(const QString &number, const QString &consequence)
{
    const int count = RosterSlots::futureSlots(gcnStaff(), number, now());
    if (count <= 0)
        return;
    ModalSeam::msgBox(QStringLiteral("Die Person Nr. %1 ist im Einsatzplan noch für %2 künftige Einsatzzeiten "
                                     "eingetragen. %3")
                          .arg(number)
                          .arg(count)
                          .arg(consequence),
                      MsgBoxStyle::Exclamation | MsgBoxStyle::OKOnly);
}

// The column is taken from the grid's current cell; ColIndex is only passed to Procedure. Of the
// button columns only ColBed opens the colour dialog.
void frmStaff::grdStaff_BtnClick(int ColIndex)
{
    Procedure proc("[frmStaff] Private Sub grdStaff_BtnClick()", {{"ColIndex", ColIndex}});
    // A cancelled dialog or a cell that holds no number leaves the cell as it is, silently.
    if (m_grdStaff->columnName(m_grdStaff->col()) != QLatin1String("ColBed"))
        return;
    const QString current = m_grdStaff->activeText().trimmed();
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("cmnColor"));
    // An empty cell skips the conversion and opens the dialog with its default colour.
    if (!current.isEmpty()) {
        bool ok = false;
        const qint32 value = current.toInt(&ok);
        if (!ok)
            return;
        // The number is read as signed and reinterpreted as unsigned, so a negative value is
        // accepted too: -1 becomes 4294967295 before sheetColor() converts it.
        dialog.setCurrentColor(sheetColor(quint32(value)));
    }
    if (ModalSeam::execDialog(dialog) != QDialog::Accepted)
        return;
    // Goes back through sheetColorValue(), the counterpart of sheetColor() above, because the cell
    // holds the sheet's number and not Qt's own colour value.
    m_grdStaff->setActiveText(QString::number(sheetColorValue(dialog.currentColor())));
}

// The row still being edited is committed first; otherwise its last changes would be missing from
// the lists the tracker hands over.
void frmStaff::cmdSave_Click()
{
    Procedure proc("[frmStaff] Private Sub cmdSave_Click()");
    proc.run([&] {
        // A refused row stays for correction; a failed save keeps the window with its edits.
        if (!CommitRowChanges(m_grdStaff) || !gGridStaff())
            return;
        clsGridChange &tracker = *gGridStaff();
        // An empty result means success. Otherwise the failure carries the text of the phase that
        // failed and its number, which together make the message.
        const std::optional<SaveFailure> failure =
            EditorStatements::staffSave(tracker.GetDeleted(), tracker.GetChanged(), tracker.GetInsert()).run(gcnStaff());
        if (failure) {
            ModalSeam::msgBox(failure->phaseText + failure->number, MsgBoxStyle::OKOnly);
            return;
        }
        // Must stay the last step: closing leads to the unload, after which the tracker reference
        // may no longer be valid.
        closeChildWindow(this);
    });
}

// mayDiscard() decides whether the edits may be dropped. It receives a null pointer when the load
// did not get as far as creating the tracker.
void frmStaff::cmdCancel_Click()
{
    Procedure proc("[frmStaff] Private Sub cmdCancel_Click()");
    proc.run([&] {
        if (EditorWindow::mayDiscard(gGridStaff().get()))
            closeChildWindow(this);
    });
}

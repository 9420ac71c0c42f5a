/*
 * Builds the month window of the duty roster and turns its buttons into reads and writes of the
 * roster. The constructor lays out the widgets and then loads: it fills the fields, reopens the
 * shared connection gcnPlan and shows the current month. Every later change of view ends in
 * showMonth, which draws one month and remembers its first day in m_shownMonth. Setting and
 * clearing share applyRange: it checks the dates, gathers the fields, lets PlanRange work out the
 * spans, writes them and redraws. Closing the window and destroying it both lead to Form_Unload,
 * which does its work once.
 */
#include "frmPlan.h"

#include "DataCombo.h"
#include "DatePicker.h"
#include "Functions.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "RosterFill.h"
#include "RosterRange.h"
#include "RosterTypes.h"
#include "SheetGrid.h"
#include "SlotTime.h"
#include "clsSSOleDBIntelliCombo.h"
#include "frmPersonaltausch.h"
#include "modPlanGlobal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Hands back the pointer it was given, so a widget can be created, named and stored in one
// expression. The object name is the key by which findChild reaches the widget later, so renaming
// one breaks such lookups.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A field reached by its label's access key has its whole text selected, so typing replaces it,
// also when the field had the focus already (then it gets no focus-in that would select).
class SelectOnAccessKey : public QObject
{
public:
    // The edit field is only borrowed. The filter belongs to `parent`, which label() sets to the
    // label itself, so it goes away together with the label it watches.
    SelectOnAccessKey(QLineEdit *edit, QObject *parent) : QObject(parent), m_edit(edit) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt sends the Shortcut event to the label, not to the field, when the label's access key
        // is pressed; that is why the filter sits on the label.
        if (event->type() == QEvent::Shortcut)
            m_edit->selectAll();
        // False passes the event on, so the label still moves the focus to its buddy after the
        // text has been selected.
        return false;
    }

private:
    QLineEdit *m_edit;
};

// The caption carries the field's access key. An editable combo is reached through its edit
// field (the combo itself offers assistive technology no focus and reports its text as name),
// so the field gets the caption as accessible name too.
QLabel *label(const QString &caption, const char *name, QWidget *buddy, QWidget *parent)
{
    // Ties caption and field together in three ways: the buddy makes the access key work, the
    // accessible name is the caption without its mark, and the filter selects the text. The buddy
    // must exist already, so each field is created before its label.
    auto *l = named(new QLabel(caption, parent), name);
    l->setBuddy(buddy);
    QString plain = caption;
    // "Von &Uhrzeit" is announced as "Von Uhrzeit"; the mark only serves the access key.
    plain.remove(QLatin1Char('&'));
    buddy->setAccessibleName(plain);
    QLineEdit *edit = qobject_cast<QLineEdit *>(buddy);
    // lineEdit() is null for a combo that is not editable, such as cmbGroup. Then `edit` stays
    // null and the label gets no filter.
    if (auto *combo = qobject_cast<QComboBox *>(buddy))
        edit = combo->lineEdit();
    if (edit) {
        edit->setAccessibleName(plain);
        l->installEventFilter(new SelectOnAccessKey(edit, l));
    }
    return l;
}

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    return named(new QPushButton(caption, parent), name);
}

QComboBox *timeCombo(const char *name, QWidget *parent)
{
    auto *combo = named(new QComboBox(parent), name);
    // Editable, so a time can be typed as well as picked. NoInsert keeps typed text from being
    // added to the list, which therefore holds the slot captions alone.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}
}

frmPlan::frmPlan(const QString &connectionString, QWidget *parent)
    : QWidget(parent), m_connectionString(connectionString)
{
    setObjectName(QStringLiteral("frmPlan"));
    setWindowTitle(QStringLiteral("Einsatzplan"));
    // The controls must exist before Form_Load, which writes into nearly all of them without
    // checking for null.
    buildControls();
    Form_Load();
}

frmPlan::~frmPlan()
{
    // Covers a window destroyed without a close event. The body runs before QWidget deletes the
    // children, so m_swap can still be called from Form_Unload.
    Form_Unload();
}

// Creates the widgets, lays them out, sets the tab order and connects the signals last. Because of
// that order, the starting states set here run no handler.
void frmPlan::buildControls()
{
    // Access keys avoid the letters of the main window's menus (D, M, F, H, I).
    fraGov = named(new QGroupBox(this), "fraGov");
    dtpFrom = named(new DatePicker(fraGov), "dtpFrom");
    dtpTo = named(new DatePicker(fraGov), "dtpTo");
    lblVon = label(QStringLiteral("&Von"), "lblVon", dtpFrom, fraGov);
    lblBis = label(QStringLiteral("&Bis"), "lblBis", dtpTo, fraGov);
    cmbFrom = timeCombo("cmbFrom", fraGov);
    cmbTo = timeCombo("cmbTo", fraGov);
    Label1 = label(QStringLiteral("Von &Uhrzeit"), "Label1", cmbFrom, fraGov);
    Label2 = label(QStringLiteral("Bis Uhr&zeit"), "Label2", cmbTo, fraGov);
    cmbStaff = named(new DataCombo(fraGov), "cmbStaff");
    cmbStaff->setColumns({QStringLiteral("lfdNr"), QStringLiteral("Vorname"), QStringLiteral("Name")});
    cmbStaff->setEntryColumn(StaffNameColumn);
    Label4 = label(QStringLiteral("&Person"), "Label4", cmbStaff, fraGov);
    cmbGroup = named(new QComboBox(fraGov), "cmbGroup");
    Label3 = label(QStringLiteral("Gruppe"), "Label3", cmbGroup, fraGov);
    // The group choice is hidden together with its label. Both keep their place in the grid layout
    // below, where hidden widgets take up no room.
    cmbGroup->hide();
    Label3->hide();

    chkRepetition = named(new QCheckBox(QStringLiteral("&Wiederholung"), fraGov), "chkRepetition");
    frmRepetition = named(new QGroupBox(fraGov), "frmRepetition");
    optDaily = named(new QRadioButton(QStringLiteral("täg&lich"), frmRepetition), "optDaily");
    optPattern = named(new QRadioButton(QStringLiteral("Ta&ge"), frmRepetition), "optPattern");
    // Checked before the signals are connected, so optDaily_Click does not run here; Form_Load
    // puts the day boxes into their starting state itself.
    optDaily->setChecked(true);
    const QStringList days = {QStringLiteral("Mo&n"), QStringLiteral("Di&e"), QStringLiteral("Mi&tt"), QStringLiteral("D&on"),
                              QStringLiteral("F&re"), QStringLiteral("S&am"), QStringLiteral("&Son")};
    // Seven columns, one for each day box in the second row. The two radio buttons above share
    // them, spanning three and four.
    auto *repetitionLayout = new QGridLayout(frmRepetition);
    repetitionLayout->addWidget(optDaily, 0, 0, 1, 3);
    repetitionLayout->addWidget(optPattern, 0, 3, 1, 4);
    for (int i = 0; i < 7; ++i) {
        // One control array: every box is "chkDay", told apart by its Index.
        auto *box = named(new QCheckBox(days.at(i), frmRepetition), "chkDay");
        // The index runs from 0 for "Mon" to 6 for "Son". applyRange passes the ticks on under the
        // same index, so the order of `days` must not change by itself.
        box->setProperty("Index", i);
        m_chkDay[size_t(i)] = box;
        repetitionLayout->addWidget(box, 1, i);
    }

    cmdSetzen = button(QStringLiteral("Setzen"), "cmdSetzen", fraGov);
    cmdLoeschen = button(QStringLiteral("Löschen"), "cmdLoeschen", fraGov);
    cmdTauschen = button(QStringLiteral("Personal tauschen"), "cmdTauschen", fraGov);
    cmdPrev = button(QStringLiteral("<<"), "cmdPrev", fraGov);
    // The caption is only "<<", so the tooltip and the accessible name carry the meaning in words.
    cmdPrev->setToolTip(QStringLiteral("Monat zurück"));
    cmdPrev->setAccessibleName(QStringLiteral("Monat zurück"));
    cmdRefresh = button(QStringLiteral("Ansicht aktualisieren"), "cmdRefresh", fraGov);
    cmdNext = button(QStringLiteral(">>"), "cmdNext", fraGov);
    cmdNext->setToolTip(QStringLiteral("Monat vor"));
    cmdNext->setAccessibleName(QStringLiteral("Monat vor"));
    cmdClose = button(QStringLiteral("Schließen"), "cmdClose", fraGov);

    auto *gov = new QGridLayout(fraGov);
    gov->addWidget(lblVon, 0, 0);
    gov->addWidget(dtpFrom, 0, 1);
    gov->addWidget(lblBis, 1, 0);
    gov->addWidget(dtpTo, 1, 1);
    gov->addWidget(Label1, 0, 2);
    gov->addWidget(cmbFrom, 0, 3);
    gov->addWidget(Label2, 1, 2);
    gov->addWidget(cmbTo, 1, 3);
    gov->addWidget(Label4, 2, 0);
    gov->addWidget(cmbStaff, 2, 1, 1, 3);
    gov->addWidget(Label3, 3, 0);
    gov->addWidget(cmbGroup, 3, 1, 1, 3);
    gov->addWidget(chkRepetition, 0, 4);
    gov->addWidget(frmRepetition, 1, 4, 3, 1);
    auto *actions = new QHBoxLayout;
    for (QPushButton *b : {cmdSetzen, cmdLoeschen, cmdTauschen, cmdPrev, cmdRefresh, cmdNext, cmdClose})
        actions->addWidget(b);
    gov->addLayout(actions, 4, 0, 1, 5);

    fraLegendPlan = named(new QGroupBox(this), "fraLegendPlan");
    lblLegende = named(new QLabel(fraLegendPlan), "lblLegende");
    auto *legend = new QHBoxLayout(fraLegendPlan);
    legend->addWidget(lblLegende);

    grdPlan = named(new SheetGrid(this), "grdPlan");
    grdPlan->setAccessibleName(QStringLiteral("Einsatzplan"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraGov);
    layout->addWidget(fraLegendPlan);
    // Only the grid has a stretch factor, so extra height of the window goes to the days and not
    // to the two frames.
    layout->addWidget(grdPlan, 1);

    // Tab follows the eye: the range fields line by line, the repetition beside them, the
    // buttons, the grid.
    QList<QWidget *> order = {dtpFrom, cmbFrom, dtpTo, cmbTo, cmbStaff, chkRepetition, optDaily, optPattern};
    for (QCheckBox *box : m_chkDay)
        order << box;
    order << cmdSetzen << cmdLoeschen << cmdTauschen << cmdPrev << cmdRefresh << cmdNext << cmdClose << grdPlan;
    // setTabOrder links two widgets at a time, so the list is walked in neighbouring pairs,
    // starting with the second entry.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    connect(cmdSetzen, &QPushButton::clicked, this, &frmPlan::cmdSetzen_Click);
    connect(cmdLoeschen, &QPushButton::clicked, this, &frmPlan::cmdLoeschen_Click);
    connect(cmdTauschen, &QPushButton::clicked, this, &frmPlan::cmdTauschen_Click);
    connect(cmdPrev, &QPushButton::clicked, this, &frmPlan::cmdPrev_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmPlan::cmdRefresh_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmPlan::cmdNext_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPlan::cmdClose_Click);
    // However the boxes change (mouse, Space, an access key, assistive technology, code), the
    // enabling rule runs.
    connect(chkRepetition, &QCheckBox::toggled, this, &frmPlan::chkRepetition_Click);
    // toggled is also sent when a radio button goes off, as it does when the other one is chosen.
    // Without the test both handlers would run on each change, and the later one would decide
    // whether the day boxes are enabled.
    connect(optDaily, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optDaily_Click();
    });
    connect(optPattern, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optPattern_Click();
    });
    for (DatePicker *picker : {dtpFrom, dtpTo})
        connect(picker, &DatePicker::refused, this, [] { ModalSeam::beep(); });
    connect(cmbGroup, qOverload<int>(&QComboBox::activated), this, &frmPlan::cmbGroup_Click);
}

// Starts on the current month with the range preset to its first and last day. SetMonth runs
// before gMonths is read, and the connection is open before the staff list and the month are
// fetched.
void frmPlan::Form_Load()
{
    Procedure proc("[frmPlan] Private Sub Form_Load()");
    proc.run([&] {
        // Set by hand because chkRepetition starts unchecked: it sends no toggled signal, so
        // chkRepetition_Click has not run yet.
        frmRepetition->setEnabled(false);
        optDaily->setEnabled(false);
        optPattern->setEnabled(false);
        for (QCheckBox *box : m_chkDay)
            box->setEnabled(false);

        SetMonth();
        const QDate today = QDate::currentDate();
        const QDate first(today.year(), today.month(), 1);
        dtpFrom->setDate(first);
        dtpTo->setDate(QDate(today.year(), today.month(), gMonths[size_t(today.month())].Days));

        // The columns 1 to 48 are the half hours of a day. Each gives one caption, and both fields
        // start at "0:00".
        for (QComboBox *combo : {cmbFrom, cmbTo}) {
            combo->clear();
            for (int column = 1; column <= 48; ++column)
                combo->addItem(SlotCaption(column));
            combo->setCurrentText(QStringLiteral("0:00"));
        }

        // The connection is shared and may still be open from earlier use, so it is closed before
        // it is opened on this window's database.
        DbConnection &cn = gcnPlan();
        cn.close();
        cn.open(m_connectionString);
        FillCmbStaff(cn, *cmbStaff);
        // Typing a surname completes it to the first person whose surname begins so.
        m_staffTypeAhead = StaffTypeAhead(cmbStaff);

        grdPlan->setMaxCol(49);
        grdPlan->setColWidth(1, 49, SlotColumnWidth);
        // The height is set for 31 rows, the longest month, whatever month is current; showMonth
        // later changes the number of rows but not their height.
        grdPlan->setRowHeight(1, 31, 228);
        grdPlan->setHeadingHeight(500);
        grdPlan->setMaxRow(gMonths[size_t(today.month())].Days);
        SetSlotHeadings(*grdPlan);
        for (int day = 1; day <= grdPlan->maxRow(); ++day)
            grdPlan->setRowText(day, QString::number(day));

        // The month's slots are created if need be before FillGridPlan reads them.
        AppendMonth(qint16(today.month()), qint16(today.year()));
        showPeriod(dtpFrom->date(), dtpTo->date());
        m_shownMonth = first;
        FillGridPlan(today, *grdPlan);
    });
}

void frmPlan::Form_Unload()
{
    if (m_unloaded)
        return;
    // Set before the work begins, so the destructor's call after a close event, or a call arriving
    // in between, returns at once.
    m_unloaded = true;
    Procedure proc("[frmPlan] Private Sub Form_Unload(Cancel As Integer)", {{"Cancel", qint16(0)}});
    // Closing always succeeds.
    try {
        // The swap dialog is cancelled while the roster connection is still open. An exception
        // from either step ends in the empty catch, so nothing escapes into the destructor.
        if (m_swap)
            m_swap->cmdCancel_Click();
        gcnPlan().close();
    } catch (...) {
    }
}

void frmPlan::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

// Draws the month that contains `anyDay`. Row count, row labels, slots, period text and grid
// contents are brought to the same month, and m_shownMonth records it for applyRange.
void frmPlan::showMonth(const QDate &anyDay)
{
    const int m = anyDay.month();
    const int y = anyDay.year();
    // The year goes in before gMonths is read, as the row count and the last date of the period
    // both come from that entry.
    Get4thYear(qint16(y));
    const int d = gMonths[size_t(m)].Days;
    grdPlan->setMaxRow(d);
    for (int day = 1; day <= d; ++day)
        grdPlan->setRowText(day, QString::number(day));
    AppendMonth(qint16(m), qint16(y));
    showPeriod(QDate(y, m, 1), QDate(y, m, d));
    m_shownMonth = QDate(y, m, 1);
    FillGridPlan(m_shownMonth, *grdPlan);
}

// Both ways a month comes into view name its days alike, as the date pickers show dates.
void frmPlan::showPeriod(const QDate &first, const QDate &last)
{
    lblLegende->setText(QStringLiteral("Anzeige für den Zeitraum von: ") + DatePicker::dateText(first)
                        + QStringLiteral(" bis ") + DatePicker::dateText(last));
}

// Stops at the first picker without a valid date, reports its text and puts the focus there. With
// two bad dates the user sees one message at a time.
bool frmPlan::showsDates(std::initializer_list<DatePicker *> pickers)
{
    for (DatePicker *picker : pickers) {
        if (!picker->date().isValid()) {
            ModalSeam::msgBox(RosterText::invalidDate(picker->text()), MsgBoxStyle::OKOnly);
            picker->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void frmPlan::cmdRefresh_Click()
{
    Procedure proc("[frmPlan] Public Sub cmdRefresh_Click()");
    proc.run([&] {
        if (showsDates({dtpFrom}))
            showMonth(dtpFrom->date());
    });
}

// Counts from the first of the month of dtpFrom, whatever day it holds. From 15 December one month
// forward: 1 December becomes 1 January, and 1 February less one day gives 31 January for dtpTo.
void frmPlan::moveMonth(int months)
{
    if (!showsDates({dtpFrom}))
        return;
    const QDate from = dtpFrom->date();
    const QDate first = QDate(from.year(), from.month(), 1).addMonths(months);
    dtpFrom->setDate(first);
    dtpTo->setDate(first.addMonths(1).addDays(-1));
    // The refresh reads dtpFrom again, so the new date has to be in place before it.
    cmdRefresh_Click();
}

void frmPlan::cmdNext_Click()
{
    Procedure proc("[frmPlan] Private Sub cmdNext_Click()");
    proc.run([&] { moveMonth(1); });
}

void frmPlan::cmdPrev_Click()
{
    Procedure proc("[frmPlan] Private Sub cmdPrev_Click()");
    proc.run([&] { moveMonth(-1); });
}

void frmPlan::chkRepetition_Click()
{
    Procedure proc("[frmPlan] Private Sub chkRepetition_Click()");
    proc.run([&] {
        const bool on = chkRepetition->isChecked();
        frmRepetition->setEnabled(on);
        optDaily->setEnabled(on);
        optPattern->setEnabled(on);
        // If "Tage" was chosen before, this sends toggled and runs optDaily_Click; if "täglich"
        // was still checked, no signal comes. The loop below disables the day boxes in either
        // case.
        if (on)
            optDaily->setChecked(true);
        for (QCheckBox *box : m_chkDay)
            box->setEnabled(false);
    });
}

// Only disables the boxes. Their ticks stay, so they are back when "Tage" is chosen again, and
// applyRange passes them to PlanRange along with the daily flag.
void frmPlan::optDaily_Click()
{
    Procedure proc("[frmPlan] Private Sub optDaily_Click()");
    proc.run([&] {
        for (QCheckBox *box : m_chkDay)
            box->setEnabled(false);
    });
}

void frmPlan::optPattern_Click()
{
    Procedure proc("[frmPlan] Private Sub optPattern_Click()");
    proc.run([&] {
        for (QCheckBox *box : m_chkDay)
            box->setEnabled(true);
    });
}

void frmPlan::cmbGroup_Click()
{
    Procedure proc("[frmPlan] Private Sub cmbGroup_Click()");
    proc.run([] {});
}

// Shared by "Setzen" and "Löschen". Nothing is written when a date is invalid or PlanRange returns
// a message; otherwise the spans are written once and the grid is redrawn.
void frmPlan::applyRange(bool assigning)
{
    if (!showsDates({dtpFrom, dtpTo}))
        return;
    RosterRangeInput input;
    input.from = dtpFrom->date();
    input.to = dtpTo->date();
    input.timeFrom = cmbFrom->currentText();
    input.timeTo = cmbTo->currentText();
    input.repetition = chkRepetition->isChecked();
    input.daily = optDaily->isChecked();
    for (int i = 0; i < 7; ++i)
        input.weekdays[size_t(i)] = m_chkDay[size_t(i)]->isChecked();
    // Clearing needs no person, so the staff choice is not even read then; RosterNobody is written
    // in its place.
    const QString person = assigning ? ChosenStaffNumber(*cmbStaff) : QString();

    const RangePlan plan = PlanRange(input, assigning, person);
    if (!plan.message.isEmpty()) {
        ModalSeam::msgBox(plan.message, MsgBoxStyle::OKOnly);
        return;
    }
    // The question is asked before the transaction begins: no write lock is held while it
    // waits, so the watcher keeps writing its events.
    bool freeOnly = false;
    // Asked only when assigning a continuous range that meets occupied slots. An answer other than
    // Yes does not cancel: it sets freeOnly, and WriteRange still runs with that flag.
    if (assigning && plan.continuous && AnyOccupied(gcnPlan(), plan.spans))
        freeOnly = ModalSeam::msgBox(QString::fromUtf8(RosterText::OverwriteQuestion), MsgBoxStyle::YesNo)
                   != MsgBoxResult::Yes;
    WriteRange(plan.spans, assigning ? person : QString(RosterNobody), freeOnly);
    // Stays on the month in view, even when the range lies in another one. The start of the range
    // serves only while no month has been shown yet.
    showMonth(m_shownMonth.isValid() ? m_shownMonth : input.from);
}

void frmPlan::cmdSetzen_Click()
{
    Procedure proc("[frmPlan] Private Sub cmdSetzen_Click()");
    proc.run([&] { applyRange(true); });
}

void frmPlan::cmdLoeschen_Click()
{
    Procedure proc("[frmPlan] Private Sub cmdLoeschen_Click()");
    proc.run([&] { applyRange(false); });
}

void frmPlan::cmdTauschen_Click()
{
    Procedure proc("[frmPlan] Private Sub cmdTauschen_Click()");
    proc.run([&] {
        if (!showsDates({dtpFrom, dtpTo}))
            return;
        // Created at the first use and then kept, so a later click reuses the same dialog. This
        // window is its parent and owns it; the callback lets the dialog redraw the grid.
        if (!m_swap)
            m_swap = new frmPersonaltausch(m_connectionString, [this] { cmdRefresh_Click(); }, this);
        QDate from = dtpFrom->date();
        QDate to = dtpTo->date();
        m_swap->ChangePersonal(from, to);
    });
}

void frmPlan::cmdClose_Click()
{
    Procedure proc("[frmPlan] Private Sub cmdClose_Click()");
    proc.run([&] {
        // Inside the main window the child window frame closes, which closes this window first.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            close();
    });
}

/*
 * Works the month window, the swap dialog and the date picker through keys, mouse, clipboard and
 * accessibility interfaces, then checks the controls, the recorded messages and the database rows.
 * init() gives every data row a fresh database with three people, and cleanup() closes the shared
 * connection again. A ModalRecorder stands in for message boxes and dialogs: a test reads its
 * requests afterwards, or passes a handler that works the dialog while it is open. The last test
 * compares the pixels of painted grid cells instead.
 */
#include "tst_rosterinput.h"

#include "DataCombo.h"
#include "DatePicker.h"
#include "DefaultLocale.h"
#include "ModalRecorder.h"
#include "ProgramFolder.h"
#include "RosterRange.h"
#include "RosterUi.h"
#include "SheetGrid.h"
#include "frmPersonaltausch.h"
#include "frmPlan.h"
#include "modPlanGlobal.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QtTest>

using namespace RosterUi;

namespace {
// Focus and access keys depend on the active window, so a test goes on only if this returns true.
bool showActive(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

// Where keys and assistive technology reach a field: an editable combo through its edit field.
QWidget *editPart(QWidget *field)
{
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
        return combo->lineEdit();
    return field;
}

// The focus may sit on an inner widget, such as a combo's edit field, so a focused descendant
// counts as well.
bool holdsFocus(QWidget *field)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == field || field->isAncestorOf(focus));
}

QAccessibleInterface *accessible(QWidget *w)
{
    return QAccessible::queryAccessibleInterface(w);
}

// Keys one by one to the focused control, after emptying it.
void typeKeys(QWidget *target, const QString &text)
{
    target->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    // Without this the new letters would follow the old text, and completion would look for the
    // wrong name.
    if (auto *combo = qobject_cast<DataCombo *>(target))
        combo->setText(QString());
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c),
                            c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
}

// Text that arrives without keys: pasted over the whole field, or set by assistive technology.
void arrive(QLineEdit *edit, const QString &how, const QString &text)
{
    // Any value of `how` other than "paste" takes the accessibility route, so the tables can write
    // "assistive".
    if (how == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(text);
        edit->selectAll();
        edit->paste();
    } else {
        QAccessibleInterface *iface = accessible(edit);
        // The range from 0 to the character count covers the old text, so nothing of it is left
        // around the new one.
        iface->editableTextInterface()->replaceText(0, iface->textInterface()->characterCount(), text);
    }
}

// The same change as a user or a program makes it.
void flip(QWidget &window, QAbstractButton *button, const QString &how, char key)
{
    if (how == QLatin1String("mouse")) {
        click(button);
    } else if (how == QLatin1String("Space")) {
        button->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
    } else if (how == QLatin1String("access key")) {
        // The key goes to the window, not to the button, so the shortcut itself has to find its
        // target.
        QTest::keyClick(&window, Qt::Key(key), Qt::AltModifier);
    } else if (how == QLatin1String("assistive technology")) {
        // A control that offers a toggle action is toggled; one without it is pressed.
        QAccessibleActionInterface *actions = accessible(button)->actionInterface();
        actions->doAction(actions->actionNames().contains(QAccessibleActionInterface::toggleAction())
                              ? QAccessibleActionInterface::toggleAction()
                              : QAccessibleActionInterface::pressAction());
    } else {
        button->setChecked(!button->isChecked());
    }
    QTest::qWait(200); // a pressed button lets go after its animation
}

// "" when every column of the combo's list is whole within the open list; else what is not.
QString columnsCutOff(QComboBox *combo)
{
    // Only a table view can show several columns; with another view there is nothing to measure.
    auto *view = qobject_cast<QTableView *>(combo->view());
    if (!view)
        return QStringLiteral("the list is one column");
    // The columns get their final positions and widths when the list is open and laid out, so
    // measuring comes after this.
    combo->showPopup();
    QCoreApplication::processEvents();
    QString problems;
    const int viewport = view->viewport()->width();
    for (int c = 0; c < combo->model()->columnCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < combo->model()->rowCount(); ++r)
            widest = qMax(widest, view->fontMetrics().horizontalAdvance(combo->model()->index(r, c).data().toString()));
        const int left = view->columnViewportPosition(c);
        // A column fails when it is hidden, starts left of the viewport, ends beyond it or is
        // narrower than its longest text. At position 120 and 60 wide it ends at 180, which is cut
        // off in a viewport of 170.
        if (view->isColumnHidden(c) || left < 0 || left + view->columnWidth(c) > viewport || view->columnWidth(c) < widest)
            problems += QStringLiteral("column %1 cut off; ").arg(c);
    }
    combo->hidePopup();
    return problems;
}

// Beeps and dialogs are left out, so a comparison with an empty list means that no message box
// came up, not that nothing was recorded.
QStringList messages(const ModalRecorder &modal)
{
    QStringList out;
    for (const ModalRequest &r : modal.of(ModalRequest::Kind::MessageBox))
        out << r.text;
    return out;
}
}

void TestRosterInput::initTestCase()
{
    ProgramFolder::overrideForTesting(m_fx.folder());
    m_fx.prepare();
}

void TestRosterInput::init()
{
    // Qt Test calls init() before each data row, so what one row writes cannot reach the next.
    m_fx.freshDatabase();
    m_fx.addWindowStaff();
}

void TestRosterInput::cleanup()
{
    // The connection is not owned by the test's window; closed here, it does not stay open on this
    // row's copy when init() makes the next one.
    gcnPlan().close();
}

void TestRosterInput::inputsByKeyAndAssistiveTechnology_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("Von") << QStringLiteral("lblVon") << QStringLiteral("dtpFrom") << int('V') << QStringLiteral("Von");
    QTest::newRow("Bis") << QStringLiteral("lblBis") << QStringLiteral("dtpTo") << int('B') << QStringLiteral("Bis");
    QTest::newRow("Von Uhrzeit") << QStringLiteral("Label1") << QStringLiteral("cmbFrom") << int('U') << QStringLiteral("Von Uhrzeit");
    QTest::newRow("Bis Uhrzeit") << QStringLiteral("Label2") << QStringLiteral("cmbTo") << int('Z') << QStringLiteral("Bis Uhrzeit");
    QTest::newRow("Person") << QStringLiteral("Label4") << QStringLiteral("cmbStaff") << int('P') << QStringLiteral("Person");
    // A check box carries its own caption, so the empty label skips the buddy check.
    QTest::newRow("Wiederholung") << QString() << QStringLiteral("chkRepetition") << int('W') << QStringLiteral("Wiederholung");
}

void TestRosterInput::inputsByKeyAndAssistiveTechnology()
{
    QFETCH(QString, label);
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(QString, name);
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    QVERIFY(showActive(w));
    auto *input = child<QWidget>(w, field.toLatin1().constData());
    if (!label.isEmpty())
        QCOMPARE(child<QLabel>(w, label.toLatin1().constData())->buddy(), input);
    // For an editable combo the name must be on the edit field, because that is where the focus
    // lands.
    QAccessibleInterface *iface = accessible(editPart(input));
    QCOMPARE(iface->text(QAccessible::Name), name);

    // Reached by its access key, from elsewhere or from within, a field's text is selected.
    auto *edit = qobject_cast<QLineEdit *>(editPart(input));
    // Two starting points: the grid shows that the key moves the focus, the field itself that the
    // key still selects the text when the focus is already there.
    for (QWidget *from : {static_cast<QWidget *>(&w.grid()), input}) {
        from->setFocus(Qt::OtherFocusReason);
        // Clears a selection left from the previous round, which would otherwise satisfy the check
        // below.
        if (edit)
            edit->deselect();
        QTest::keyClick(&w, Qt::Key(key), Qt::AltModifier);
        QVERIFY2(holdsFocus(input), "the access key does not reach the field");
        if (edit)
            QCOMPARE(edit->selectedText(), edit->text());
    }

    // Moves the focus away first; otherwise the field would still hold it and the action would
    // prove nothing.
    w.grid().setFocus(Qt::OtherFocusReason);
    QVERIFY(iface->actionInterface());
    QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QVERIFY2(holdsFocus(input), "assistive technology cannot focus the field");
    QVERIFY(modal.requests().isEmpty());
}

void TestRosterInput::tabFollowsTheEye()
{
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    QVERIFY(showActive(w));
    // Tab passes over disabled controls. The day boxes are enabled only with the repetition ticked
    // and the pattern option chosen, so both are set to get the longest tour.
    child<QCheckBox>(w, "chkRepetition")->setChecked(true);
    child<QRadioButton>(w, "optPattern")->setChecked(true);
    // The two option buttons are one stop (the arrow keys move between them).
    QStringList expected = {QStringLiteral("dtpFrom"), QStringLiteral("cmbFrom"), QStringLiteral("dtpTo"),
                            QStringLiteral("cmbTo"), QStringLiteral("cmbStaff"), QStringLiteral("chkRepetition"),
                            QStringLiteral("optDaily")};
    // The seven day boxes share one object name, so it is expected seven times; the whole tour has
    // 7 + 7 + 8 = 22 stops.
    for (int i = 0; i < 7; ++i)
        expected << QStringLiteral("chkDay");
    expected << QStringLiteral("cmdSetzen") << QStringLiteral("cmdLoeschen") << QStringLiteral("cmdTauschen")
             << QStringLiteral("cmdPrev") << QStringLiteral("cmdRefresh") << QStringLiteral("cmdNext")
             << QStringLiteral("cmdClose") << QStringLiteral("grdPlan");
    child<QWidget>(w, "dtpFrom")->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // The name is noted before Tab is pressed, so the list begins with the starting field and
        // the stop after the grid is not recorded.
        visited << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
}

void TestRosterInput::repetitionRuleRunsHoweverTheBoxChanges_data()
{
    QTest::addColumn<QString>("how");
    // "code" matches none of the named ways in flip() and so ends in its setChecked() branch.
    for (const char *how : {"mouse", "Space", "access key", "assistive technology", "code"})
        QTest::newRow(how) << QString::fromLatin1(how);
}

void TestRosterInput::repetitionRuleRunsHoweverTheBoxChanges()
{
    QFETCH(QString, how);
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    QVERIFY(showActive(w));
    auto *rep = child<QCheckBox>(w, "chkRepetition");
    auto *frame = child<QGroupBox>(w, "frmRepetition");
    auto *daily = child<QRadioButton>(w, "optDaily");
    auto *pattern = child<QRadioButton>(w, "optPattern");
    const auto daysEnabled = [&] {
        int n = 0;
        for (int i = 0; i < 7; ++i)
            n += w.chkDay(i)->isEnabled() ? 1 : 0;
        return n;
    };

    // The four flips go through the whole rule: ticking enables the frame with the daily option
    // and no day boxes, the pattern option enables all seven, unticking disables everything, and
    // ticking again starts from daily.
    flip(w, rep, how, 'W');
    QVERIFY(rep->isChecked());
    QVERIFY(frame->isEnabled() && daily->isEnabled() && pattern->isEnabled());
    QVERIFY(daily->isChecked());
    QCOMPARE(daysEnabled(), 0);

    flip(w, pattern, how, 'G');
    QVERIFY(pattern->isChecked());
    QCOMPARE(daysEnabled(), 7);

    flip(w, rep, how, 'W');
    QVERIFY(!rep->isChecked());
    QVERIFY(!frame->isEnabled() && !daily->isEnabled() && !pattern->isEnabled());
    QCOMPARE(daysEnabled(), 0);
    // The pattern option stays chosen while disabled, so the daily option found after the next
    // flip must have been set by the ticking.
    QVERIFY(pattern->isChecked());

    flip(w, rep, how, 'W');
    QVERIFY(daily->isChecked());
    QCOMPARE(daysEnabled(), 0);
}

void TestRosterInput::personCombosShowEveryColumn()
{
    // The handler alone clears this text, so the final comparison also fails if the dialog never
    // opens.
    QString swapProblems = QStringLiteral("not shown");
    ModalRecorder modal([&](const ModalRequest &r) {
        if (r.kind != ModalRequest::Kind::Dialog)
            return ModalRecorder::defaultAnswer(r);
        swapProblems.clear();
        for (const char *name : {"cboPersonalAlt", "cboPersonalNeu"}) {
            auto *combo = child<QComboBox>(*r.dialog, name);
            // The first row is person 1, so a "1" in column 2 shows that the number is the last
            // column here; in the month window's list it is the first.
            if (combo->model()->columnCount() != 3 || combo->model()->index(0, 2).data().toString() != QLatin1String("1"))
                swapProblems += QStringLiteral("%1: not Name, Vorname, lfdNr; ").arg(QLatin1String(name));
            swapProblems += columnsCutOff(combo);
        }
        return 0;
    });
    frmPlan w(m_fx.path());
    QVERIFY(showActive(w));
    auto *staff = child<QComboBox>(w, "cmbStaff");
    QCOMPARE(staff->model()->columnCount(), 3);
    QStringList rows;
    for (int r = 0; r < staff->model()->rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < 3; ++c)
            fields << staff->model()->index(r, c).data().toString();
        rows << fields.join(QLatin1Char('/'));
    }
    // The numbers stand in the order of text, "10" before "2", which is also the order in which
    // addWindowStaff() inserts them.
    QCOMPARE(rows, lines({"1/Anna/Roth", "10/Zoe/Zehn", "2/Bert/Zwei"}));
    QCOMPARE(staff->currentText(), QStringLiteral("Roth"));
    QCOMPARE(columnsCutOff(staff), QString());

    // The handler above runs during this click, so swapProblems is filled in when it returns.
    click(child<QPushButton>(w, "cmdTauschen"));
    QCOMPARE(swapProblems, QString());
}

void TestRosterInput::monthPersonIsTheNameShown_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number"); // empty: refused
    // Typed letters are completed: "zw" becomes Zwei, person 2, and "ZE" becomes Zehn, person 10.
    // Text that arrives whole is not completed, so "Zwe" in the last row matches nobody and is
    // refused.
    QTest::newRow("typed, completed") << QStringLiteral("keys") << QStringLiteral("zw") << QStringLiteral("2");
    QTest::newRow("typed in capitals") << QStringLiteral("keys") << QStringLiteral("ZE") << QStringLiteral("10");
    QTest::newRow("pasted listed name") << QStringLiteral("paste") << QStringLiteral("Zwei") << QStringLiteral("2");
    QTest::newRow("pasted name nobody has") << QStringLiteral("paste") << QStringLiteral("Zehnx") << QString();
    QTest::newRow("set by assistive technology, listed") << QStringLiteral("assistive") << QStringLiteral("Roth") << QStringLiteral("1");
    QTest::newRow("set by assistive technology, a beginning only") << QStringLiteral("assistive") << QStringLiteral("Zwe") << QString();
}

void TestRosterInput::monthPersonIsTheNameShown()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, number);
    m_fx.makeMonth(2024, 3);
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    QVERIFY(showActive(w));
    // The end time is a slot of its own: 8:00 to 9:00 fills 08:00, 08:30 and 09:00, which held()
    // reports as "08:00-09:00".
    setRange(w, QDate(2024, 3, 4), QDate(2024, 3, 4), QStringLiteral("8:00"), QStringLiteral("9:00"));
    auto *staff = child<DataCombo>(w, "cmbStaff");
    // A person chosen by typing first: the row that other text must not silently keep.
    typeKeys(staff, QStringLiteral("ze"));
    QCOMPARE(staff->Text(), QStringLiteral("Zehn"));
    if (how == QLatin1String("keys"))
        typeKeys(staff, text);
    else
        arrive(staff->lineEdit(), how, text);
    click(child<QPushButton>(w, "cmdSetzen"));
    // Collects the slots of all three people in one list, so a booking under the wrong number
    // shows up too.
    QStringList held;
    for (const char *person : {"1", "2", "10"})
        held << m_fx.held(QString::fromLatin1(person));
    if (number.isEmpty()) {
        QCOMPARE(messages(modal), QStringList{RosterText::noPerson()});
        QCOMPARE(held, QStringList());
    } else {
        QCOMPARE(messages(modal), QStringList());
        // One entry for all three people means that just one of them got the slots; the next line
        // says which.
        QCOMPARE(held, lines({"2024-03-04 08:00-09:00"}));
        QCOMPARE(m_fx.held(number), lines({"2024-03-04 08:00-09:00"}));
    }
}

void TestRosterInput::swapPersonIsTheNameShown_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("held2");
    QTest::addColumn<QStringList>("held10");
    const QStringList refused = {QStringLiteral("Bitte wählen Sie beide Personen aus der Liste aus!")};
    // Person 1 starts with 1 March and person 10 with 2 March. A refusal leaves person 10's slots
    // in place, "Roth" moves 1 March to person 2, and "Zehn" moves 2 March and leaves person 10
    // with nothing.
    const QStringList tenHolds = lines({"2024-03-02 08:00-09:00"});
    QTest::newRow("pasted name nobody has") << QStringLiteral("paste") << QStringLiteral("Zehnx") << refused << QStringList() << tenHolds;
    QTest::newRow("set by assistive technology, nobody") << QStringLiteral("assistive") << QStringLiteral("Zehnx") << refused << QStringList() << tenHolds;
    QTest::newRow("set by assistive technology, listed") << QStringLiteral("assistive") << QStringLiteral("Roth") << QStringList()
                                                          << lines({"2024-03-01 08:00-09:00"}) << tenHolds;
    QTest::newRow("pasted listed name") << QStringLiteral("paste") << QStringLiteral("Zehn") << QStringList() << tenHolds << QStringList();
}

void TestRosterInput::swapPersonIsTheNameShown()
{
    QFETCH(QString, how);
    QFETCH(QString, oldText);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, held2);
    QFETCH(QStringList, held10);
    m_fx.makeMonth(2024, 3);
    // BETWEEN includes both ends, so three slots are set: 08:00, 08:30 and 09:00.
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = '1' WHERE Datum = '2024-03-01' AND Uhrzeit BETWEEN '08:00' AND '09:00'"));
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = '10' WHERE Datum = '2024-03-02' AND Uhrzeit BETWEEN '08:00' AND '09:00'"));
    frmPersonaltausch dialog(m_fx.path(), [] {});
    ModalRecorder modal([&](const ModalRequest &r) {
        if (r.kind != ModalRequest::Kind::Dialog)
            return ModalRecorder::defaultAnswer(r);
        // Typing "ze" chooses Zehn before the other text arrives. If that choice outlived the new
        // text, person 10's slots would move, and held10 would show it.
        typeInto(r.dialog, "cboPersonalAlt", QStringLiteral("ze"));
        arrive(child<DataCombo>(*r.dialog, "cboPersonalAlt")->lineEdit(), how, oldText);
        typeInto(r.dialog, "cboPersonalNeu", QStringLiteral("zw"));
        child<QPushButton>(*r.dialog, "cmdChange")->click();
        return 0;
    });
    QDate from(2024, 3, 1);
    QDate to(2024, 3, 2);
    dialog.ChangePersonal(from, to);
    // The fetched column `messages` hides the helper function of the same name, hence the leading
    // `::`.
    QCOMPARE(::messages(modal), messages);
    QCOMPARE(m_fx.held(QStringLiteral("2")), held2);
    QCOMPARE(m_fx.held(QStringLiteral("10")), held10);
}

void TestRosterInput::datePickerTakesTheDateTyped_data()
{
    // Steps on a picker showing 31 Dec 2026 in the format "d MMM yyyy".
    QTest::addColumn<QStringList>("steps");
    // "select 3 3" means three characters from position 3, which is "Dec" in "31 Dec 2026". In the
    // second row the text passes through "29 Feb 2026", which is no date, until the year 2028
    // makes it one; the picker must put up with that in between.
    QTest::addColumn<QDate>("date"); // invalid: refused
    QTest::newRow("select all, type a whole date") << lines({"select all", "type 29 Feb 2028"}) << QDate(2028, 2, 29);
    QTest::newRow("day, month, year one after the other")
        << lines({"select 0 2", "type 29", "select 3 3", "type Feb", "select 7 4", "type 2028"}) << QDate(2028, 2, 29);
    QTest::newRow("no such date") << lines({"select all", "type 31 Feb 2028", "Enter"}) << QDate();
    // The calendar opens on 31 Dec 2026, so one step to the right crosses into the next year.
    QTest::newRow("calendar") << lines({"Alt+Down", "calendar Right", "calendar Enter"}) << QDate(2027, 1, 1);
}

void TestRosterInput::datePickerTakesTheDateTyped()
{
    QFETCH(QStringList, steps);
    QFETCH(QDate, date);
    // The C locale gives the English month names that the steps type and the comparisons expect,
    // whatever the machine's settings are.
    const DefaultLocale c(QLocale::c());
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    QVERIFY(showActive(w));
    auto *picker = child<DatePicker>(w, "dtpFrom");
    picker->setDate(QDate(2026, 12, 31));
    QCOMPARE(picker->text(), QStringLiteral("31 Dec 2026"));
    picker->setFocus(Qt::OtherFocusReason);
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        // This must come before the test for the first word "select", which would match too and
        // then read a third word that "select all" does not have.
        if (step == QLatin1String("select all")) {
            QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
        } else if (words.first() == QLatin1String("select")) {
            picker->setSelection(words.at(1).toInt(), words.at(2).toInt());
        } else if (words.first() == QLatin1String("type")) {
            // Drops the five characters of "type " and keeps the spaces inside the date, which
            // splitting into words would lose.
            QTest::keyClicks(picker, step.mid(5));
        } else if (step == QLatin1String("Enter")) {
            QTest::keyClick(picker, Qt::Key_Return);
        } else if (step == QLatin1String("Alt+Down")) {
            QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier);
            QVERIFY(picker->calendar() && picker->calendar()->isVisible());
            QCOMPARE(picker->calendar()->selectedDate(), QDate(2026, 12, 31));
        } else {
            // The calendar's days are in a table view inside it, and that view takes the arrow and
            // Enter keys.
            auto *view = picker->calendar()->findChild<QTableView *>();
            QTest::keyClick(view, words.at(1) == QLatin1String("Right") ? Qt::Key_Right : Qt::Key_Return);
        }
    }
    // Invalid dates compare equal, so for a refused entry this checks that the picker is left
    // without a date rather than with the old one.
    QCOMPARE(picker->date(), date);
    if (date.isValid()) {
        QVERIFY(modal.requests().isEmpty());
        QVERIFY(!picker->calendar() || !picker->calendar()->isVisible());
        // The typed date must also reach the window: 29 Feb 2028 has to bring up the month that
        // starts on 1 Feb 2028.
        click(child<QPushButton>(w, "cmdRefresh"));
        QCOMPARE(w.shownMonth(), QDate(date.year(), date.month(), 1));
        QVERIFY(modal.requests().isEmpty());
    } else {
        // Enter on the impossible date gives one beep and no message box. The message comes when
        // the date is used, quotes the text as typed, and nothing is written.
        QCOMPARE(modal.of(ModalRequest::Kind::Beep).size(), 1);
        click(child<QPushButton>(w, "cmdSetzen"));
        QCOMPARE(messages(modal), QStringList{RosterText::invalidDate(QStringLiteral("31 Feb 2028"))});
        QCOMPARE(m_fx.held(QStringLiteral("1")), QStringList());
    }
}

// The calendar opens under its box where it fits there, else above it, within the screen's
// sides: wholly on the box's screen and touching the box. `below` is the room left under the box,
// counted in calendar heights; `fromRight` the box's distance from the screen's right edge.
void TestRosterInput::datePickerCalendarStaysOnTheScreen_data()
{
    QTest::addColumn<double>("below");
    QTest::addColumn<int>("fromRight");
    QTest::addColumn<bool>("opensBelow");
    QTest::newRow("room below") << 1.5 << 300 << true;
    // At 1.0 the room equals the calendar's height exactly, the smallest that still counts as
    // fitting.
    QTest::newRow("just room below") << 1.0 << 300 << true;
    QTest::newRow("bottom of the screen") << 0.1 << 300 << false;
    QTest::newRow("right edge") << 1.5 << 0 << true;
    QTest::newRow("bottom right corner") << 0.0 << 0 << false;
}

void TestRosterInput::datePickerCalendarStaysOnTheScreen()
{
    QFETCH(double, below);
    QFETCH(int, fromRight);
    QFETCH(bool, opensBelow);
    DatePicker picker;
    picker.setDate(QDate(2026, 12, 31));
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    // Opened once just to learn its size, since `below` is measured in calendar heights; it is
    // hidden again before the box moves.
    picker.showCalendar();
    QWidget *popup = picker.calendar()->window();
    const QSize calendar = popup->size();
    popup->hide();

    const QRect free = picker.screen()->availableGeometry();
    // QRect::right() and bottom() name the last pixel inside, so 1 is added to get the edge. With
    // a right() of 1919, a distance of 300 and a box 120 wide, x is 1920 - 300 - 120 = 1500.
    const QPoint wanted(free.right() + 1 - fromRight - picker.width(),
                        free.bottom() + 1 - qRound(below * calendar.height()) - picker.height());
    // move() places the window frame while mapToGlobal() gives the content, so the offset between
    // them is carried along. With the frame at 100 and the content at 104, a wanted 500 moves the
    // frame to 496.
    picker.move(picker.pos() + wanted - picker.mapToGlobal(QPoint(0, 0)));
    // The window system may carry out the move later, so the position is polled before the
    // calendar opens.
    QTRY_COMPARE(picker.mapToGlobal(QPoint(0, 0)), wanted);
    picker.showCalendar();
    const QRect shown = popup->geometry();
    const QRect box(picker.mapToGlobal(QPoint(0, 0)), picker.size());
    const QString where = QStringLiteral("calendar %1,%2 %3x%4 beside box %5,%6 %7x%8 on %9x%10")
                              .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                              .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                              .arg(free.width()).arg(free.height());
    QVERIFY2(free.contains(shown), qPrintable(where));
    QCOMPARE(shown.size(), calendar);
    // Touching without a gap or overlap: a box whose bottom() is 119 needs a calendar whose top()
    // is 120.
    if (opensBelow)
        QVERIFY2(shown.top() == box.bottom() + 1, qPrintable(where));
    else
        QVERIFY2(shown.bottom() + 1 == box.top(), qPrintable(where));
    // Sideways it is enough that the two overlap, because near the right edge the calendar cannot
    // keep to the box's left side.
    QVERIFY2(shown.left() <= box.right() && shown.right() >= box.left(), qPrintable(where));
}

namespace {
struct Pixels
{
    QImage image;
    // Share of the pixels of exactly this colour.
    double share(const QColor &colour) const
    {
        // Only exact matches count, so the blended pixels at the edges of smoothed text belong to
        // no colour.
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        return double(n) / double(image.width() * image.height());
    }
    // Share of the pixels that are white or nearly so (the strokes of a light text).
    double nearWhite() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                // The weakest channel decides: pure blue has 0 and the hatch grey 0xCF is 207, so
                // neither passes 230.
                n += qMin(p.red(), qMin(p.green(), p.blue())) > 230 ? 1 : 0;
            }
        return double(n) / double(image.width() * image.height());
    }
};

// Rows and columns count from 1 as in the grid's own calls, the model from 0. The cell is scrolled
// into view first, since one outside the viewport could not be grabbed.
Pixels cell(SheetGrid &grid, int row, int column)
{
    const QModelIndex index = grid.model()->index(row - 1, column - 1);
    grid.scrollTo(index);
    const QRect rect = grid.visualRect(index);
    return {grid.viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32)};
}
}

void TestRosterInput::weekendCellsShowThePersonAsWeekdaysDo()
{
    m_fx.makeMonth(2024, 3);
    // Saturday 2 March and Monday 4 March, 8:00: person 10 (blue).
    m_fx.exec(QStringLiteral("UPDATE Einsatz SET Bediener = '10' WHERE Datum IN ('2024-03-02', '2024-03-04') AND Uhrzeit = '08:00'"));
    ModalRecorder modal;
    frmPlan w(m_fx.path());
    // Any day in March would do: the refresh shows the month of this date.
    child<DatePicker>(w, "dtpFrom")->setDate(QDate(2024, 3, 10));
    click(child<QPushButton>(w, "cmdRefresh"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    SheetGrid &grid = w.grid();
    // Rows are days and columns half hours, both from 1: 8:00 is slot 16 and so column 17. Column
    // 18, 8:30, has nobody and serves as the empty cell for comparison.
    QCOMPARE(grid.pattern(2, 17), 4);
    QCOMPARE(grid.pattern(4, 17), 1);
    // Person 10 is stored with 0xFF0000 and expected in blue, so the high byte of a stored colour
    // is the blue part.
    const QColor blue(Qt::blue);
    const QColor hatch(0xCF, 0xCF, 0xCF);
    const Pixels weekend = cell(grid, 2, 17);
    const Pixels weekday = cell(grid, 4, 17);
    const Pixels freeWeekend = cell(grid, 2, 18);
    const Pixels freeWeekday = cell(grid, 4, 18);

    // The person's colour fills the cell on both days; the weekend keeps its hatch.
    QVERIFY2(weekend.share(blue) > 0.6, qPrintable(QString::number(weekend.share(blue))));
    QVERIFY(weekday.share(blue) > 0.6);
    QVERIFY(weekend.share(hatch) > 0.0);
    QCOMPARE(weekday.share(hatch), 0.0);
    QVERIFY(freeWeekend.share(hatch) > 0.05);
    QCOMPARE(freeWeekday.share(hatch), 0.0);
    // The number stands out in the same white strokes on both days; no hatch line crosses it.
    QVERIFY(weekend.nearWhite() > 0.02);
    // Exact equality works because both cells show the same text in the same size; a hatch line
    // through a stroke would change the count.
    QCOMPARE(weekend.nearWhite(), weekday.nearWhite());
    const QFontMetrics metrics = grid.fontMetrics();
    const QRect line = metrics.boundingRect(weekend.image.rect(), Qt::AlignCenter, QStringLiteral("10"));
    // tightBoundingRect() measures from the baseline, so it is shifted by the line's left edge and
    // by its top plus the ascent. With a top of 3 and an ascent of 12 the baseline is at 15, and
    // ink that starts at -9 begins at row 6 of the image.
    const QRect ink = metrics.tightBoundingRect(QStringLiteral("10")).translated(line.left(), line.top() + metrics.ascent());
    QCOMPARE(Pixels{weekend.image.copy(ink)}.share(hatch), 0.0);
    QVERIFY(modal.requests().isEmpty());
}

/*
 * Drives widgets with synthetic key, input method, clipboard, drop and focus events, and checks
 * which signals a KeyHook emits, in what order, and what the field holds afterwards. Most tests
 * build a Window, which puts the focus in its first line edit, then connect a handler or a Log to
 * the hook before sending events. Handlers get their arguments by pointer, so a code changed
 * inside the signal decides what the widget does next. The last test covers DataCombo alone,
 * chiefly how its text and its current row stay independent.
 */
#include "DataCombo.h"
#include "KeyHook.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>
#include <QtTest>

namespace {

struct Window
{
    // Must stay the first member: the children below are constructed with it as parent, and its
    // destructor deletes them. That is why the raw pointers need no cleanup.
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    QLineEdit *other = new QLineEdit(&window);
    DataCombo *combo = new DataCombo(&window);

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        layout->addWidget(combo);
        window.show();
        QApplication::setActiveWindow(&window);
        // Until the window is active, setFocus() only marks the child that is to get the focus.
        // Waiting here makes the focus change below happen at once, before a test attaches its
        // Log.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus(Qt::OtherFocusReason);
    }
};

// What the hook reported, as "D65/0 P97 U65" (KeyDown code/shift, KeyPress, KeyUp).
struct Log
{
    // Declared before context so that it is destroyed after it: the end of context cuts the
    // connections, and no lambda can then append to a dead list.
    QStringList events;
    QObject context;
    explicit Log(KeyHook *hook)
    {
        // The string is built while the signal runs, so it holds the values as they stand when
        // this handler is called. Only KeyDown records the shift state: 1 for Shift, 2 for Ctrl, 4
        // for Alt in the rows below.
        QObject::connect(hook, &KeyHook::KeyDown, &context, [this](KeyCodeArgs *a) {
            events << QStringLiteral("D%1/%2").arg(a->keyCode).arg(a->shift);
        });
        QObject::connect(hook, &KeyHook::KeyPress, &context,
                         [this](KeyAsciiArgs *a) { events << QStringLiteral("P%1").arg(a->keyAscii); });
        QObject::connect(hook, &KeyHook::KeyUp, &context,
                         [this](KeyCodeArgs *a) { events << QStringLiteral("U%1").arg(a->keyCode); });
        QObject::connect(hook, &KeyHook::GotFocus, &context, [this] { events << QStringLiteral("GotFocus"); });
        QObject::connect(hook, &KeyHook::LostFocus, &context, [this] { events << QStringLiteral("LostFocus"); });
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the test of the same name, which then runs once per row.
class TestKeyHook : public QObject
{
    Q_OBJECT

private slots:
    void eventsPerKeystroke_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("events");
        QTest::newRow("a") << int(Qt::Key_A) << 0 << QStringLiteral("a") << QStringLiteral("D65/0 P97 U65");
        // With a modifier, sendKeyEvent() also presses and releases the modifier key around the
        // key itself. Hence D16 before and U16 after, and the shift state is already 1 in the
        // event of the Shift key.
        QTest::newRow("A") << int(Qt::Key_A) << int(Qt::ShiftModifier) << QStringLiteral("A")
                           << QStringLiteral("D16/1 D65/1 P65 U65 U16");
        // The character '.' has code 46, the same number as the key code of Delete (see D46
        // below). The key must come as 190 and only the character as 46, or a handler looking for
        // Delete would react to a full stop.
        QTest::newRow("full stop is no Delete") << int(Qt::Key_Period) << 0 << QStringLiteral(".")
                                                << QStringLiteral("D190/0 P46 U190");
        // A key without a key code is still reported, with 0 in KeyDown and KeyUp. The character
        // arrives in KeyPress as its Unicode value, 246 for ö.
        QTest::newRow("umlaut") << int(Qt::Key_Odiaeresis) << 0 << QStringLiteral("ö") << QStringLiteral("D0/0 P246 U0");
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << QStringLiteral("\b") << QStringLiteral("D8/0 P8 U8");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << QStringLiteral("\r") << QStringLiteral("D13/0 P13 U13");
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << QStringLiteral("\r")
                                      << QStringLiteral("D13/0 P13 U13");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << QString(QChar(27)) << QStringLiteral("D27/0 P27 U27");
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << QString(QChar(1))
                                << QStringLiteral("D17/2 D65/2 P1 U65 U17");
        // No text is passed here, yet KeyPress must come with 22, V being the 22nd letter. The
        // code thus can't be taken from the event's text alone, as it could for Ctrl+A and Ctrl+Z.
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << QString()
                                << QStringLiteral("D17/2 D86/2 P22 U86 U17");
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << QString(QChar(26))
                                << QStringLiteral("D17/2 D90/2 P26 U90 U17");
        // The event carries the text 127, but no KeyPress may follow: having text is not enough to
        // count as a character.
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << QString(QChar(127)) << QStringLiteral("D46/0 U46");
        QTest::newRow("Insert") << int(Qt::Key_Insert) << 0 << QString() << QStringLiteral("D45/0 U45");
        QTest::newRow("Left") << int(Qt::Key_Left) << 0 << QString() << QStringLiteral("D37/0 U37");
        QTest::newRow("Down") << int(Qt::Key_Down) << 0 << QString() << QStringLiteral("D40/0 U40");
        QTest::newRow("F2") << int(Qt::Key_F2) << 0 << QString() << QStringLiteral("D113/0 U113");
        // Alt+X brings the text "x" and still gives no KeyPress, unlike Ctrl with a letter.
        QTest::newRow("Alt+X") << int(Qt::Key_X) << int(Qt::AltModifier) << QStringLiteral("x")
                               << QStringLiteral("D18/4 D88/4 U88 U18");
        QTest::newRow("Alt+Ins") << int(Qt::Key_Insert) << int(Qt::AltModifier) << QString()
                                 << QStringLiteral("D18/4 D45/4 U45 U18");
    }

    void eventsPerKeystroke()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, events);
        Window w;
        for (QWidget *target : {static_cast<QWidget *>(w.edit), static_cast<QWidget *>(w.combo)}) {
            target->setFocus(Qt::OtherFocusReason);
            // Created after setFocus(), so GotFocus stays out of the comparison. The Log of the
            // previous pass is already gone when the focus leaves the line edit for the combo, so
            // that LostFocus isn't recorded either.
            Log log(KeyHook::of(target));
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
            QCOMPARE(log.events.join(u' '), events);
        }
    }

    void tabMovesTheFocusWithoutEvents()
    {
        Window w;
        Log log(KeyHook::of(w.edit));
        QTest::sendKeyEvent(QTest::Click, w.edit, Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), w.other);
        // Tab leaves no D9, P9 or U9 behind; the only trace is the loss of focus it causes.
        QCOMPARE(log.events, QStringList{QStringLiteral("LostFocus")});
    }

    void keyPressChangesOrSwallows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 swallows") << QStringLiteral("xay") << int('a') << 0 << QStringLiteral("xy");
        QTest::newRow("another character") << QStringLiteral("xay") << int('a') << int('b') << QStringLiteral("xby");
        QTest::newRow("beyond Latin-1") << QStringLiteral("a") << int('a') << 0x20ac << QStringLiteral("€");
        // x is typed first, then a turns into code 8, which deletes the x instead of inserting
        // anything. The field ends up empty.
        QTest::newRow("Backspace instead") << QStringLiteral("xa") << int('a') << 8 << QString();
        // q isn't among the typed characters, so the handler changes nothing. This shows that
        // merely having a handler connected leaves typing as it was.
        QTest::newRow("unchanged") << QStringLiteral("xay") << int('q') << 0 << QStringLiteral("xay");
    }

    void keyPressChangesOrSwallows()
    {
        QFETCH(QString, typed);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        Window w;
        connect(KeyHook::of(w.edit), &KeyHook::KeyPress, w.edit, [&](KeyAsciiArgs *a) {
            if (a->keyAscii == from)
                a->keyAscii = to;
        });
        // For these letters the Qt key value equals the code of the capital letter, so 'a' becomes
        // Qt::Key_A (65), while the text keeps the small letter.
        for (QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, w.edit, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        QCOMPARE(w.edit->text(), text);
    }

    // Code 13 replaced by 9 has to act like a Tab key, moving the focus to the next field, and not
    // insert a tab character.
    void changedToTabMovesOn()
    {
        Window w;
        connect(KeyHook::of(w.edit), &KeyHook::KeyPress, w.edit, [](KeyAsciiArgs *a) {
            if (a->keyAscii == 13)
                a->keyAscii = 9;
        });
        QTest::sendKeyEvent(QTest::Click, w.edit, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), w.other);
    }

    void keyDownZeroSwallows()
    {
        Window w;
        w.edit->setText(QStringLiteral("ab"));
        // setText() leaves the cursor at the end, where Delete has nothing to remove, and the test
        // would pass without the hook doing anything. From position 0 an unswallowed Delete would
        // leave "b".
        w.edit->setCursorPosition(0);
        connect(KeyHook::of(w.edit), &KeyHook::KeyDown, w.edit, [](KeyCodeArgs *a) {
            if (a->keyCode == KeyCodes::Delete)
                a->keyCode = 0;
        });
        QTest::sendKeyEvent(QTest::Click, w.edit, Qt::Key_Delete, QString(), Qt::NoModifier);
        QCOMPARE(w.edit->text(), QStringLiteral("ab"));
    }

    // An input method can deliver several characters in one commit and without key events. The
    // hook has to split "abc" into three KeyPress signals: a passes, b is set to 0 and drops out,
    // c becomes C, which leaves "aC".
    void inputMethodTextGoesThroughKeyPress()
    {
        Window w;
        QStringList pressed;
        connect(KeyHook::of(w.edit), &KeyHook::KeyPress, w.edit, [&](KeyAsciiArgs *a) {
            // Recorded before the changes below, so the list shows what the hook offered and the
            // field shows what it accepted.
            pressed << QString(QChar(a->keyAscii));
            if (a->keyAscii == 'b')
                a->keyAscii = 0;
            if (a->keyAscii == 'c')
                a->keyAscii = 'C';
        });
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("abc"));
        QApplication::sendEvent(w.edit, &commit);
        QCOMPARE(pressed, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(w.edit->text(), QStringLiteral("aC"));
    }

    void insertFilterSeesEveryOtherWayIn_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Ctrl+V") << QStringLiteral("ctrl+v");
        QTest::newRow("Shift+Ins") << QStringLiteral("shift+ins");
        QTest::newRow("context menu") << QStringLiteral("menu");
        QTest::newRow("drop") << QStringLiteral("drop");
    }

    // Both passes start from "12" with the cursor at 1. "ab" is accepted and upper-cased, giving
    // "1AB2"; "ax" is refused and must leave that text untouched. The filter has to see each
    // insertion exactly once, with the raw text and the position where it would go.
    void insertFilterSeesEveryOtherWayIn()
    {
        QFETCH(QString, way);
        Window w;
        for (QWidget *target : {static_cast<QWidget *>(w.edit), static_cast<QWidget *>(w.combo)}) {
            KeyHook *hook = KeyHook::of(target);
            // The filter works on a line edit: for the combo that is the field inside it, which is
            // also where the paste and the drop must be sent.
            QLineEdit *field = hook->editField();
            QVERIFY(field);
            QStringList seen;
            hook->setInsertFilter([&](QString &text, int position) {
                seen << QStringLiteral("%1@%2").arg(text).arg(position);
                if (text.contains(u'x'))
                    return false;
                // The text comes by reference, so what the filter leaves in it is what gets
                // inserted when it returns true.
                text = text.toUpper();
                return true;
            });
            target->setFocus(Qt::OtherFocusReason);
            field->setText(QStringLiteral("12"));
            for (const QString &inserted : {QStringLiteral("ab"), QStringLiteral("ax")}) {
                QApplication::clipboard()->setText(inserted);
                field->setCursorPosition(1);
                if (way == QLatin1String("ctrl+v")) {
                    QTest::sendKeyEvent(QTest::Click, target, Qt::Key_V, QString(), Qt::ControlModifier);
                } else if (way == QLatin1String("shift+ins")) {
                    QTest::sendKeyEvent(QTest::Click, target, Qt::Key_Insert, QString(), Qt::ShiftModifier);
                } else if (way == QLatin1String("menu")) {
                    field->paste();
                } else {
                    QMimeData mime;
                    mime.setText(inserted);
                    // A drop goes where the pointer is, not where the cursor stands. That makes
                    // the position 0 although the cursor was set to 1, hence "AB12" and "@0" in
                    // the checks.
                    const QPoint at(1, field->height() / 2); // before the first character
                    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(field, &enter);
                    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(field, &move);
                    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(field, &drop);
                }
            }
            const bool drop = way == QLatin1String("drop");
            QCOMPARE(field->text(), drop ? QStringLiteral("AB12") : QStringLiteral("1AB2"));
            const QString at = drop ? QStringLiteral("@0") : QStringLiteral("@1");
            QCOMPARE(seen, (QStringList{QStringLiteral("ab") + at, QStringLiteral("ax") + at}));
        }
    }

    void typingIsNotFiltered()
    {
        Window w;
        int calls = 0;
        // This filter refuses everything, so a single call for a typed character would show in the
        // text as well as in the counter.
        KeyHook::of(w.edit)->setInsertFilter([&](QString &, int) {
            ++calls;
            return false;
        });
        QTest::keyClicks(w.edit, QStringLiteral("abc"));
        QTest::keyClick(w.edit, Qt::Key_Backspace);
        QCOMPARE(w.edit->text(), QStringLiteral("ab"));
        QCOMPARE(calls, 0);
    }

    void focusEventsOncePerMove()
    {
        Window w;
        Log combo(KeyHook::of(w.combo));
        Log edit(KeyHook::of(w.edit));
        w.combo->setFocus(Qt::TabFocusReason);
        // Opening the list takes the focus to the popup and closing it brings it back. Neither may
        // count as leaving the combo; the waits let late focus events arrive before the result is
        // compared.
        w.combo->showPopup();
        QTest::qWait(20);
        w.combo->hidePopup();
        QTest::qWait(20);
        w.edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(combo.events, (QStringList{QStringLiteral("GotFocus"), QStringLiteral("LostFocus")}));
        QCOMPARE(edit.events, (QStringList{QStringLiteral("LostFocus"), QStringLiteral("GotFocus")}));
    }

    // Two fields that both claim the focus back could pass it to and fro forever. Here edit loses
    // it (lost is 1) and asks for it back; when that request runs, other loses it (lost is 2), but
    // its own request must have no effect, so the focus rests in edit.
    void focusTakenBackNeverBounces()
    {
        Window w;
        KeyHook *a = KeyHook::of(w.edit);
        KeyHook *b = KeyHook::of(w.other);
        int lost = 0;
        connect(a, &KeyHook::LostFocus, a, [&] {
            ++lost;
            a->takeFocusBack();
        });
        connect(b, &KeyHook::LostFocus, b, [&] {
            ++lost;
            b->takeFocusBack();
        });
        w.other->setFocus(Qt::TabFocusReason);
        // The return is only requested inside LostFocus and carried out later by the event loop,
        // so right after setFocus() the focus is still in the new field.
        QCOMPARE(QApplication::focusWidget(), w.other); // queued, not at once
        QTest::qWait(50);
        QCOMPARE(QApplication::focusWidget(), w.edit);
        QCOMPARE(lost, 2);
    }

    void gridEditorsCountAsTheGrid()
    {
        Window w;
        QStandardItemModel model(2, 2);
        auto *grid = new QTableView(&w.window);
        grid->setModel(&model);
        w.window.layout()->addWidget(grid);
        KeyHook *hook = KeyHook::of(grid);
        hook->setTabIsKey(true);
        Log log(hook);
        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentIndex(model.index(0, 1));
        grid->edit(model.index(0, 1));
        // An item view makes its editors children of the viewport, which is why the search starts
        // there.
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // From here on the editor's keys are reported by the grid's hook, and moves of the focus
        // between grid and editor are no longer a leaving or an entering.
        hook->attachEditor(editor);
        QCOMPARE(hook->editField(), editor);
        editor->setFocus(Qt::OtherFocusReason);
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_X, QStringLiteral("x"), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
        // The delegate commits and closes the editor through the event loop after Enter. Without
        // this wait the model could still be empty and editField() still set.
        QTest::qWait(20);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("x"));
        QCOMPARE(hook->editField(), nullptr);
        w.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(log.events.join(u' '), QStringLiteral("GotFocus D88/0 P120 U88 D13/0 P13 U13 LostFocus"));
    }

    // Switching to another window and back takes the focus from the field and returns it, but
    // within its own window the user hasn't left it. Neither LostFocus nor GotFocus may be
    // reported.
    void anotherWindowIsNoLeaving()
    {
        Window w;
        Log log(KeyHook::of(w.edit));
        QWidget box;
        auto *button = new QPushButton(QStringLiteral("OK"), &box);
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(QTest::qWaitForWindowActive(&box));
        button->setFocus(Qt::ActiveWindowFocusReason);
        QApplication::setActiveWindow(&w.window);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QCOMPARE(QApplication::focusWidget(), w.edit);
        QCOMPARE(log.events, QStringList{});
    }

    // A line edit lets Enter pass on to the dialog, which clicks its default button. If the hook
    // sent the key on and also let the original through, clicks would be 2.
    void enterReachesTheDefaultButtonOnce()
    {
        QDialog dialog;
        auto *edit = new QLineEdit(&dialog);
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(ok);
        int clicks = 0;
        connect(ok, &QPushButton::clicked, &dialog, [&] { ++clicks; });
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus(Qt::OtherFocusReason);
        Log log(KeyHook::of(edit));
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
        QCOMPARE(clicks, 1);
        QCOMPARE(log.events.join(u' '), QStringLiteral("D13/0 P13 U13"));
    }

    void dataComboRowAndText()
    {
        Window w;
        DataCombo &combo = *w.combo;
        // Watches the model for the whole test and reports a failure as soon as a change to the
        // rows or columns breaks the model's rules.
        QAbstractItemModelTester tester(combo.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(!combo.completer());
        QCOMPARE(combo.insertPolicy(), QComboBox::NoInsert);
        combo.setColumns({QStringLiteral("Name"), QStringLiteral("Nr")});
        combo.setText(QStringLiteral("tippt"));
        combo.addRow({QStringLiteral("Anton"), QStringLiteral("1")});
        combo.addRow({QStringLiteral("Berta"), QStringLiteral("2")});
        QCOMPARE(combo.Text(), QStringLiteral("tippt"));
        // A plain QComboBox makes the first row added to an empty list current and takes over its
        // text. Here the typed text must survive and no row may be chosen.
        QCOMPARE(combo.Row(), -1);
        QCOMPARE(combo.columnValue(1), QString());
        // setRow() moves only the row: column 1 now reads "2" from Berta's row, while the text
        // stays "tippt". setCurrentIndex() further down also replaces the text, as a choice by the
        // user would.
        combo.setRow(1);
        QCOMPARE(combo.columnValue(1), QStringLiteral("2"));
        QCOMPARE(combo.Text(), QStringLiteral("tippt"));
        combo.setSelStart(1);
        combo.setSelLength(3);
        QCOMPARE(combo.SelStart(), 1);
        QCOMPARE(combo.SelLength(), 3);
        // Drops the row but must keep both the text and the marked part of it.
        combo.clearListSelection();
        QCOMPARE(combo.Row(), -1);
        QCOMPARE(combo.Text(), QStringLiteral("tippt"));
        QCOMPARE(combo.SelLength(), 3);
        combo.setCurrentIndex(0); // picked from the list
        QCOMPARE(combo.Row(), 0);
        QCOMPARE(combo.Text(), QStringLiteral("Anton"));
        // Removes the current row. The text stays and Row() becomes -1; the row must not slide on
        // to Berta, who now stands at index 0.
        combo.removeRow(0);
        QCOMPARE(combo.Text(), QStringLiteral("Anton"));
        QCOMPARE(combo.Row(), -1);
        QCOMPARE(combo.rows(), 1);
        combo.setBackColor(QColor(255, 0, 0));
        QCOMPARE(combo.BackColor(), QColor(255, 0, 0));
        // Enter on a new text adds nothing.
        combo.setFocus(Qt::OtherFocusReason);
        combo.setText(QStringLiteral("Carl"));
        QTest::keyClick(&combo, Qt::Key_Return);
        QCOMPARE(combo.rows(), 1);
        combo.removeAllRows();
        QCOMPARE(combo.rows(), 0);
        QCOMPARE(combo.Text(), QStringLiteral("Carl"));
    }
};

// Provides main() with a QApplication, which the widgets need. The class is declared in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(TestKeyHook)
#include "tst_keyhook.moc"

/*
 * Checks how clsTextbox controls a QLineEdit: which characters get in and in what form, where the
 * focus goes, and how a value that is not allowed is marked. A test binds the class to a box of a
 * three-box Window with Item, sets rules, then types, pastes, drops or moves the focus. It
 * compares the text, the focused widget, the colour and the beeps held by a ModalRecorder. For the
 * keystroke table, setRules turns one row into settings. Slots ending in _data supply the rows for
 * the slot of the same name.
 */
#include "KeyScript.h"
#include "ModalRecorder.h"
#include "ErrPtnr.h"
#include "clsTextbox.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with three boxes, shown and active, the first one focused.
struct Window
{
    QWidget window;
    // The boxes are created in this order, so Qt's default tab order is first, second, third; the
    // test of Enter with LeaveOnReturn depends on it.
    QLineEdit *first = new QLineEdit(&window);
    QLineEdit *second = new QLineEdit(&window);
    QLineEdit *third = new QLineEdit(&window);

    Window()
    {
        first->setObjectName(QStringLiteral("txtFirst"));
        second->setObjectName(QStringLiteral("txtSecond"));
        third->setObjectName(QStringLiteral("txtThird"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(third);
        window.show();
        // Focus changes are seen by the boxes while the window is active, so activation comes
        // before setFocus.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }
};

// Counts the beeps recorded so far; tests with a local beeps variable call it as ::beeps.
int beeps(const ModalRecorder &modal)
{
    return static_cast<int>(modal.of(ModalRequest::Kind::Beep).size());
}

// A caseMode of 0 leaves both case rules off. replacePairs is read two characters at a time:
// "abbc" gives a to b, then b to c.
void setRules(clsTextbox &rules, const QString &include, const QString &exclude, int caseMode,
              const QString &identifier, const QString &replacePairs)
{
    rules.Include(include);
    rules.Exclude(exclude);
    // Both setters are called each time. Uppercase(true) followed by Lowercase(false) must leave
    // Uppercase on, so switching one rule off may not touch the other.
    rules.Uppercase(caseMode == 1);
    rules.Lowercase(caseMode == 2);
    // Replacing is switched on by the presence of pairs.
    rules.ReplaceMode(!replacePairs.isEmpty());
    rules.ReplaceIdentifier(identifier);
    // The bound i + 1 keeps the second access inside the string: an empty string gives no pairs,
    // and an odd last character would be passed over.
    for (qsizetype i = 0; i + 1 < replacePairs.size(); i += 2)
        rules.AddReplaceEntry(static_cast<qint16>(replacePairs.at(i).unicode()),
                              static_cast<qint16>(replacePairs.at(i + 1).unicode()));
}

const QString kDigits = QStringLiteral("0123456789");

} // namespace

class TestTextbox : public QObject
{
    Q_OBJECT

private slots:
    // An empty include or exclude sets no limit. Typed characters are judged one by one, so the
    // beeps column counts the refused ones.
    void keystrokes_data()
    {
        QTest::addColumn<QString>("include");
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<int>("caseMode"); // 1 upper, 2 lower
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("replacePairs"); // typed, replacement, typed, ...
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");

        const QString none;
        QTest::newRow("digits only swallow a letter") << kDigits << none << 0 << none << none << none
                                                      << QStringLiteral("1a2") << QStringLiteral("12") << 1;
        // The key itself is refused, as it is no digit, although the clipboard holds digits that
        // would be allowed.
        QTest::newRow("digits only swallow Ctrl+V") << kDigits << none << 0 << none << none << QStringLiteral("1")
                                                    << QStringLiteral("{CTRL+V}") << QStringLiteral("1") << 1;
        QTest::newRow("Backspace passes Include") << kDigits << none << 0 << none << none << QStringLiteral("12")
                                                  << QStringLiteral("{BS}") << QStringLiteral("1") << 0;
        // Backspace is both excluded and listed for replacement by x here, and must still just
        // delete.
        QTest::newRow("Backspace passes Exclude and replace") << none << QStringLiteral("\b") << 0 << none
                                                              << QStringLiteral("\bx") << QStringLiteral("12")
                                                              << QStringLiteral("{BS}") << QStringLiteral("1") << 0;
        // Full Unicode upper-casing would turn ß into "SS"; one key must give one character, so it
        // stays as it is.
        QTest::newRow("sharp s stays one character in Uppercase")
            << none << none << 1 << none << none << none << QStringLiteral("straße") << QStringLiteral("STRAßE") << 0;
        // The case is changed before the check: "a" becomes "A" and is then found in "ABC".
        // Checked first, it would be refused.
        QTest::newRow("Uppercase before Include") << QStringLiteral("ABC") << none << 1 << none << none << none
                                                  << QStringLiteral("ab") << QStringLiteral("AB") << 0;
        // Both letters are lower case by the time of the check, so even the typed B is refused:
        // two beeps.
        QTest::newRow("Lowercase against Include ABC") << QStringLiteral("ABC") << none << 2 << none << none << none
                                                       << QStringLiteral("aB") << QString() << 2;
        QTest::newRow("Exclude") << none << QStringLiteral("x") << 0 << none << none << none
                                 << QStringLiteral("axb") << QStringLiteral("ab") << 1;
        // Enter is checked like any character when LeaveOnReturn is off.
        QTest::newRow("Enter swallowed by Include") << kDigits << none << 0 << none << none << none
                                                    << QStringLiteral("1{ENTER}") << QStringLiteral("1") << 1;
        // The identifier lists the characters that must stand before the typed one for a
        // replacement to happen. In "1," the 1 is a digit, so the comma becomes a full stop.
        QTest::newRow("comma after a digit becomes a full stop")
            << none << none << 0 << kDigits << QStringLiteral(",.") << none << QStringLiteral("1,5")
            << QStringLiteral("1.5") << 0;
        // Nothing stands before the comma, so the condition is not met.
        QTest::newRow("comma first stays") << none << none << 0 << kDigits << QStringLiteral(",.") << none
                                           << QStringLiteral(",") << QStringLiteral(",") << 0;
        QTest::newRow("comma after a letter stays") << none << none << 0 << kDigits << QStringLiteral(",.") << none
                                                    << QStringLiteral("a,") << QStringLiteral("a,") << 0;
        // The typed a becomes b by the first pair and goes on to c by the second; the typed b
        // becomes c at once. That makes "cc", not "bc".
        QTest::newRow("replace table walks on") << none << none << 0 << none << QStringLiteral("abbc") << none
                                                << QStringLiteral("ab") << QStringLiteral("cc") << 0;
        // Include is applied to the typed a, and the replacement comes afterwards, so b gets in
        // without being in Include.
        QTest::newRow("replaced character is not checked again")
            << QStringLiteral("a") << none << 0 << none << QStringLiteral("ab") << none << QStringLiteral("a")
            << QStringLiteral("b") << 0;
    }

    void keystrokes()
    {
        QFETCH(QString, include);
        QFETCH(QString, exclude);
        QFETCH(int, caseMode);
        QFETCH(QString, identifier);
        QFETCH(QString, replacePairs);
        QFETCH(QString, initial);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, beeps);

        // Digits on purpose: if Ctrl+V got through in a digits-only box, the text would change and
        // the test would notice.
        QApplication::clipboard()->setText(QStringLiteral("34"));
        ModalRecorder modal;
        Window w;
        clsTextbox rules;
        rules.Item(w.first);
        setRules(rules, include, exclude, caseMode, identifier, replacePairs);
        rules.Text(initial);
        // Puts the cursor behind the initial text with nothing selected, so keys add to it and
        // Backspace takes its last character.
        w.first->end(false);
        KeyScript::type(w.first, keys);
        QCOMPARE(w.first->text(), text);
        QCOMPARE(rules.Text(), text);
        QCOMPARE(::beeps(modal), beeps);
    }

    void pasteAndDropObeyTheRules_data()
    {
        QTest::addColumn<QString>("include");
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<bool>("uppercase");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");

        const QString none;
        // Ctrl+V is missing from this loop because a digits-only Include already refuses the key;
        // it has its own rows below, with Exclude.
        for (const QString &way : {QStringLiteral("menu"), QStringLiteral("shift+ins"), QStringLiteral("drop")}) {
            // Inserted text is taken whole or not at all: one wrong character refuses "1a" with a
            // single beep, while typing the same would leave the 1.
            QTest::addRow("%s: 1a into digits changes nothing", qPrintable(way))
                << kDigits << none << false << way << QStringLiteral("1a") << QStringLiteral("5") << 1;
            QTest::addRow("%s: 12 into digits", qPrintable(way))
                << kDigits << none << false << way << QStringLiteral("12") << QStringLiteral("512") << 0;
            QTest::addRow("%s: Uppercase keeps the length", qPrintable(way))
                << none << none << true << way << QStringLiteral("aß") << QStringLiteral("5Aß") << 0;
        }
        // Exclude lets the Ctrl+V key pass, so here it is the clipboard text that is judged.
        QTest::newRow("ctrl+v: Exclude refuses 1a") << none << QStringLiteral("a") << false << QStringLiteral("ctrl+v")
                                                    << QStringLiteral("1a") << QStringLiteral("5") << 1;
        QTest::newRow("ctrl+v: Exclude lets 12 in") << none << QStringLiteral("a") << false << QStringLiteral("ctrl+v")
                                                    << QStringLiteral("12") << QStringLiteral("512") << 0;
    }

    void pasteAndDropObeyTheRules()
    {
        QFETCH(QString, include);
        QFETCH(QString, exclude);
        QFETCH(bool, uppercase);
        QFETCH(QString, way);
        QFETCH(QString, inserted);
        QFETCH(QString, text);
        QFETCH(int, beeps);

        ModalRecorder modal;
        Window w;
        clsTextbox rules;
        rules.Item(w.first);
        rules.Include(include);
        rules.Exclude(exclude);
        rules.Uppercase(uppercase);
        rules.Text(QStringLiteral("5"));
        w.first->end(false);
        // Set for each way, though the drop takes its text from its own mime data.
        QApplication::clipboard()->setText(inserted);
        if (way == QLatin1String("menu")) {
            w.first->paste(); // what the context menu's entry calls
        } else if (way == QLatin1String("shift+ins")) {
            KeyScript::type(w.first, QStringLiteral("{SHIFT+INS}"));
        } else if (way == QLatin1String("ctrl+v")) {
            KeyScript::type(w.first, QStringLiteral("{CTRL+V}"));
        } else {
            QMimeData mime;
            mime.setText(inserted);
            // Near the right edge, so the text lands behind the "5"; dropped at the left it would
            // give "125" instead of "512".
            const QPoint at(w.first->width() - 2, w.first->height() / 2);
            // A drop is played as enter, move and drop, the order in which Qt delivers a real one.
            // The events hold a pointer to mime, which therefore has to live until the last is
            // sent.
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w.first, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w.first, &move);
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w.first, &drop);
        }
        QCOMPARE(w.first->text(), text);
        QCOMPARE(::beeps(modal), beeps);
    }

    // A committed string is treated like typing, not like pasting: of "1a2" just the a is refused,
    // and "12" stays.
    void inputMethodTextIsTypedCharacterByCharacter()
    {
        ModalRecorder modal;
        Window w;
        clsTextbox rules;
        rules.Item(w.first);
        rules.Include(kDigits);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("1a2"));
        QApplication::sendEvent(w.first, &commit);
        QCOMPARE(w.first->text(), QStringLiteral("12"));
        QCOMPARE(::beeps(modal), 1);
    }

    // The flag switched on last wins. Switching it off again does not bring the other one back, so
    // neither is set at the end.
    void caseFlagsExcludeEachOther()
    {
        clsTextbox rules;
        rules.Uppercase(true);
        rules.Lowercase(true);
        QVERIFY(!rules.rules().uppercase());
        QVERIFY(rules.rules().lowercase());
        rules.Lowercase(false);
        QVERIFY(!rules.rules().uppercase());
        QVERIFY(!rules.rules().lowercase());
    }

    void enterWithLeaveOnReturnMovesOn()
    {
        ModalRecorder modal;
        Window w;
        clsTextbox rules;
        rules.Item(w.first);
        rules.Include(kDigits);
        rules.LeaveOnReturn(true);
        KeyScript::type(w.first, QStringLiteral("7{ENTER}"));
        // Runs the event loop while it waits, so a focus change that comes after the key event is
        // accepted too.
        QTRY_COMPARE(QApplication::focusWidget(), w.second);
        QCOMPARE(w.first->text(), QStringLiteral("7"));
        // Code 0 is no digit either: the move beeps as well.
        QCOMPARE(::beeps(modal), 1);
    }

    void gotFocusSelectsTheWholeText()
    {
        Window w;
        clsTextbox rules;
        rules.Item(w.second);
        rules.Text(QStringLiteral("4711"));
        // QLineEdit itself selects everything when reached by Tab. With OtherFocusReason it does
        // not, so the selection must come from the class.
        w.second->setFocus(Qt::OtherFocusReason);
        QCOMPARE(w.second->selectedText(), QStringLiteral("4711"));
        QCOMPARE(w.second->selectionStart(), 0);
    }

    // Each row starts with the focus in txtFirst; the three boxes form a ring, so three steps down
    // end where they began.
    void upAndDownCycle_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focused");
        QTest::newRow("down") << QStringLiteral("{DOWN}") << QStringLiteral("txtSecond");
        QTest::newRow("down twice") << QStringLiteral("{DOWN}{DOWN}") << QStringLiteral("txtThird");
        QTest::newRow("down round") << QStringLiteral("{DOWN}{DOWN}{DOWN}") << QStringLiteral("txtFirst");
        QTest::newRow("up wraps") << QStringLiteral("{UP}") << QStringLiteral("txtThird");
        QTest::newRow("down and up") << QStringLiteral("{DOWN}{UP}") << QStringLiteral("txtFirst");
    }

    void upAndDownCycle()
    {
        QFETCH(QString, keys);
        QFETCH(QString, focused);
        Window w;
        const QList<QLineEdit *> boxes{w.first, w.second, w.third};
        for (int i = 0; i < 3; ++i) {
            // Created on the heap because the rules must still exist when the keys are typed after
            // the loop.
            auto *r = new clsTextbox(&w.window);
            r->Item(boxes.at(i));
            // The indexes wrap round: for i = 0 down leads to box 1 and up to box 2; for i = 2
            // down leads to box 0 and up to box 1.
            r->CursorDownCtl(boxes.at((i + 1) % 3));
            r->CursorUpCtl(boxes.at((i + 2) % 3));
        }
        KeyScript::type(w.first, keys);
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    }

    void cursorKeysWithoutNeighboursDoNothing()
    {
        Window w;
        clsTextbox rules;
        rules.Item(w.first);
        // With no neighbour set, both keys must leave the focus where it is.
        KeyScript::type(w.first, QStringLiteral("{UP}{DOWN}"));
        QCOMPARE(QApplication::focusWidget(), w.first);
    }

    // kept says that the box holds on to the focus. The comparison is exact, an empty text needs
    // an empty entry to be allowed, and without any values nothing is checked.
    void allowedValuesColourTheBox_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        const QStringList xy{QStringLiteral("X"), QStringLiteral("Y")};
        QTest::newRow("wrong case") << xy << QStringLiteral("x") << true;
        QTest::newRow("empty text") << xy << QString() << true;
        QTest::newRow("allowed") << xy << QStringLiteral("Y") << false;
        QTest::newRow("empty entry allows empty") << QStringList{QString()} << QString() << false;
        QTest::newRow("no list") << QStringList{} << QStringLiteral("x") << false;
    }

    void allowedValuesColourTheBox()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, text);
        QFETCH(bool, kept);
        Window w;
        // Read before the class is bound, so it is the box's own colour.
        const QColor original = w.first->palette().color(QPalette::Base);
        clsTextbox rules;
        rules.Item(w.first);
        for (const QString &value : values)
            rules.Add(value);
        rules.Text(text);
        w.second->setFocus(Qt::TabFocusReason);
        // Gives the event loop time, so that the focus is judged after it has come back rather
        // than in between.
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), kept ? w.first : w.second);
        QCOMPARE(w.first->palette().color(QPalette::Base), kept ? QColor(255, 0, 0) : original);
        // The second half needs values.first(); the rows with kept set have a list that is not
        // empty.
        if (!kept)
            return;
        // Corrected, the box lets the focus go and gets its colour back.
        rules.Text(values.first());
        w.second->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), w.second);
        QCOMPARE(w.first->palette().color(QPalette::Base), original);
    }

    // Both boxes hold a wrong text. The first takes the focus back when it is left, which makes
    // the second lose it with a wrong text as well; if that one also reclaimed it, the two would
    // go on for ever.
    void twoWrongBoxesNeverPassTheFocusToAndFro()
    {
        Window w;
        clsTextbox a;
        clsTextbox b;
        a.Item(w.first);
        b.Item(w.second);
        a.Add(QStringLiteral("A"));
        b.Add(QStringLiteral("B"));
        w.first->setText(QStringLiteral("wrong"));
        w.second->setText(QStringLiteral("wrong"));
        int focusMoves = 0;
        // Connected after the window is set up, so the first focusing is not counted.
        connect(qApp, &QApplication::focusChanged, &w.window, [&] { ++focusMoves; });
        w.second->setFocus(Qt::TabFocusReason);
        // Long enough for further moves to show up, if there were any.
        QTest::qWait(50);
        QCOMPARE(QApplication::focusWidget(), w.first);
        // One move to the second box and one back.
        QCOMPARE(focusMoves, 2);
    }

    // The call stack can end up in error reports, so the code of a key typed into a password box
    // must be replaced there.
    void passwordKeysNeverReachTheCallStack()
    {
        Window w;
        w.first->setEchoMode(QLineEdit::Password);
        clsTextbox rules;
        rules.Item(w.first);
        rules.LeaveOnReturn(true);
        KeyScript::type(w.first, QStringLiteral("Zq"));
        QCOMPARE(w.first->text(), QStringLiteral("Zq"));
        const QString stack = ErrPtnr::callStackLines().join(u'\n');
        // Proves that the key handler is recorded at all; without it the two negative checks below
        // would pass on an empty stack.
        QVERIFY(stack.contains(QLatin1String("m_TextBox_KeyPress")));
        QVERIFY(stack.contains(QLatin1String("\tKeyAscii:\t[SECRET]")));
        // 90 and 113 are the character codes of the typed Z and q.
        QVERIFY(!stack.contains(QLatin1String("KeyAscii:\t90")));
        QVERIFY(!stack.contains(QLatin1String("KeyAscii:\t113")));
    }

    void readingTextWithoutABoxIsReported()
    {
        // The recorder answers the error dialog, which would otherwise wait for a user.
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        clsTextbox rules;
        QCOMPARE(rules.Text(), QString());
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
    }

    // Without a box, Text has nothing to write to, and the box in the window stays empty. After
    // Item the same call reaches the box.
    void aTextSetBeforeBindingStaysInTheClass()
    {
        Window w;
        clsTextbox rules;
        rules.Text(QStringLiteral("vorher"));
        QCOMPARE(w.first->text(), QString());
        rules.Item(w.first);
        rules.Text(QStringLiteral("nachher"));
        QCOMPARE(w.first->text(), QStringLiteral("nachher"));
    }
};

#include "tst_textbox.moc"

// Returns the result of qExec, which is 0 when all tests passed.
int runTextboxTests(int argc, char **argv)
{
    TestTextbox test;
    return QTest::qExec(&test, argc, argv);
}

/*
 * Checks the behaviour of clsSSOleDBIntelliCombo on a real DataCombo: completion of typed text,
 * insert and delete by Alt keys, and loading and saving of the entries. A test builds a Window,
 * which binds the two objects, then sends a key script to the combo or calls Load and Save, and
 * compares text, selection, row, entries and signals. Beeps are counted through a ModalRecorder,
 * created before the keys are typed. Slots ending in _data supply the table rows for the slot of
 * the same name. File tests work in a temporary folder of their own.
 */
#include "DataCombo.h"
#include "KeyScript.h"
#include "ModalRecorder.h"
#include "TestFiles.h"
#include "clsSSOleDBIntelliCombo.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with a data combo (focused) and a line edit to move the focus to.
struct Window
{
    // Members are destroyed in reverse order, so typeAhead goes before the window, which then
    // deletes combo and other as its children. With typeAhead declared first, it would outlive the
    // combo it is bound to.
    QWidget window;
    DataCombo *combo = new DataCombo(&window);
    QLineEdit *other = new QLineEdit(&window);
    clsSSOleDBIntelliCombo typeAhead;

    // The rows are added before the combo is bound, so the type-ahead meets a filled list.
    explicit Window(const QStringList &entries, bool ignoreCase = true)
    {
        combo->setObjectName(QStringLiteral("cboStaff"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(combo);
        layout->addWidget(other);
        for (const QString &entry : entries)
            combo->addRow(entry);
        typeAhead.Combo(combo);
        typeAhead.Enabled(true);
        typeAhead.IgnoreCase(ignoreCase);
        window.show();
        // Key focus takes effect in an active window, so the test waits for activation before it
        // focuses the combo.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        combo->setFocus(Qt::OtherFocusReason);
        // Lets pending events run, so that they do not fall between the scripted keys.
        QCoreApplication::processEvents();
    }

    // Reads column 0 of each row in list order; duplicates and empty entries stay in, so a
    // comparison also proves order and number.
    QStringList entries() const
    {
        QStringList list;
        for (int row = 0; row < combo->rows(); ++row)
            list << combo->columnText(row, 0);
        return list;
    }
};

// The cast gives QCOMPARE two ints to compare. Tests that have a local variable named beeps must
// write ::beeps to reach this function.
int beeps(const ModalRecorder &modal)
{
    return static_cast<int>(modal.of(ModalRequest::Kind::Beep).size());
}

// Different first letters, so one typed letter decides the match: Anton is row 0, Berta row 1.
const QStringList kAntonBerta{QStringLiteral("Anton"), QStringLiteral("Berta")};

} // namespace

// qExec calls the private slots one after another. Each test creates its own Window, so entries
// and modes do not carry over.
class TestIntelliCombo : public QObject
{
    Q_OBJECT

private slots:
    // selStart is where the typed part ends and selLength the length of the completed rest: "b"
    // shows "Berta" with "erta" selected, hence 1 and 4. Row -1 means that the text is no entry
    // and completes to none.
    void typeAhead_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<int>("row");

        QTest::newRow("b completes to Berta") << kAntonBerta << true << QStringLiteral("b") << QStringLiteral("Berta")
                                              << 1 << 4 << 1;
        // After "b" the box holds "Berta" with "erta" selected; "x" replaces the selection. The B
        // keeps the capital taken from the entry, so the text is "Bx", not "bx".
        QTest::newRow("bx finds nothing, Row -1") << kAntonBerta << true << QStringLiteral("bx") << QStringLiteral("Bx")
                                                  << 2 << 0 << -1;
        QTest::newRow("case-sensitive b completes nothing") << kAntonBerta << false << QStringLiteral("b")
                                                            << QStringLiteral("b") << 1 << 0 << -1;
        // Backspace removes the selected "erta" and must not complete again, or the user could
        // never shorten the text.
        QTest::newRow("Backspace after the completion") << kAntonBerta << true << QStringLiteral("b{BS}")
                                                        << QStringLiteral("B") << 1 << 0 << -1;
        QTest::newRow("Backspace to empty") << kAntonBerta << true << QStringLiteral("b{BS}{BS}") << QString() << 0
                                            << 0 << -1;
        // Backspace does not complete, but it does look for a whole entry: "Antonx" becomes
        // "Anton", and row 0 is current again.
        QTest::newRow("Backspace onto an entry") << kAntonBerta << false << QStringLiteral("Antonx{BS}")
                                                 << QStringLiteral("Anton") << 5 << 0 << 0;
        // Both entries begin with these four characters; the first one in the list wins, with its
        // last character selected.
        QTest::newRow("full stop and blank") << QStringList{QStringLiteral("Dr. A"), QStringLiteral("Dr. B")} << true
                                             << QStringLiteral("Dr. ") << QStringLiteral("Dr. A") << 4 << 1 << 0;
        // "Dr. " first shows "Dr. A"; the typed B replaces the selected A, and the row moves from
        // 0 to 1.
        QTest::newRow("Dr. B typed through") << QStringList{QStringLiteral("Dr. A"), QStringLiteral("Dr. B")} << true
                                             << QStringLiteral("Dr. B") << QStringLiteral("Dr. B") << 5 << 0 << 1;
        // Case is ignored here, yet ß must not be folded to "SS", or row 0 would be found first.
        QTest::newRow("sharp s matches itself only") << QStringList{QStringLiteral("SS"), QStringLiteral("ßa")} << true
                                                     << QStringLiteral("ß") << QStringLiteral("ßa") << 1 << 1 << 1;
        // Left puts the cursor before the x, Delete removes it, and the remaining whole entry is
        // found as after Backspace.
        QTest::newRow("Delete onto an entry") << kAntonBerta << true << QStringLiteral("Bertax{LEFT}{DEL}")
                                              << QStringLiteral("Berta") << 5 << 0 << 1;
    }

    void typeAhead()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, ignoreCase);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(int, row);
        ModalRecorder modal;
        Window w(entries, ignoreCase);
        KeyScript::type(w.combo, keys);
        QCOMPARE(w.combo->Text(), text);
        QCOMPARE(w.combo->SelStart(), selStart);
        QCOMPARE(w.combo->SelLength(), selLength);
        QCOMPARE(w.combo->Row(), row);
        // Without a current row the column value is empty, even though the box may still show
        // text.
        QCOMPARE(w.combo->columnValue(0), row < 0 ? QString() : entries.at(row));
        // A failed search stays silent; beeps belong to refused inserts and deletes.
        QCOMPARE(beeps(modal), 0);
    }

    // Completion must move the current row too, not just the text: "b" makes row 1 current, so
    // Down reaches row 2. From row -1 it would not get to Carl.
    void downGoesOnFromTheCompletedEntry()
    {
        Window w(kAntonBerta + QStringList{QStringLiteral("Carl")});
        KeyScript::type(w.combo, QStringLiteral("b{DOWN}"));
        QCOMPARE(w.combo->Row(), 2);
        QCOMPARE(w.combo->Text(), QStringLiteral("Carl"));
    }

    void disabledTypeAheadLeavesKeysAlone()
    {
        Window w(kAntonBerta);
        // Window switches the type-ahead on, so it has to be switched off here before the key.
        w.typeAhead.Enabled(false);
        KeyScript::type(w.combo, QStringLiteral("b"));
        QCOMPARE(w.combo->Text(), QStringLiteral("b"));
    }

    // entries is the list expected afterwards, inserted the texts that AfterInsert must report. A
    // refused entry leaves the list unchanged, reports nothing and beeps once.
    void insertMode_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("inserted");
        QTest::addColumn<int>("beeps");

        const QStringList carl = kAntonBerta + QStringList{QStringLiteral("Carl")};
        QTest::newRow("new entry") << QStringLiteral("{ALT+INS}Carl{ENTER}") << carl << QStringLiteral("Carl")
                                   << QStringList{QStringLiteral("Carl")} << 0;
        QTest::newRow("duplicate refused with a beep") << QStringLiteral("{ALT+INS}Berta{ENTER}") << kAntonBerta
                                                       << QStringLiteral("Berta") << QStringList{} << 1;
        QTest::newRow("empty text refused with a beep") << QStringLiteral("{ALT+INS}{ENTER}") << kAntonBerta << QString()
                                                        << QStringList{} << 1;
        QTest::newRow("Escape clears") << QStringLiteral("{ALT+INS}Carl{ESC}") << kAntonBerta << QString()
                                       << QStringList{} << 0;
        // No Enter or Escape follows, so the mode is still on at the end, and "b" is not completed
        // to "Berta".
        QTest::newRow("type-ahead suspended") << QStringLiteral("{ALT+INS}b") << kAntonBerta << QStringLiteral("b")
                                              << QStringList{} << 0;
    }

    void insertMode()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, entries);
        QFETCH(QString, text);
        QFETCH(QStringList, inserted);
        QFETCH(int, beeps);
        ModalRecorder modal;
        Window w(kAntonBerta);
        // Watches the model while rows are added and reports a broken row notification as a test
        // failure.
        QAbstractItemModelTester tester(w.combo->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Insert(true) merely permits the mode; Alt+Ins in the script starts it.
        w.typeAhead.Insert(true);
        QCOMPARE(w.combo->toolTip(), QStringLiteral("Insert new Entry with ALT+Ins, Delete Entry with ALT+Del"));
        // Read before the keys, because the mode changes the colour.
        const QColor original = w.combo->BackColor();
        // Both spies must be connected before the script runs, or they would miss its signals.
        QSignalSpy started(&w.typeAhead, &clsSSOleDBIntelliCombo::StartInsert);
        QSignalSpy afterInsert(&w.typeAhead, &clsSSOleDBIntelliCombo::AfterInsert);
        KeyScript::type(w.combo, keys);
        QCOMPARE(started.count(), 1);
        QCOMPARE(w.entries(), entries);
        QCOMPARE(w.combo->Text(), text);
        QStringList raised;
        for (const QList<QVariant> &args : afterInsert)
            raised << args.at(0).toString();
        QCOMPARE(raised, inserted);
        QCOMPARE(::beeps(modal), beeps);
        // Enter ends the mode even when the entry is refused, so the last key of the script tells
        // what state to expect.
        const bool ended = keys.endsWith(QLatin1String("{ENTER}")) || keys.endsWith(QLatin1String("{ESC}"));
        QCOMPARE(w.typeAhead.IsInsertActive(), !ended);
        QCOMPARE(w.combo->BackColor(), ended ? original : QColor(255, 0, 0));
    }

    // All five characters of "Anton" are selected, so the next key typed replaces the old text.
    void altInsSelectsTheTextInRed()
    {
        Window w(kAntonBerta);
        w.typeAhead.Insert(true);
        w.combo->setText(QStringLiteral("Anton"));
        KeyScript::type(w.combo, QStringLiteral("{ALT+INS}"));
        QVERIFY(w.typeAhead.IsInsertActive());
        QCOMPARE(w.combo->BackColor(), QColor(255, 0, 0));
        QCOMPARE(w.combo->SelStart(), 0);
        QCOMPARE(w.combo->SelLength(), 5);
    }

    void leavingEndsInsertMode()
    {
        Window w(kAntonBerta);
        w.typeAhead.Insert(true);
        const QColor original = w.combo->BackColor();
        KeyScript::type(w.combo, QStringLiteral("{ALT+INS}Carl"));
        // Losing the focus ends the mode like Escape: the half-typed "Carl" is dropped, not
        // inserted.
        w.other->setFocus(Qt::TabFocusReason);
        QVERIFY(!w.typeAhead.IsInsertActive());
        QCOMPARE(w.combo->Text(), QString());
        QCOMPARE(w.combo->BackColor(), original);
        QCOMPARE(w.entries(), kAntonBerta);
    }

    // Deleting needs the exact whole entry: "Ant" is just the beginning of one and is refused.
    // After a removal the box goes on showing the text.
    void altDel_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("text");
        QTest::newRow("an entry is removed") << QStringLiteral("Anton") << QStringList{QStringLiteral("Berta")} << 0
                                             << QStringLiteral("Anton");
        QTest::newRow("no entry: beep") << QStringLiteral("Ant") << kAntonBerta << 1 << QStringLiteral("Ant");
        // Not removed (exact comparison); the Delete key's own type-ahead then finds the entry.
        QTest::newRow("other case: beep") << QStringLiteral("anton") << kAntonBerta << 1 << QStringLiteral("Anton");
    }

    void altDel()
    {
        QFETCH(QString, shown);
        QFETCH(QStringList, entries);
        QFETCH(int, beeps);
        QFETCH(QString, text);
        ModalRecorder modal;
        Window w(kAntonBerta);
        w.typeAhead.Insert(true);
        QSignalSpy deleted(&w.typeAhead, &clsSSOleDBIntelliCombo::Delete);
        // Set directly instead of typed, since typing "Ant" would be completed to "Anton".
        w.combo->setText(shown);
        KeyScript::type(w.combo, QStringLiteral("{ALT+DEL}"));
        QCOMPARE(w.entries(), entries);
        // The Delete signal comes once for a removal and not at all when the request is refused
        // with a beep.
        QCOMPARE(deleted.count(), beeps == 0 ? 1 : 0);
        QCOMPARE(::beeps(modal), beeps);
        QCOMPARE(w.combo->Text(), text);
    }

    void saveAndLoadRoundTrip()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("liste.txt"));
        // The duplicate and the empty entry are there on purpose: both must survive saving and
        // loading.
        const QStringList entries{QStringLiteral("Jörg Müller"), QStringLiteral("Berta"), QString(),
                                  QStringLiteral("Berta")};
        Window w(entries);
        QVERIFY(w.typeAhead.Save(file));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Umlauts take one byte each, and every entry ends with CR LF, the last one included; the
        // empty entry is an empty line.
        QCOMPARE(written.readAll(), QByteArray("J\xf6rg M\xfcller\r\nBerta\r\n\r\nBerta\r\n"));
        // Hidden files count as well, so Save must leave no helper file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("liste.txt")});

        w.combo->removeAllRows();
        // A row that is not in the file shows that plain Load replaces the list.
        w.combo->addRow(QStringLiteral("weg"));
        QVERIFY(w.typeAhead.Load(file));
        QCOMPARE(w.entries(), entries);
        // With true, Load appends: four entries become eight.
        QVERIFY(w.typeAhead.Load(file, true));
        QCOMPARE(w.entries(), entries + entries);
        // Appends the combo's eight entries to the four in the file; loading then gives twelve,
        // three times the original list.
        QVERIFY(w.typeAhead.Save(file, true));
        QVERIFY(w.typeAhead.Load(file));
        QCOMPARE(w.entries().size(), 3 * entries.size());
        QCOMPARE(w.typeAhead.LastError(), 0);
    }

    // An entry that the ANSI code page cannot hold must come back unchanged, along with one that
    // it can.
    void entriesOutsideTheAnsiCodePageSurvive()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("liste.txt"));
        const QStringList entries{QStringLiteral("Łukasz"), QStringLiteral("Jörg")};
        Window w(entries);
        QVERIFY(w.typeAhead.Save(file));
        w.combo->removeAllRows();
        QVERIFY(w.typeAhead.Load(file));
        QCOMPARE(w.entries(), entries);
    }

    // A file is in one encoding, whatever is appended to it, and reads back as written.
    void appendKeepsTheFileInOneEncoding_data()
    {
        QTest::addColumn<QByteArray>("before"); // the file as found
        QTest::addColumn<QStringList>("appended");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QStringList>("loaded");
        // The ö already in the file changes from one byte, f6, to two, c3 b6, so old and new lines
        // match in encoding.
        QTest::newRow("ANSI file, entry beyond ANSI: rewritten in UTF-8")
            << QByteArray("J\xf6rg\r\n") << QStringList{QStringLiteral("Ωmega")}
            << QByteArray("J\xc3\xb6rg\r\n\xce\xa9mega\r\n") << QStringList{QStringLiteral("Jörg"), QStringLiteral("Ωmega")};
        QTest::newRow("UTF-8 file, ANSI entry: stays UTF-8")
            << QByteArray("\xce\xa9mega\r\n") << QStringList{QStringLiteral("Jörg")}
            << QByteArray("\xce\xa9mega\r\nJ\xc3\xb6rg\r\n") << QStringList{QStringLiteral("Ωmega"), QStringLiteral("Jörg")};
        // The last line lacks a line end; one has to be added first, or both names would run
        // together into one entry.
        QTest::newRow("UTF-8 file of another program, no line end, ANSI entry")
            << QByteArray("M\xc3\xbcller") << QStringList{QStringLiteral("Jörg")}
            << QByteArray("M\xc3\xbcller\r\nJ\xc3\xb6rg\r\n") << QStringList{QStringLiteral("Müller"), QStringLiteral("Jörg")};
        QTest::newRow("ANSI file, ANSI entry: stays ANSI")
            << QByteArray("J\xf6rg\r\n") << QStringList{QStringLiteral("Müller")}
            << QByteArray("J\xf6rg\r\nM\xfcller\r\n") << QStringList{QStringLiteral("Jörg"), QStringLiteral("Müller")};
        // In ANSI these two characters would be the bytes c3 bc, which read as UTF-8 are "ü". The
        // literal is split because the b after \xbc would count as a hex digit.
        QTest::newRow("no file, ANSI text that would read as UTF-8: written in UTF-8")
            << QByteArray() << QStringList{QStringLiteral("Ã¼ber")}
            << QByteArray("\xc3\x83\xc2\xbc" "ber\r\n") << QStringList{QStringLiteral("Ã¼ber")};
    }

    void appendKeepsTheFileInOneEncoding()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, appended);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, loaded);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("liste.txt"));
        // An empty before column means no file at all, so Save has to create it even when
        // appending.
        if (!before.isEmpty())
            STOP_ON_FAILURE(writeFile(file, before));
        // The combo holds just the new entries, since Save with true adds the whole list to the
        // file.
        Window w(appended);
        QVERIFY(w.typeAhead.Save(file, true));
        QCOMPARE(readFile(file), after);
        w.combo->removeAllRows();
        QVERIFY(w.typeAhead.Load(file));
        QCOMPARE(w.entries(), loaded);
    }

    // A missing folder gives 76 for both directions; 53 needs an existing folder without the file.
    void failedFilesSetLastError_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::newRow("save into a missing folder") << true << QStringLiteral("fehlt/liste.txt") << 76;
        QTest::newRow("load from a missing folder") << false << QStringLiteral("fehlt/liste.txt") << 76;
        QTest::newRow("load a missing file") << false << QStringLiteral("liste.txt") << 53;
    }

    void failedFilesSetLastError()
    {
        QFETCH(bool, save);
        QFETCH(QString, name);
        QFETCH(int, error);
        QTemporaryDir dir;
        Window w(kAntonBerta);
        const QString file = dir.filePath(name);
        QVERIFY(!(save ? w.typeAhead.Save(file) : w.typeAhead.Load(file)));
        QCOMPARE(w.typeAhead.LastError(), error);
        // A failed load leaves the list as it was.
        QCOMPARE(w.entries(), kAntonBerta);
        // A later success does not reset LastError, so callers must go by the return value to tell
        // whether a call worked.
        QVERIFY(w.typeAhead.Save(dir.filePath(QStringLiteral("gut.txt"))));
        QCOMPARE(w.typeAhead.LastError(), error);
    }
};

#include "tst_intellicombo.moc"

// Returns the result of qExec, which is 0 when all tests passed.
int runIntelliComboTests(int argc, char **argv)
{
    TestIntelliCombo test;
    return QTest::qExec(&test, argc, argv);
}

/*
 * Drives the settings windows with real key presses, clicks and accessibility calls, then compares
 * the database with its state before. init builds a fresh database and sets the global connection
 * string; open() creates a window by name and puts it in m_window, which the helpers child(),
 * typeOver() and checkRefused() work on. A ModalRecorder has to exist before an action that may
 * open a box or dialog, since it answers and records it. A save that succeeds destroys its window,
 * so tests wait for m_window to become null; a refused one leaves the window open with its text.
 */
#include "ErrPtnr.h"
#include "Functions.h"
#include "PasswordHash.h"
#include "SettingsWindows.h"
#include "SmsSetupDialog.h"
#include "mdiPara.h"
#include "frmAdminPassword.h"
#include "frmLogin.h"
#include "modAdminGlobal.h"
#include "ModalRecorder.h"
#include "PasswordAccessibility.h"
#include "ProgramFolder.h"
#include "StopOnFailure.h"
#include "TestDatabase.h"
#include "WholeText.h"
#include "frmEMailParameter.h"
#include "frmEinstellungen.h"
#include "frmTelephone.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString discardQuestion = QStringLiteral("Wollen Sie die Änderungen wirklich verwerfen?");

// Text as assistive technology sets it (the bus's set-text): past every keystroke filter.
void setTextFromOutside(QLineEdit *box, const QString &text)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
    // A failed QVERIFY leaves this helper and not the test that called it, so the test goes on
    // after the failure is recorded.
    QVERIFY(iface && iface->editableTextInterface());
    // Replacing from 0 to the current length swaps the whole content in one step, without key
    // events. The comparison after it shows that neither a filter nor a length limit changed the
    // text on its way in.
    iface->editableTextInterface()->replaceText(0, int(box->text().size()), text);
    QCOMPARE(box->text(), text);
}

// What an update handler was given: the field, the kind of change and its texts.
struct SeenEvent
{
    QObject *object;
    QAccessible::Event type;
    // Stays -1 for an event that is not an insertion, a removal or an update of text.
    int position;
    QString removed;
    QString inserted;
};
// Global because Qt takes the update handler as a plain function pointer, which has no room for an
// object. A test that uses it has to clear it first.
QList<SeenEvent> s_seen;

// Copies what the event holds, because the event belongs to the caller and may be gone when the
// test looks at the list. The type has to be checked before each cast, as an insertion carries no
// removed text and a removal no inserted text, while an update has both.
void recordEvent(QAccessibleEvent *event)
{
    SeenEvent seen{event->object(), event->type(), -1, QString(), QString()};
    if (event->type() == QAccessible::TextInserted) {
        const auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
        seen.position = e->changePosition();
        seen.inserted = e->textInserted();
    } else if (event->type() == QAccessible::TextRemoved) {
        const auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
        seen.position = e->changePosition();
        seen.removed = e->textRemoved();
    } else if (event->type() == QAccessible::TextUpdated) {
        const auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
        seen.position = e->changePosition();
        seen.removed = e->textRemoved();
        seen.inserted = e->textInserted();
    }
    s_seen << seen;
}

using WindowFactory = std::function<QWidget *()>;

// Returns a function rather than a window, so a test can create several independent windows of the
// same kind. An unknown name falls through to frmTelephone, so a misspelt name in a data table
// opens the telephone window; layout() would notice by the object name.
WindowFactory factory(const QString &name)
{
    if (name == QLatin1String("frmEinstellungen"))
        return [] { return new frmEinstellungen; };
    if (name == QLatin1String("frmEMailParameter"))
        return [] { return new frmEMailParameter; };
    if (name == QLatin1String("frmAdminPassword"))
        return [] { return new frmAdminPassword; };
    return [] { return new frmTelephone; };
}

// Answers every message box with `answer` and records it.
ModalRecorder::Answer answering(int answer)
{
    // The answer is captured by value, because the returned function outlives this call. Dialogs
    // and beeps fall through to the recorder's default answer.
    return [answer](const ModalRequest &request) {
        return request.kind == ModalRequest::Kind::MessageBox ? answer : ModalRecorder::defaultAnswer(request);
    };
}

// An smstools service whose folders lie below `base`.
SmsService smstoolsService(const QString &name, const QString &base)
{
    // The folders are mere texts here; nothing creates them on disk.
    SmsService service;
    service.name = name;
    service.type = SmsSettings::serviceTypeSmstools();
    service.outgoing = base + QStringLiteral("/outgoing");
    service.checked = base + QStringLiteral("/checked");
    service.sent = base + QStringLiteral("/sent");
    service.failed = base + QStringLiteral("/failed");
    service.reports = base + QStringLiteral("/status-reports");
    service.countryCode = QStringLiteral("49");
    return service;
}

}

// The settings windows as a user meets them: real widgets, keys, the close question.
class TestSettingsWindows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_db;
    // Guarded pointer that becomes null when the window is destroyed. The tests rely on this:
    // waiting for !m_window is how they see that a window has closed for good.
    QPointer<QWidget> m_window;

    // Reads and changes the database file by its path, beside the connection the windows use.
    // Trimming removes the line end, and also blanks at the ends of the result.
    QString sql(const QString &statement) { return TestDatabase::sqlite3(m_db, statement).trimmed(); }

    // SMS.ini with these services in the program folder.
    bool saveServices(const QList<SmsService> &services)
    {
        // Starts from an empty SmsSettings, so SMS.ini holds just the services passed in. The
        // result has to be checked by the caller, and the file has to be written before the dialog
        // that shows it is created.
        SmsSettings settings;
        settings.setServices(services);
        return settings.save(m_dir->path());
    }

    template <typename T = QLineEdit>
    T *child(const char *name)
    {
        // Searches the window in m_window, so that has to be set first. Without a template
        // argument the child is a line edit; other kinds have to be named, as in
        // child<QPushButton>("cmdSave").
        auto *w = m_window->findChild<T *>(QLatin1String(name));
        // A missing child ends the whole run with its name in the message. Returning null would
        // crash the callers, which use the result without a check.
        if (!w)
            qFatal("no child %s", name);
        return w;
    }

    // Waits for the window to be active, since QApplication::focusWidget() answers for the active
    // window only. A window that does not become active gives a warning and not a failure, so a
    // focus check that fails later may have its cause here.
    QWidget *open(const QString &name)
    {
        m_window = factory(name)();
        m_window->show();
        QApplication::setActiveWindow(m_window);
        if (!QTest::qWaitForWindowActive(m_window))
            qWarning("window not active");
        return m_window;
    }

    // Clicks into the box, selects its text and types over it, as a user would.
    void typeOver(const char *box, const QString &keys)
    {
        // Selecting everything lets the first accepted key replace the old text, even if refused
        // keys came before it. With "a0x30" the "a" is dropped and the "0" then replaces the
        // selection. With no keys at all the old text stays, which is what enter() is for.
        QLineEdit *edit = child(box);
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, keys);
    }
    // As typeOver, but no keys leave the box empty, as a Delete over the selection would.
    void enter(const char *box, const QString &keys)
    {
        typeOver(box, keys);
        // clear() changes the text directly and not through the key filters.
        if (keys.isEmpty())
            child(box)->clear();
    }

    // A refused save: the window stays open with one exclamation box and no dialog, the focus in
    // `box`, and `dump` still reads `before`. `text` gets the box's text.
    void checkRefused(const ModalRecorder &modal, const QString &box, const QString &dump, const QString &before,
                      QString *text = nullptr)
    {
        // The checks leave just this function when they fail, so callers wrap the call in
        // STOP_ON_FAILURE before they go on to use `text`. `modal` must have been recording since
        // before the save and must not hold an earlier message box, because exactly one is
        // expected.
        QVERIFY(m_window && m_window->isVisible());
        const auto boxes = modal.of(ModalRequest::Kind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.constFirst().style, MsgBoxStyle::OKOnly | MsgBoxStyle::Exclamation);
        QCOMPARE(boxes.constFirst().title, QStringLiteral("Alarm"));
        // An error dialog would mean that the value got as far as the database instead of being
        // stopped by the check.
        QVERIFY(modal.of(ModalRequest::Kind::Dialog).isEmpty());
        // Looked up as a plain QWidget, so the name may belong to a control of another kind than a
        // line edit.
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(box.toLatin1().constData()));
        // `dump` has to be the same query that produced `before`, and it should cover the tables a
        // wrong write could reach.
        QCOMPARE(sql(dump), before);
        if (text)
            *text = boxes.constFirst().text;
    }

private slots:
    void init()
    {
        ErrPtnr::resetForTesting();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        ProgramFolder::overrideForTesting(m_dir->path());
        // The database lies in a subfolder, which keeps the program folder itself empty.
        // smsSetupWritesOnlyItsFile depends on that when it lists the files there.
        m_db = TestDatabase::make(m_dir->path() + QStringLiteral("/database/alarm.db"));
        // The windows find the database through this global, so it has to be set before the first
        // one is created.
        gConnectionString = m_db;
    }

    void cleanup()
    {
        // Reached with a window when a test failed midway or ended with one open on purpose, as
        // the refusal tests do.
        if (m_window) {
            // The window may hold unsaved input and ask on closing. Answering OK lets it go
            // without waiting for a user.
            ModalRecorder modal(answering(MsgBoxResult::OK));
            m_window->close();
            // Closing may already have destroyed the window. The guarded pointer is then null and
            // the delete does nothing. The window has to be gone before the folder with its
            // database is.
            delete m_window;
        }
        ProgramFolder::overrideForTesting(QString());
        gConnectionString.clear();
        m_dir.reset();
    }

    // Captions, first focus and a label as buddy of every box.
    void layout_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("firstFocus");
        // Each pair is split at "=" into the object name of the label and that of the box it
        // belongs to.
        QTest::addColumn<QStringList>("labels"); // label=box pairs
        QTest::newRow("intervals") << QStringLiteral("frmEinstellungen") << QStringLiteral("allgemeine Einstellungen")
                                   << QStringLiteral("txtFehlerintervall")
                                   << QStringList{QStringLiteral("Label1=txtFehlerintervall"),
                                                  QStringLiteral("Label2=txtMeldungsintervall")};
        QTest::newRow("e-mail") << QStringLiteral("frmEMailParameter") << QStringLiteral("E-Mail Parameter")
                                << QStringLiteral("txtSMTPServer")
                                << QStringList{QStringLiteral("lblSMTPServer=txtSMTPServer"),
                                               QStringLiteral("lblSMTPPort=txtSMTPPort"),
                                               QStringLiteral("lblKontoname=txtKontoname"),
                                               QStringLiteral("lblMailAdresse=txtMailAdresse"),
                                               QStringLiteral("lblName=txtName")};
        QTest::newRow("telephone") << QStringLiteral("frmTelephone") << QStringLiteral("Telefoneinstellungen")
                                   << QStringLiteral("chkPrefix")
                                   << QStringList{QStringLiteral("lblPrefix=txtPrefix"),
                                                  QStringLiteral("lblWaveCom=txtWaveCom"),
                                                  QStringLiteral("lblRedial=txtRedial"),
                                                  QStringLiteral("lblGap=txtGap")};
        QTest::newRow("administrator password") << QStringLiteral("frmAdminPassword")
                                                << QStringLiteral("Administrator Passwort ändern")
                                                << QStringLiteral("txtPassword1")
                                                << QStringList{QStringLiteral("lbl=txtPassword1"),
                                                               QStringLiteral("Label1=txtPassword2")};
    }

    void layout()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QString, firstFocus);
        QFETCH(QStringList, labels);
        // Created before the window, so that a message shown while it loads is caught by the last
        // check of this test.
        ModalRecorder modal;
        open(window);
        QCOMPARE(m_window->objectName(), window);
        QCOMPARE(m_window->windowTitle(), caption);
        // With no focus at all the name compares as an empty text, which gives a readable failure
        // and not a crash.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), firstFocus);
        for (const QString &pair : labels) {
            const QStringList names = pair.split(QLatin1Char('='));
            auto *label = m_window->findChild<QLabel *>(names.at(0));
            QVERIFY2(label, qPrintable(names.at(0)));
            // The buddy is the box that gets the focus when the label's shortcut key is pressed.
            QVERIFY2(label->buddy() && label->buddy()->objectName() == names.at(1), qPrintable(pair));
            // The box has to carry the label's text as its accessible name, since a screen reader
            // announces that name when the box gets the focus.
            QCOMPARE(label->buddy()->accessibleName(), label->text());
        }
        for (auto *button : m_window->findChildren<QPushButton *>())
            QVERIFY(!button->text().isEmpty());
        QVERIFY(modal.requests().isEmpty());
    }

    // Loaded values and the close question: nothing changed closes at once; a change asks,
    // Cancel keeps the window and what was typed, OK closes and writes nothing.
    void askOnClose_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");   // empty: the check box named in `check`
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("viaButton"); // "Abbrechen" instead of the close box
        QTest::newRow("intervals: check box only") << QStringLiteral("frmEinstellungen") << QString()
                                                   << QStringLiteral("chkSammelfehler") << QString() << false;
        // The window compares the texts and not the numbers: "030" means the same interval as the
        // stored 30, yet it counts as a change and brings up the question.
        QTest::newRow("intervals: 030 is not 30") << QStringLiteral("frmEinstellungen") << QStringLiteral("txtFehlerintervall")
                                                  << QString() << QStringLiteral("030") << true;
        QTest::newRow("e-mail: port") << QStringLiteral("frmEMailParameter") << QStringLiteral("txtSMTPPort") << QString()
                                      << QStringLiteral("2525") << false;
        QTest::newRow("e-mail: name, via Abbrechen") << QStringLiteral("frmEMailParameter") << QStringLiteral("txtName")
                                                     << QString() << QStringLiteral("Wache") << true;
        QTest::newRow("telephone: wave file") << QStringLiteral("frmTelephone") << QStringLiteral("txtWaveCom") << QString()
                                              << QStringLiteral("ruf.wav") << false;
        QTest::newRow("password: second box, via Abbrechen") << QStringLiteral("frmAdminPassword")
                                                             << QStringLiteral("txtPassword2") << QString()
                                                             << QStringLiteral("x") << true;
        QTest::newRow("telephone: Amt only") << QStringLiteral("frmTelephone") << QString() << QStringLiteral("chkPrefix")
                                             << QString() << true;
    }

    void askOnClose()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, check);
        QFETCH(QString, keys);
        QFETCH(bool, viaButton);
        // Covers the tables of all four windows, so a write to the wrong one shows as well.
        const QString dump = QStringLiteral("SELECT * FROM Einstellungen; SELECT * FROM SMTPParameter; SELECT * FROM Telefon; "
                                            "SELECT * FROM _PassWord;");
        const QString before = sql(dump);
        // The first round answers Cancel. The answer is switched to OK further down while the same
        // recorder goes on counting.
        ModalRecorder modal(answering(MsgBoxResult::Cancel));
        open(window);
        // Looks m_window up at the time of the call, so the same function serves both rounds. The
        // button and the close box have to lead to the same question.
        const auto closeIt = [&] {
            if (viaButton)
                QTest::mouseClick(child<QPushButton>("cmdCancel"), Qt::LeftButton);
            else
                m_window->close();
        };

        // Unchanged: no question. Open a second one for that, the first stays for the rest.
        {
            // This window is separate from m_window. That one was opened before and has to stay
            // unaffected when its twin is closed.
            QPointer<QWidget> untouched = factory(window)();
            untouched->show();
            QVERIFY(untouched->close());
            QVERIFY(modal.requests().isEmpty());
        }

        if (box.isEmpty()) {
            auto *c = m_window->findChild<QCheckBox *>(check);
            // Clicks near the left edge at half height, where the tick box is drawn. The default
            // spot is the centre, which can miss when the check box is wider than its caption.
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
        } else {
            typeOver(box.toLatin1().constData(), keys);
        }
        // Taken after the typing, as the window shows it, so the later comparison proves that
        // Cancel kept the input and did not load the stored value again.
        const QString shownBefore = box.isEmpty() ? QString() : m_window->findChild<QLineEdit *>(box)->text();

        closeIt();
        // A window that had been destroyed would have turned the pointer to null, so this comes
        // before the call to isVisible().
        QVERIFY(m_window);
        QVERIFY(m_window->isVisible());
        QCOMPARE(modal.of(ModalRequest::Kind::MessageBox).size(), 1);
        const ModalRequest question = modal.of(ModalRequest::Kind::MessageBox).constFirst();
        QCOMPARE(question.text, discardQuestion);
        QCOMPARE(question.style, MsgBoxStyle::OKCancel);
        // The title is the application name, which main() sets before the first window exists.
        QCOMPARE(question.title, QCoreApplication::applicationName());
        if (!box.isEmpty())
            QCOMPARE(m_window->findChild<QLineEdit *>(box)->text(), shownBefore);

        modal.setAnswer(answering(MsgBoxResult::OK));
        closeIt();
        // The window may be destroyed a little after it is closed, once events are processed, so
        // this waits and does not check just once.
        QTRY_VERIFY(!m_window);
        // Two boxes in all: the one answered with Cancel and the one answered with OK.
        QCOMPARE(modal.of(ModalRequest::Kind::MessageBox).size(), 2);
        QCOMPARE(sql(dump), before);
    }

    void intervalsSaved()
    {
        ModalRecorder modal;
        open(QStringLiteral("frmEinstellungen"));
        QCOMPARE(child("txtFehlerintervall")->text(), QStringLiteral("30"));
        QCOMPARE(child("txtMeldungsintervall")->text(), QStringLiteral("60"));
        QVERIFY(!child<QCheckBox>("chkSammelfehler")->isChecked());
        // Saved as the number 45. The leading zero is kept while typing and goes when the save
        // converts the text.
        typeOver("txtFehlerintervall", QStringLiteral("045"));
        typeOver("txtMeldungsintervall", QStringLiteral("120"));
        child<QCheckBox>("chkSammelfehler")->click();
        QTest::mouseClick(child<QPushButton>("cmdSave"), Qt::LeftButton);
        QTRY_VERIFY(!m_window);
        // A saved window closes without the discard question, although its texts differ from those
        // it loaded.
        QVERIFY(modal.requests().isEmpty());
        QCOMPARE(sql(QStringLiteral("SELECT Fehlerintervall, Meldungsintervall, Sammelmeldung FROM Einstellungen")),
                 QStringLiteral("45|120|1"));
    }

    // A refused value: a message naming the box, the focus in it, the window open, nothing written.
    void refusedValues_data()
    {
        // The rows keep to input that the key filters let through, so the refusal has to come from
        // the check at saving: 0 is below the minimum of 1, 40000 is above 32767, and an empty box
        // holds no number.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("keys");
        QTest::newRow("interval 0") << QStringLiteral("frmEinstellungen") << QStringLiteral("txtMeldungsintervall")
                                    << QStringLiteral("0");
        QTest::newRow("interval empty") << QStringLiteral("frmEinstellungen") << QStringLiteral("txtFehlerintervall")
                                        << QString();
        QTest::newRow("40000 redials") << QStringLiteral("frmTelephone") << QStringLiteral("txtRedial")
                                       << QStringLiteral("40000");
        QTest::newRow("pause empty") << QStringLiteral("frmTelephone") << QStringLiteral("txtGap") << QString();
    }

    void refusedValues()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, keys);
        const QString dump = QStringLiteral("SELECT * FROM Einstellungen; SELECT * FROM Telefon;");
        const QString before = sql(dump);
        ModalRecorder modal(answering(MsgBoxResult::OK));
        open(window);
        // Another box changed too, so a write would show.
        if (window == QLatin1String("frmTelephone"))
            typeOver("txtPrefix", QStringLiteral("0"));
        else
            child<QCheckBox>("chkSammelfehler")->click();
        // enter() and not typeOver(), because two rows need the box empty and typeOver() with no
        // keys would leave the stored value in place.
        enter(box.toLatin1().constData(), keys);
        // Moves the focus away from the box on purpose. checkRefused() then proves that the
        // refused save put it back, and not that it had stayed there.
        child<QPushButton>("cmdSave")->setFocus();
        QTest::mouseClick(child<QPushButton>("cmdSave"), Qt::LeftButton);
        STOP_ON_FAILURE(checkRefused(modal, box, dump, before));
    }

    // A stored value longer than a box's limit (or Qt's default one) is shown whole and counts
    // as unchanged; saving another change keeps it, or refuses it when it is out of range.
    void storedValuesShownWhole_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("other");  // box typed into before saving
        QTest::addColumn<QString>("column"); // the stored value after the save
        QTest::addColumn<QString>("refusal"); // empty: the save goes through
        // The complete refusal text. It names the field by its caption in the window and gives
        // both bounds.
        const QString range = QStringLiteral("\"Fehlerabfrageintervall\" muss eine ganze Zahl von 1 bis 99999 sein.");
        QTest::newRow("interval 123456") << QStringLiteral("frmEinstellungen")
                                         << QStringLiteral("UPDATE Einstellungen SET Fehlerintervall = 123456")
                                         << QStringLiteral("txtFehlerintervall") << QStringLiteral("123456")
                                         << QStringLiteral("txtMeldungsintervall")
                                         << QStringLiteral("SELECT Fehlerintervall FROM Einstellungen") << range;
        // zeroblob(20000) is 20000 zero bytes, hex() turns them into 40000 characters "0", and
        // replace() makes each an "x". That is past the 32767 characters a QLineEdit holds by
        // default, so a box with Qt's own limit would show the value cut.
        QTest::newRow("e-mail server of 40000 characters")
            << QStringLiteral("frmEMailParameter")
            << QStringLiteral("UPDATE SMTPParameter SET Server = replace(hex(zeroblob(20000)), '0', 'x')")
            << QStringLiteral("txtSMTPServer") << QString(40000, u'x') << QStringLiteral("txtSMTPPort")
            << QStringLiteral("SELECT Server FROM SMTPParameter") << QString();
        // Zeros are allowed in a prefix, so this value passes the check at saving and has to be
        // written back in full length.
        QTest::newRow("prefix of 40000 digits") << QStringLiteral("frmTelephone")
                                                << QStringLiteral("UPDATE Telefon SET Vorwahl = hex(zeroblob(20000))")
                                                << QStringLiteral("txtPrefix") << QString(40000, u'0')
                                                << QStringLiteral("txtGap")
                                                << QStringLiteral("SELECT Vorwahl FROM Telefon") << QString();
    }

    void storedValuesShownWhole()
    {
        QFETCH(QString, window);
        QFETCH(QString, setup);
        QFETCH(QString, box);
        QFETCH(QString, stored);
        QFETCH(QString, other);
        QFETCH(QString, column);
        QFETCH(QString, refusal);
        sql(setup);
        const QString dump = QStringLiteral("SELECT * FROM Einstellungen; SELECT * FROM SMTPParameter; "
                                            "SELECT * FROM Telefon;");
        const QString before = sql(dump);
        ModalRecorder modal(answering(MsgBoxResult::OK));
        {
            // A value cut while loading would differ from the stored one, so closing an untouched
            // window without a question shows that the comparison uses the whole text.
            QPointer<QWidget> untouched = factory(window)();
            untouched->show();
            QCOMPARE(untouched->findChild<QLineEdit *>(box)->text(), stored);
            QVERIFY(untouched->close()); // unchanged: no question
            QVERIFY(modal.requests().isEmpty());
        }
        open(window);
        // Points into the window, so it must not be used once a save has gone through. The lines
        // after the early return may use it, because a refused save leaves the window open.
        QLineEdit *shown = child(box.toLatin1().constData());
        QCOMPARE(shown->text(), stored);
        // "7" is valid in all three boxes that appear as `other`, so a refusal can come from the
        // long stored value alone.
        typeOver(other.toLatin1().constData(), QStringLiteral("7"));
        QTest::mouseClick(child<QPushButton>("cmdSave"), Qt::LeftButton);
        if (refusal.isEmpty()) {
            QTRY_VERIFY(!m_window);
            QVERIFY(modal.requests().isEmpty());
            // Saving the other box writes the row, and the long value has to survive that
            // unchanged.
            QCOMPARE(sql(column), stored);
            return;
        }
        QString text;
        STOP_ON_FAILURE(checkRefused(modal, box, dump, before, &text));
        QCOMPARE(text, refusal);
        // The refused value stays in the box at full length, so the user can see what has to be
        // corrected.
        QCOMPARE(shown->text(), stored);
    }

    // The typing limit holds for keys only: a longer shown value takes no further digit, and
    // a typed-over one is cut to five as before.
    void typingLimitWithALongerValue()
    {
        // Six digits, one more than the box lets a user type.
        sql(QStringLiteral("UPDATE Einstellungen SET Fehlerintervall = 123456"));
        ModalRecorder modal;
        open(QStringLiteral("frmEinstellungen"));
        QLineEdit *box = child("txtFehlerintervall");
        box->setFocus(Qt::OtherFocusReason);
        // Puts the cursor at the end and drops any selection. With the text selected, the next key
        // would replace it and not meet the limit.
        box->end(false);
        QTest::keyClicks(box, QStringLiteral("7"));
        QCOMPARE(box->text(), QStringLiteral("123456"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        // Two backspaces have left "1234". The "8" makes it five characters, and the "9" is one
        // too many and is dropped, which gives "12348".
        QTest::keyClicks(box, QStringLiteral("89"));
        QCOMPARE(box->text(), QStringLiteral("12348"));
        typeOver("txtFehlerintervall", QStringLiteral("987654"));
        QCOMPARE(box->text(), QStringLiteral("98765"));
        // Reaching the length limit is silent. A beep belongs to characters the filter refuses, as
        // the rows of filteredTyping show.
        QVERIFY(modal.of(ModalRequest::Kind::Beep).isEmpty());
    }

    // Text set past the keystroke filters (here the accessibility interface's set-text, as a
    // paste or drop would before the filters checked those too): the save checks what each
    // filter allows and refuses the rest with a message naming the field, writing nothing.
    void textPastTheFiltersIsCheckedAtSave_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        // Holds the caption quoted in the message, not the object name of the box. Empty or not,
        // it also decides which half of the test runs.
        QTest::addColumn<QString>("field");  // named in the refusal; empty: stored as set
        QTest::addColumn<QString>("column"); // where it is stored
        QTest::newRow("prefix with SQL") << QStringLiteral("frmTelephone") << QStringLiteral("txtPrefix")
                                         << QStringLiteral("12ab'; DROP") << QStringLiteral("Vorwahl") << QString();
        QTest::newRow("prefix with a blank") << QStringLiteral("frmTelephone") << QStringLiteral("txtPrefix")
                                             << QStringLiteral("0 89") << QStringLiteral("Vorwahl") << QString();
        QTest::newRow("prefix allowed") << QStringLiteral("frmTelephone") << QStringLiteral("txtPrefix")
                                        << QStringLiteral("0,#*89") << QString()
                                        << QStringLiteral("SELECT Vorwahl FROM Telefon");
        QTest::newRow("wave file with a path") << QStringLiteral("frmTelephone") << QStringLiteral("txtWaveCom")
                                               << QStringLiteral("../ruf.wav") << QStringLiteral("Wave-Datei")
                                               << QString();
        QTest::newRow("wave file with an umlaut") << QStringLiteral("frmTelephone") << QStringLiteral("txtWaveCom")
                                                  << QStringLiteral("rück.wav") << QStringLiteral("Wave-Datei")
                                                  << QString();
        QTest::newRow("wave file allowed") << QStringLiteral("frmTelephone") << QStringLiteral("txtWaveCom")
                                           << QStringLiteral("Ruf_2-a.wav") << QString()
                                           << QStringLiteral("SELECT Dienst_Stimmdatei FROM Telefon");
        // "1e2" can be read as 100 in scientific notation, but it is refused because of the
        // letter.
        QTest::newRow("redial with a letter") << QStringLiteral("frmTelephone") << QStringLiteral("txtRedial")
                                              << QStringLiteral("1e2") << QStringLiteral("Wahlwiederholung")
                                              << QString();
        QTest::newRow("pause with a blank") << QStringLiteral("frmTelephone") << QStringLiteral("txtGap")
                                            << QStringLiteral("5 ") << QStringLiteral("Wahlpause (min)") << QString();
        QTest::newRow("interval with letters") << QStringLiteral("frmEinstellungen")
                                               << QStringLiteral("txtFehlerintervall") << QStringLiteral("12ab")
                                               << QStringLiteral("Fehlerabfrageintervall") << QString();
        // Set-text gets past the five-digit limit for typing, so the range check at saving has to
        // catch the sixth digit.
        QTest::newRow("interval of six digits") << QStringLiteral("frmEinstellungen")
                                                << QStringLiteral("txtMeldungsintervall") << QStringLiteral("123456")
                                                << QStringLiteral("Meldungsintervall") << QString();
        QTest::newRow("e-mail port with text") << QStringLiteral("frmEMailParameter") << QStringLiteral("txtSMTPPort")
                                               << QStringLiteral("25'; DROP") << QStringLiteral("SMTP-Port")
                                               << QString();
        QTest::newRow("e-mail port allowed") << QStringLiteral("frmEMailParameter") << QStringLiteral("txtSMTPPort")
                                             << QStringLiteral("465") << QString()
                                             << QStringLiteral("SELECT Port FROM SMTPParameter");
    }

    void textPastTheFiltersIsCheckedAtSave()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QString, column);
        const QString dump = QStringLiteral("SELECT * FROM Einstellungen; SELECT * FROM SMTPParameter; "
                                            "SELECT * FROM Telefon;");
        const QString before = sql(dump);
        ModalRecorder modal(answering(MsgBoxResult::OK));
        open(window);
        QLineEdit *edit = child(box.toLatin1().constData());
        // A key filter would drop single characters here, such as the blank in "0 89". Setting the
        // text from outside leaves it in, so the save gets to see it.
        setTextFromOutside(edit, text);
        QTest::mouseClick(child<QPushButton>("cmdSave"), Qt::LeftButton);
        if (field.isEmpty()) {
            QTRY_VERIFY(!m_window);
            QVERIFY(modal.requests().isEmpty());
            // Allowed text has to reach the database exactly as it was set.
            QCOMPARE(sql(column), text);
            return;
        }
        QString refusal;
        STOP_ON_FAILURE(checkRefused(modal, box, dump, before, &refusal));
        // The comparison stops after the quoted caption, because the rest of the message differs
        // from rule to rule.
        QVERIFY2(refusal.startsWith(u'"' + field + u'"'), qPrintable(refusal));
        // The refused text stays as it was set, neither cleaned nor replaced by the stored value.
        QCOMPARE(edit->text(), text);
    }

    // Text events of a field in password mode reach assistive technology masked: the login box,
    // both administrator password boxes; a field in normal mode keeps its text. The handler
    // installed before gets every event, in order.
    void passwordTextNeverReachesAssistiveTechnology()
    {
        // recordEvent goes in first, so that PasswordAccessibility::install() finds it as the
        // handler to pass events on to. The handler that was there before is kept for the end of
        // the test.
        const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&recordEvent);
        PasswordAccessibility::install();
        // Qt calls the handler only while a client listens on the bus; call it as Qt would.
        const QAccessible::UpdateHandler handler = QAccessible::installUpdateHandler(nullptr);
        QAccessible::installUpdateHandler(handler);
        // Another handler than recordEvent shows that install() really put its own in front.
        QVERIFY(handler && handler != &recordEvent);

        ModalRecorder modal;
        frmLogin login;
        open(QStringLiteral("frmAdminPassword"));
        const QList<QLineEdit *> secret{login.txtPassword(), child("txtPassword1"), child("txtPassword2")};
        const QString password = QStringLiteral("Geheim-4711");
        // Opening the windows may have produced events of its own, which would shift the positions
        // counted below.
        s_seen.clear();
        for (QLineEdit *box : secret) {
            // The three kinds of event are made by hand: the character "e" typed at position 3,
            // the whole password removed, and the password replaced by itself with "!" added. A
            // field that masked just one of the text properties would be found out by the third.
            QAccessibleTextInsertEvent typed(box, 3, password.mid(3, 1));
            handler(&typed);
            QAccessibleTextRemoveEvent cleared(box, 0, password);
            handler(&cleared);
            QAccessibleTextUpdateEvent set(box, 0, password, password + QStringLiteral("!"));
            handler(&set);
        }
        // The user name box shows its text openly, so this event has to pass unmasked. It proves
        // that the mask depends on the field and is not applied to everything.
        QAccessibleTextInsertEvent plain(login.txtUserName(), 0, QStringLiteral("Administrator"));
        handler(&plain);
        // Puts the handler from before the test back, so the tests that follow do not write into
        // s_seen.
        QAccessible::installUpdateHandler(before);

        // Three events for each of the three password boxes and one for the user name make 10, so
        // none was lost and none sent twice.
        QCOMPARE(s_seen.size(), 3 * secret.size() + 1);
        for (int i = 0; i < secret.size(); ++i) {
            // Events of box i start at 3 * i, so the second box owns the entries 3, 4 and 5.
            const SeenEvent &typed = s_seen.at(3 * i);
            const SeenEvent &cleared = s_seen.at(3 * i + 1);
            const SeenEvent &set = s_seen.at(3 * i + 2);
            for (const SeenEvent &e : {typed, cleared, set})
                QCOMPARE(e.object, secret.at(i));
            QCOMPARE(typed.type, QAccessible::TextInserted);
            QCOMPARE(typed.position, 3);
            QCOMPARE(typed.inserted, QStringLiteral("*"));
            QCOMPARE(cleared.type, QAccessible::TextRemoved);
            // One star stands for each character, so the 11 characters of the password become 11
            // stars and the updated text with "!" becomes 12. The length can still be seen, the
            // characters cannot.
            QCOMPARE(cleared.removed, QString(password.size(), u'*'));
            QCOMPARE(set.type, QAccessible::TextUpdated);
            QCOMPARE(set.removed, QString(password.size(), u'*'));
            QCOMPARE(set.inserted, QString(password.size() + 1, u'*'));
        }
        QCOMPARE(s_seen.last().object, login.txtUserName());
        QCOMPARE(s_seen.last().inserted, QStringLiteral("Administrator"));
    }

    void telephoneSaved()
    {
        // 7 loads as ticked like other numbers except 0. The box is not touched afterwards, and
        // the save still writes plain 1, as the last comparison shows.
        sql(QStringLiteral("UPDATE Telefon SET Amt = 7"));
        ModalRecorder modal;
        open(QStringLiteral("frmTelephone"));
        QVERIFY(child<QCheckBox>("chkPrefix")->isChecked());
        typeOver("txtPrefix", QStringLiteral("0,#*"));
        typeOver("txtRedial", QStringLiteral("32767"));
        QTest::mouseClick(child<QPushButton>("cmdSave"), Qt::LeftButton);
        QTRY_VERIFY(!m_window);
        QVERIFY(modal.requests().isEmpty());
        // Zeit is the pause, which the test leaves alone. It keeps its 5, although the row is
        // written.
        QCOMPARE(sql(QStringLiteral("SELECT Amt, Vorwahl, WahlWiederholung, Zeit FROM Telefon")),
                 QStringLiteral("1|0,#*|32767|5"));
    }

    // The SMS setup writes SMS.ini and nothing else: no database row, no component started
    // (no spool or state file), and closing afterwards asks nothing.
    void smsSetupWritesOnlyItsFile()
    {
        const QString dump = QStringLiteral("SELECT * FROM Telefon; SELECT count(*) FROM Meldungsevent;");
        const QString before = sql(dump);
        const QString spool = m_dir->path() + QStringLiteral("/spool");
        // Stands in for the user while the setup dialog is open: it adds a service, enters a
        // folder and accepts. The button click below does not return before this has run. Other
        // dialogs and boxes get the default answer.
        ModalRecorder modal([&](const ModalRequest &request) {
            if (auto *setup = qobject_cast<SmsSetupDialog *>(request.dialog)) {
                setup->addService();
                auto *outgoing = setup->findChild<QLineEdit *>(QStringLiteral("outgoing"));
                outgoing->setText(spool);
                setup->accept();
                return 0;
            }
            return ModalRecorder::defaultAnswer(request);
        });
        open(QStringLiteral("frmTelephone"));
        QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
        const auto dialogs = modal.of(ModalRequest::Kind::Dialog);
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.constFirst().text, QStringLiteral("SMS-Dienste einrichten"));
        // Closes the telephone window itself. The services are kept in SMS.ini and not in the
        // window's boxes, so they do not count as unsaved input there.
        QVERIFY(m_window->close());
        QTRY_VERIFY(!m_window);
        QVERIFY(modal.of(ModalRequest::Kind::MessageBox).isEmpty());
        QCOMPARE(sql(dump), before);
        // Lists files and not folders, so the database in its subfolder does not appear and
        // SMS.ini has to be the single entry.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("SMS.ini")});
        // The folder was entered as a setting, and accepting the dialog must not create it.
        QVERIFY(!QFileInfo::exists(spool));
        QFile ini(m_dir->path() + QStringLiteral("/SMS.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromLatin1(ini.readAll()).contains(spool));
    }

    // The setup dialog opens wide enough for the stored folders and shows each from its start;
    // the next service chosen shows its folders from their start too.
    void smsSetupShowsStoredFoldersWhole()
    {
        const QString base = QStringLiteral("/var/spool/sms/leitstelle-stadtwerke-example");
        const SmsService first = smstoolsService(QStringLiteral("Leitstelle"), base);
        // The second service starts as a copy, so just its name and its outgoing folder differ
        // from the first.
        SmsService second = first;
        second.name = QStringLiteral("Ersatz");
        second.outgoing = base + QStringLiteral("-ersatzleitung-zweiter-anbieter/outgoing");
        // Saved before the dialog is created, as the dialog gets nothing but the folder to find
        // the services in.
        QVERIFY(saveServices({first, second}));

        SmsSetupDialog dialog(m_dir->path());
        dialog.show();

        // The boxes have their final width only once the window is laid out and shown, so
        // measuring has to wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (const char *box : {"name", "outgoing", "checked", "sent", "failed", "reports", "countryCode"}) {
            auto *edit = dialog.findChild<QLineEdit *>(QLatin1String(box));
            // An empty box would count as shown whole without proving anything, so each has to
            // hold a text first.
            QVERIFY2(edit && !edit->text().isEmpty(), box);
            // notShownWhole() returns an empty text when the box shows everything and a
            // description otherwise, which doubles as the failure message.
            QVERIFY2(notShownWhole(edit).isEmpty(), qPrintable(notShownWhole(edit)));
        }
        dialog.findChild<QListWidget *>(QStringLiteral("services"))->setCurrentRow(1);
        auto *outgoing = dialog.findChild<QLineEdit *>(QStringLiteral("outgoing"));
        QCOMPARE(outgoing->text(), second.outgoing);
        // Setting a text normally leaves the cursor at its end, and a long path would then be
        // scrolled so that its start is hidden. A cursor at 0 keeps the start in view.
        QCOMPARE(outgoing->cursorPosition(), 0);
    }

    // Choosing another service grows the dialog, up to the screen's available area, until that
    // service's folders show whole from their start; one with shorter folders leaves its size.
    // `choices` are the rows chosen in turn after opening on the first service.
    void smsSetupGrowsForTheServiceChosen_data()
    {
        QTest::addColumn<QString>("secondBase");
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<bool>("whole");
        // 83 characters in "Ausgang:", as reported.
        const QString longer = QStringLiteral("/var/spool/sms/leitstelle-stadtwerke-example-ersatzleitungen/zweitanbieter");
        // The base has 74 characters and smstoolsService adds the nine of "/outgoing", which makes
        // the 83.
        QTest::newRow("longer folders") << longer << QList<int>{1} << true;
        // Going back to the service with short folders must not shrink the dialog again, which the
        // width check in the loop would notice.
        QTest::newRow("longer folders, then the first again") << longer << QList<int>{1, 0} << true;
        QTest::newRow("shorter folders") << QStringLiteral("/var/spool/sms2") << QList<int>{1} << true;
        // More than 300 characters do not fit on the screen, so this row expects growth to stop at
        // the screen's edge and the text to be cut there.
        QTest::newRow("folders wider than the screen")
            << QStringLiteral("/var/spool/sms/") + QString(300, u'x') << QList<int>{1} << false;
    }

    void smsSetupGrowsForTheServiceChosen()
    {
        QFETCH(QString, secondBase);
        QFETCH(QList<int>, choices);
        QFETCH(bool, whole);
        const QString base = QStringLiteral("/var/spool/sms/leitstelle");
        const SmsService first = smstoolsService(QStringLiteral("Leitstelle"), base);
        const SmsService second = smstoolsService(QStringLiteral("Zweitanbieter"), secondBase);
        QVERIFY(saveServices({first, second}));

        SmsSetupDialog dialog(m_dir->path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The available area leaves out panels and task bars, so the dialog is not allowed to grow
        // underneath them.
        const QRect free = dialog.screen()->availableGeometry();
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("services"));
        for (const int row : std::as_const(choices)) {
            // Measured anew for each choice, so the width may grow from one to the next but not
            // fall back.
            const QSize before = dialog.size();
            list->setCurrentRow(row);
            QVERIFY(dialog.width() >= before.width());
        }
        // Row 0 is the first service and row 1 the second, in the order they were saved.
        const SmsService &shown = choices.constLast() == 0 ? first : second;
        auto *outgoing = dialog.findChild<QLineEdit *>(QStringLiteral("outgoing"));
        QCOMPARE(outgoing->text(), shown.outgoing);
        // The window system may move or resize the frame a little later, so this waits for it to
        // fit. The frame is used because title bar and borders have to be on the screen too.
        QTRY_VERIFY2(free.contains(dialog.frameGeometry()), qPrintable(QStringLiteral("dialog %1,%2 %3x%4 on %5x%6")
            .arg(dialog.x()).arg(dialog.y()).arg(dialog.width()).arg(dialog.height()).arg(free.width()).arg(free.height())));
        for (const char *box : {"name", "outgoing", "checked", "sent", "failed", "reports", "countryCode"}) {
            auto *edit = dialog.findChild<QLineEdit *>(QLatin1String(box));
            // Holds even when the folder is too long for the screen: the start is what stays
            // visible.
            QCOMPARE(edit->cursorPosition(), 0);
            if (whole)
                QVERIFY2(notShownWhole(edit).isEmpty(), qPrintable(notShownWhole(edit)));
        }
        // The dialog has to use the whole width it can get before a path may be cut.
        if (!whole)
            QCOMPARE(dialog.frameGeometry().width(), free.width());
    }

    void mailSaved()
    {
        ModalRecorder modal;
        open(QStringLiteral("frmEMailParameter"));
        QCOMPARE(child("txtSMTPServer")->text(), QStringLiteral("localhost"));
        typeOver("txtSMTPServer", QStringLiteral("mail.example.org"));
        typeOver("txtSMTPPort", QStringLiteral("587"));
        typeOver("txtName", QStringLiteral("O'Wache"));
        QTest::mouseClick(child<QPushButton>("cmdSave"), Qt::LeftButton);
        QTRY_VERIFY(!m_window);
        QVERIFY(modal.requests().isEmpty());
        // The two columns between are the account name and the address, which were not typed over
        // and keep their stored values. The quote in the name has to be stored as an ordinary
        // character.
        QCOMPARE(sql(QStringLiteral("SELECT * FROM SMTPParameter")),
                 QStringLiteral("mail.example.org|587|localhost|sentivo@localhost|O'Wache"));
    }

    // The port box takes any text while typing; a save takes only a whole number from 1 to
    // 65535, written plainly, and refuses everything else before the table is touched.
    void mailPortCheckedAtSave_data()
    {
        QTest::addColumn<QString>("keys");
        // Decides which half of the test runs, so a row that is stored needs no message and a
        // refused one leaves this empty.
        QTest::addColumn<QString>("stored"); // empty: refused with `message`
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("\"SMTP-Port\" muss eine ganze Zahl von 1 bis 65535 sein.");
        QTest::newRow("letters") << QStringLiteral("abc") << QString() << range;
        QTest::newRow("quote and statement") << QStringLiteral("25x'; DROP") << QString() << range;
        QTest::newRow("70000") << QStringLiteral("70000") << QString() << range;
        QTest::newRow("65536") << QStringLiteral("65536") << QString() << range;
        QTest::newRow("0") << QStringLiteral("0") << QString() << range;
        // 25 would be in range, but a sign is not part of a plainly written number. The rows with
        // a blank before or after the digits are refused for the same reason.
        QTest::newRow("signed") << QStringLiteral("+25") << QString() << range;
        QTest::newRow("negative") << QStringLiteral("-25") << QString() << range;
        QTest::newRow("leading blank") << QStringLiteral(" 25") << QString() << range;
        QTest::newRow("trailing blank") << QStringLiteral("25 ") << QString() << range;
        // Too large for a 64-bit number, so it has to be refused for its size and must not wrap
        // around into the range.
        QTest::newRow("twenty digits") << QStringLiteral("99999999999999999999") << QString() << range;
        // An empty box gets a sentence of its own in front, and the range follows it in the same
        // message.
        QTest::newRow("empty") << QString() << QString()
                               << QStringLiteral("Bitte geben Sie bei \"SMTP-Port\" einen Wert ein. ") + range;
        QTest::newRow("25") << QStringLiteral("25") << QStringLiteral("25") << QString();
        QTest::newRow("65535") << QStringLiteral("65535") << QStringLiteral("65535") << QString();
        QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("1") << QString();
        // The text is converted and not copied: "0587" is accepted and stored as "587".
        QTest::newRow("leading zero") << QStringLiteral("0587") << QStringLiteral("587") << QString();
    }

    void mailPortCheckedAtSave()
    {
        QFETCH(QString, keys);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        const QString dump = QStringLiteral("SELECT * FROM SMTPParameter;");
        const QString before = sql(dump);
        ModalRecorder modal(answering(MsgBoxResult::OK));
        open(QStringLiteral("frmEMailParameter"));
        // Another box changed too, so a write of the row would show.
        typeOver("txtSMTPServer", QStringLiteral("mail.example.org"));
        // enter() makes the "empty" row possible, where typing nothing would have left the stored
        // port in the box.
        enter("txtSMTPPort", keys);
        // The box has no filter, so even a blank or a quote stays as typed. This also makes sure
        // that the save below sees the input the row intends.
        QCOMPARE(child("txtSMTPPort")->text(), keys);
        // The focus leaves the port box before the save, so finding it there again proves that the
        // refusal moved it.
        child<QPushButton>("cmdSave")->setFocus();
        QTest::mouseClick(child<QPushButton>("cmdSave"), Qt::LeftButton);
        if (!stored.isEmpty()) {
            QTRY_VERIFY(!m_window);
            QVERIFY(modal.requests().isEmpty());
            // The server typed before is compared too, so the row shows that both changes were
            // written together.
            QCOMPARE(sql(QStringLiteral("SELECT Server, Port FROM SMTPParameter")),
                     QStringLiteral("mail.example.org|") + stored);
            return;
        }
        QString text;
        STOP_ON_FAILURE(checkRefused(modal, QStringLiteral("txtSMTPPort"), dump, before, &text));
        QCOMPARE(text, message);
        QCOMPARE(child("txtSMTPPort")->text(), keys);
    }

    // A save the database refuses, or that finds no row, keeps the window with what was typed.
    void failedSaveKeepsTheWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("box");
        // The intervals window shows a message box of its own after the error dialog, while the
        // other two windows leave it at the dialog.
        QTest::addColumn<int>("messages"); // boxes after the error dialog
        QTest::newRow("e-mail, no row") << QStringLiteral("frmEMailParameter")
                                        << QStringLiteral("DELETE FROM SMTPParameter;") << QStringLiteral("txtSMTPServer") << 0;
        // The trigger makes the database refuse each UPDATE of the table, so the failure comes
        // from the store and not from the window's checks.
        QTest::newRow("e-mail, refused") << QStringLiteral("frmEMailParameter")
                                         << QStringLiteral("CREATE TRIGGER t BEFORE UPDATE ON SMTPParameter BEGIN SELECT RAISE(ABORT, 'no'); END;")
                                         << QStringLiteral("txtSMTPServer") << 0;
        QTest::newRow("intervals, no row") << QStringLiteral("frmEinstellungen")
                                           << QStringLiteral("DELETE FROM Einstellungen;") << QStringLiteral("txtFehlerintervall") << 1;
        QTest::newRow("telephone, refused") << QStringLiteral("frmTelephone")
                                            << QStringLiteral("CREATE TRIGGER t BEFORE UPDATE ON Telefon BEGIN SELECT RAISE(ABORT, 'no'); END;")
                                            << QStringLiteral("txtGap") << 0;
    }

    void failedSaveKeepsTheWindow()
    {
        QFETCH(QString, window);
        QFETCH(QString, setup);
        QFETCH(QString, box);
        QFETCH(int, messages);
        sql(setup);
        // Answers the error dialog, which would otherwise wait for a user. It has to be in place
        // before the save.
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        open(window);
        // The other number box of the window gets a valid value, here and for the port below, so
        // the save passes the checks and reaches the store, which is what has to fail.
        if (window == QLatin1String("frmEinstellungen"))
            typeOver("txtMeldungsintervall", QStringLiteral("60"));
        if (window == QLatin1String("frmEMailParameter"))
            typeOver("txtSMTPPort", QStringLiteral("25"));
        // "12" is valid in each of the boxes used here, be it the server name, an interval or the
        // pause.
        typeOver(box.toLatin1().constData(), QStringLiteral("12"));
        QTest::mouseClick(child<QPushButton>("cmdSave"), Qt::LeftButton);
        QVERIFY(m_window && m_window->isVisible());
        QCOMPARE(child(box.toLatin1().constData())->text(), QStringLiteral("12"));
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
        QCOMPARE(modal.of(ModalRequest::Kind::MessageBox).size(), messages);
        if (messages)
            QCOMPARE(modal.of(ModalRequest::Kind::MessageBox).constFirst().text,
                     QStringLiteral("Error by Update Einstellungen"));
        // Still changed: closing asks.
        modal.setAnswer(answering(MsgBoxResult::Cancel));
        // A failed save must not take the new texts as the stored ones, or this close would go
        // through without a question and lose the input. cleanup() then closes the window with OK.
        QVERIFY(!m_window->close());
    }

    // Typing through the windows' keystroke filters.
    void filteredTyping_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        // One beep for each character the filter refuses. Characters cut off by the length limit
        // make none.
        QTest::addColumn<int>("beeps");
        // "a" and "x" are refused with a beep each, which leaves "030".
        QTest::newRow("interval: digits only") << QStringLiteral("frmEinstellungen") << QStringLiteral("txtFehlerintervall")
                                               << QStringLiteral("a0x30") << QStringLiteral("030") << 2;
        QTest::newRow("interval: five at most") << QStringLiteral("frmEinstellungen") << QStringLiteral("txtMeldungsintervall")
                                                << QStringLiteral("1234567") << QStringLiteral("12345") << 0;
        QTest::newRow("prefix: , # *") << QStringLiteral("frmTelephone") << QStringLiteral("txtPrefix")
                                       << QStringLiteral("0,#*9a") << QStringLiteral("0,#*9") << 1;
        QTest::newRow("redial: no letters") << QStringLiteral("frmTelephone") << QStringLiteral("txtRedial")
                                            << QStringLiteral("1e2") << QStringLiteral("12") << 1;
        // The blank and the slash are refused, while the underscore, the hyphen and the dot are
        // allowed in a file name.
        QTest::newRow("wave file") << QStringLiteral("frmTelephone") << QStringLiteral("txtWaveCom")
                                   << QStringLiteral("a b/c_d-e.wav") << QStringLiteral("abc_d-e.wav") << 2;
        QTest::newRow("e-mail: anything") << QStringLiteral("frmEMailParameter") << QStringLiteral("txtSMTPPort")
                                          << QStringLiteral("25 /x") << QStringLiteral("25 /x") << 0;
    }

    void filteredTyping()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        // Catches the beeps as well as the boxes, and starts before the window opens, so a beep
        // while loading would be counted too.
        ModalRecorder modal;
        open(window);
        typeOver(box.toLatin1().constData(), keys);
        QCOMPARE(child(box.toLatin1().constData())->text(), shown);
        QCOMPARE(modal.of(ModalRequest::Kind::Beep).size(), beeps);
    }

    void typedIntervalIsStoredAsNumber()
    {
        ModalRecorder modal;
        open(QStringLiteral("frmEinstellungen"));
        typeOver("txtFehlerintervall", QStringLiteral("a0x30"));
        QTest::mouseClick(child<QPushButton>("cmdSave"), Qt::LeftButton);
        QTRY_VERIFY(!m_window);
        // Counts the message boxes and not all requests, because the refused "a" and "x" have
        // beeped.
        QCOMPARE(modal.of(ModalRequest::Kind::MessageBox).size(), 0);
        // The box holds "030" after the filter, and the save stores it as the integer 30.
        QCOMPARE(sql(QStringLiteral("SELECT Fehlerintervall, typeof(Fehlerintervall) FROM Einstellungen")),
                 QStringLiteral("30|integer"));
    }

    // Enter moves on; cursor Up and Down go to the neighbours the window gives each box.
    void focusMoves_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        // The e-mail window closes its chain into a ring: Down in the last box leads to the first,
        // and Up in the first leads to the last. The intervals and telephone windows have no such
        // link, and their rows expect the focus to stay.
        QTest::newRow("e-mail: Down in the last box") << QStringLiteral("frmEMailParameter") << QStringLiteral("txtName")
                                                      << int(Qt::Key_Down) << QStringLiteral("txtSMTPServer");
        QTest::newRow("e-mail: Up in the first box") << QStringLiteral("frmEMailParameter") << QStringLiteral("txtSMTPServer")
                                                     << int(Qt::Key_Up) << QStringLiteral("txtName");
        QTest::newRow("e-mail: Down") << QStringLiteral("frmEMailParameter") << QStringLiteral("txtSMTPPort")
                                      << int(Qt::Key_Down) << QStringLiteral("txtKontoname");
        QTest::newRow("e-mail: Enter") << QStringLiteral("frmEMailParameter") << QStringLiteral("txtKontoname")
                                       << int(Qt::Key_Return) << QStringLiteral("txtMailAdresse");
        QTest::newRow("intervals: Enter") << QStringLiteral("frmEinstellungen") << QStringLiteral("txtMeldungsintervall")
                                          << int(Qt::Key_Return) << QStringLiteral("chkSammelfehler");
        QTest::newRow("intervals: Down stays") << QStringLiteral("frmEinstellungen") << QStringLiteral("txtFehlerintervall")
                                               << int(Qt::Key_Down) << QStringLiteral("txtFehlerintervall");
        QTest::newRow("telephone: Down") << QStringLiteral("frmTelephone") << QStringLiteral("txtWaveCom")
                                         << int(Qt::Key_Down) << QStringLiteral("txtRedial");
        QTest::newRow("telephone: Up in the first box stays") << QStringLiteral("frmTelephone") << QStringLiteral("txtPrefix")
                                                              << int(Qt::Key_Up) << QStringLiteral("txtPrefix");
        QTest::newRow("telephone: Down in the last box stays") << QStringLiteral("frmTelephone") << QStringLiteral("txtGap")
                                                               << int(Qt::Key_Down) << QStringLiteral("txtGap");
        QTest::newRow("password: Down") << QStringLiteral("frmAdminPassword") << QStringLiteral("txtPassword1")
                                        << int(Qt::Key_Down) << QStringLiteral("txtPassword2");
        // With two boxes in a ring, Up in the first leads to the second just as Down does.
        QTest::newRow("password: Up") << QStringLiteral("frmAdminPassword") << QStringLiteral("txtPassword1")
                                      << int(Qt::Key_Up) << QStringLiteral("txtPassword2");
        QTest::newRow("password: Enter") << QStringLiteral("frmAdminPassword") << QStringLiteral("txtPassword2")
                                         << int(Qt::Key_Return) << QStringLiteral("cmdSave");
    }

    void focusMoves()
    {
        QFETCH(QString, window);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        ModalRecorder modal;
        open(window);
        QLineEdit *box = child(from.toLatin1().constData());
        box->setFocus(Qt::OtherFocusReason);
        // The focus may arrive with a delay, so this waits before the key is sent. A key sent too
        // early could test the move from another box.
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key(key));
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), to);
        QCOMPARE(box->text(), child(from.toLatin1().constData())->text());
    }

    // Inside the main window: opened from the menu (with its password where it has one), the
    // window's own buttons close its frame, and a changed window keeps the program open.
    void fromTheMainWindow()
    {
        // Makes the settings windows known to the main window, so this has to come before the menu
        // entries are used.
        registerSettingsWindows();
        // Replaces what happens at the end of the program with nothing, so that closing the main
        // window does not end the test run.
        mdiPara::overrideProgramEndForTesting([] {});
        // Passwords for the login dialogs to come, used up from the front. With the list empty,
        // nothing is typed.
        QStringList logins{QStringLiteral("alarm")};
        int boxAnswer = MsgBoxResult::Cancel;
        // Captures by reference, so setting `logins` or `boxAnswer` later changes how the same
        // recorder answers.
        ModalRecorder modal([&](const ModalRequest &request) {
            if (auto *login = qobject_cast<frmLogin *>(request.dialog)) {
                QTest::keyClicks(login->txtPassword(), logins.isEmpty() ? QString() : logins.takeFirst());
                QTest::keyClick(login->txtPassword(), Qt::Key_Return);
                // A wrong password leaves the login dialog open. Cancel ends it, or the menu call
                // would wait for good.
                if (login->isVisible())
                    login->cmdCancel()->click();
                return 0;
            }
            if (request.kind == ModalRequest::Kind::MessageBox)
                return boxAnswer;
            return ModalRecorder::defaultAnswer(request);
        });
        // Held by a pointer so that it can be destroyed at a chosen moment, while the recorder
        // still answers what the closing windows ask.
        auto main = std::make_unique<mdiPara>();
        QVERIFY(main->MDIForm_Load());

        main->mnuEinstellungen_Click();
        QMdiSubWindow *frame = main->childWindow(QStringLiteral("mnuEinstellungen"));
        QVERIFY(frame);
        QCOMPARE(frame->windowTitle(), QStringLiteral("allgemeine Einstellungen"));
        // Pointing m_window at the content of the frame lets child() and typeOver() work on it as
        // on a window of its own.
        m_window = frame->widget();
        QApplication::setActiveWindow(main.get());
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                     QStringLiteral("txtFehlerintervall"));
        typeOver("txtFehlerintervall", QStringLiteral("a0x30"));
        QTest::mouseClick(child<QPushButton>("cmdSave"), Qt::LeftButton);
        // The save closes the content, and the frame around it has to go as well, or an empty one
        // would stay in the main window.
        QTRY_VERIFY(!main->childWindow(QStringLiteral("mnuEinstellungen")));
        QCOMPARE(sql(QStringLiteral("SELECT Fehlerintervall FROM Einstellungen")), QStringLiteral("30"));

        // A wrong password opens nothing; the right one opens the telephone settings.
        logins = QStringList{QStringLiteral("falsch")};
        main->mnuTel_Click();
        QVERIFY(!main->childWindow(QStringLiteral("mnuTel")));
        logins = QStringList{QStringLiteral("alarm")};
        main->mnuTel_Click();
        frame = main->childWindow(QStringLiteral("mnuTel"));
        QVERIFY(frame);
        m_window = frame->widget();
        // An unsaved change, which both closing attempts below have to notice.
        child<QCheckBox>("chkPrefix")->click();

        // Closing the program asks; Cancel keeps it and the window.
        modal.clear();
        QVERIFY(!main->close());
        QCOMPARE(modal.of(ModalRequest::Kind::MessageBox).size(), 1);
        QVERIFY(main->childWindow(QStringLiteral("mnuTel")));
        // "Abbrechen" with the question answered OK closes the frame, writing nothing.
        const QString before = sql(QStringLiteral("SELECT * FROM Telefon"));
        // The recorder reads this by reference, so the next discard question is answered with OK.
        boxAnswer = MsgBoxResult::OK;
        QTest::mouseClick(child<QPushButton>("cmdCancel"), Qt::LeftButton);
        QTRY_VERIFY(!main->childWindow(QStringLiteral("mnuTel")));
        QCOMPARE(sql(QStringLiteral("SELECT * FROM Telefon")), before);

        logins = QStringList{QStringLiteral("alarm")};
        main->mnuPass_Click();
        frame = main->childWindow(QStringLiteral("mnuPass"));
        QVERIFY(frame);
        QCOMPARE(frame->windowTitle(), QStringLiteral("Administrator Passwort ändern"));
        // Destroys the main window together with the password window still open in it.
        main.reset();
        // An empty function takes the replacement back for the tests that follow.
        mdiPara::overrideProgramEndForTesting({});
    }

    void passwordMismatchWritesNothing_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("different") << QStringLiteral("geheim1") << QStringLiteral("geheim2");
        // The two entries differ in the case of one letter, which is enough for a mismatch.
        QTest::newRow("letter case") << QStringLiteral("Geheim") << QStringLiteral("geheim");
        QTest::newRow("both empty") << QString() << QString();
        QTest::newRow("first empty") << QString() << QStringLiteral("x");
        QTest::newRow("second empty") << QStringLiteral("x") << QString();
    }

    void passwordMismatchWritesNothing()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        const QString before = sql(QStringLiteral("SELECT * FROM _PassWord"));
        ModalRecorder modal(answering(MsgBoxResult::OK));
        open(QStringLiteral("frmAdminPassword"));
        // Both boxes start empty, so a row with an empty text needs no clearing and typeOver()
        // will do.
        typeOver("txtPassword1", first);
        typeOver("txtPassword2", second);
        // The box shows one star for each character typed and none of the text.
        QCOMPARE(child("txtPassword1")->displayText(), QString(first.size(), u'*'));
        QTest::mouseClick(child<QPushButton>("cmdSave"), Qt::LeftButton);
        QString text;
        // The focus goes to the first box whichever of the two entries is empty or wrong, since
        // both have to be given again.
        STOP_ON_FAILURE(checkRefused(modal, QStringLiteral("txtPassword1"), QStringLiteral("SELECT * FROM _PassWord"),
                                     before, &text));
        QCOMPARE(text, QStringLiteral("Passwordeingaben sind unterschiedlich oder leer!"));
    }

    // Typing stops at 50 characters; a longer paste or set-text arrives whole and the save
    // refuses it instead of storing a cut password that nobody typed.
    void passwordBoxesHoldFiftyCharacters()
    {
        // Ten characters over the limit, and the same text goes into both boxes. The entries
        // agree, so the length is the one reason left to refuse them.
        const QString longer = QString(60, u'x');
        const QString before = sql(QStringLiteral("SELECT * FROM _PassWord"));
        ModalRecorder modal(answering(MsgBoxResult::OK));
        open(QStringLiteral("frmAdminPassword"));
        QLineEdit *first = child("txtPassword1");
        QGuiApplication::clipboard()->setText(longer);
        first->setFocus(Qt::OtherFocusReason);
        first->paste();
        QCOMPARE(first->text(), longer);
        QLineEdit *second = child("txtPassword2");
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(second);
        QVERIFY(iface && iface->editableTextInterface());
        // The box is empty, so replacing from 0 to 0 inserts the whole text.
        iface->editableTextInterface()->replaceText(0, 0, longer);
        QCOMPARE(second->text(), longer);
        QTest::mouseClick(child<QPushButton>("cmdSave"), Qt::LeftButton);
        QString text;
        STOP_ON_FAILURE(checkRefused(modal, QStringLiteral("txtPassword1"), QStringLiteral("SELECT * FROM _PassWord"),
                                     before, &text));
        // A different message from that for unequal entries, which tells that the length was
        // checked and the entries were not cut to match.
        QCOMPARE(text, QStringLiteral("Das Passwort darf höchstens 50 Zeichen lang sein!"));
        // 51 keys over the selected text: the first replaces it and the last is dropped, which
        // leaves 50.
        typeOver("txtPassword1", QString(51, u'y'));
        QCOMPARE(first->text(), QString(50, u'y'));
    }

    // The saved password is stored hashed, recorded nowhere, and is the only one the next
    // "Administrator" login accepts.
    void savedPasswordIsTheOnlyOneAccepted()
    {
        // Holds capitals, a blank and a letter beyond ASCII, so a login that changes case or loses
        // the last letter on the way to the hash would fail.
        const QString password = QStringLiteral("Neu-Geheim ß");
        const QString others = sql(QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue <> 'Administrator'"));
        {
            ModalRecorder modal;
            open(QStringLiteral("frmAdminPassword"));
            typeOver("txtPassword1", password);
            typeOver("txtPassword2", password);
            // No key of it on the call stack.
            int keyLines = 0;
            // The key handlers leave lines on the recorded call stack. Lines that report a key
            // have to end in the placeholder and not in the key's code, as the codes in a row
            // would spell the password.
            for (const QString &line : ErrPtnr::callStackLines()) {
                if (line.contains(QStringLiteral("KeyAscii:")) || line.contains(QStringLiteral("KeyCode:"))) {
                    ++keyLines;
                    QVERIFY2(line.endsWith(QStringLiteral("[SECRET]")), qPrintable(line));
                }
            }
            // Without a single key line the loop would pass and prove nothing.
            QVERIFY(keyLines > 0);
            QTest::mouseClick(child<QPushButton>("cmdSave"), Qt::LeftButton);
            QTRY_VERIFY(!m_window);
            QVERIFY(modal.requests().isEmpty());
        }
        const QString stored = sql(QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue = 'Administrator'"));
        // The marker at the start is how a hashed entry is told from a plain one.
        QVERIFY2(stored.startsWith(QLatin1String(PasswordHash::Marker)), qPrintable(stored));
        // Searches for the part before the blank, so that the check does not depend on how the
        // last letter is encoded.
        QVERIFY(!stored.contains(QStringLiteral("Neu-Geheim")));
        QCOMPARE(sql(QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue <> 'Administrator'")), others);
        // Repeated after the save, because storing the password adds calls that could have
        // recorded it.
        QVERIFY(!ErrPtnr::callStackLines().join(u'\n').contains(QStringLiteral("Neu-Geheim")));

        // Runs one login as "Administrator" and returns whether it was accepted. Each attempt gets
        // a recorder of its own, which types the text, presses Enter and cancels the dialog if it
        // is still open, so a refused password ends the call too.
        const auto login = [](const QString &typed) {
            ModalRecorder modal([typed](const ModalRequest &request) {
                if (auto *dialog = qobject_cast<frmLogin *>(request.dialog)) {
                    QTest::keyClicks(dialog->txtPassword(), typed);
                    QTest::keyClick(dialog->txtPassword(), Qt::Key_Return);
                    if (dialog->isVisible())
                        dialog->cmdCancel()->click();
                    return 0;
                }
                return ModalRecorder::defaultAnswer(request);
            });
            return CheckLogin(QStringLiteral("Administrator"));
        };
        // The password valid before the change has to be refused now, as do the new one in small
        // letters and an empty entry. The accepted login comes last and shows that the refusals
        // were not due to a login that fails for everything.
        QVERIFY(!login(QStringLiteral("alarm")));
        QVERIFY(!login(QStringLiteral("neu-geheim ß")));
        QVERIFY(!login(QString()));
        QVERIFY(login(password));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Needed for the titles of the message boxes: checkRefused() expects "Alarm", and askOnClose()
    // compares with the application name itself.
    QApplication::setApplicationName(QStringLiteral("Alarm"));
    // Three iterations keep hashing quick. This has to be set before the first test stores or
    // checks a password.
    PasswordHash::overrideIterationsForTesting(3);
    TestSettingsWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_windows.moc"

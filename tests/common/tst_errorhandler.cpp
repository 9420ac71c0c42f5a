/*
 * Checks error handling from the throw to the report. A Procedure records its entry text on the
 * call stack, its run() traps what the body throws, the error goes to the .EPT protocol, and the
 * dialog's answer decides how work goes on. In attended cases ModalRecorder plays the user: it can
 * run a callback while the dialog is up and then answers. init() gives each case its own program
 * folder and a reset ErrPtnr, since call stack, title and dialog are static state that would carry
 * over. Ending the program is checked in a child process, so main() has two roles.
 */
#include "CallStackValue.h"
#include "DesktopShell.h"
#include "ErrPtnr.h"
#include "ErrorDialog.h"
#include "InstallSettings.h"
#include "ModalRecorder.h"
#include "PendingError.h"
#include "ProblemReport.h"
#include "Procedure.h"
#include "ProgramFolder.h"
#include "RuntimeError.h"
#include "modLibraryBasis.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Has to come first on the child's command line, followed by the program folder; main() looks for
// it before it creates an application.
const char *const childArgument = "--end-on-answer-3";

// A missing or unreadable file gives an empty string, so reportCount() of it is 0. The file is
// opened without text translation, which keeps \r\n visible to the comparisons.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Both paths are built at each call because init() moves the program folder for each case.
QString eptPath() { return ProgramFolder::path() + QStringLiteral("/tst_errorhandler.EPT"); }
QString errPath() { return ProgramFolder::path() + QStringLiteral("/tst_errorhandler.ERR"); }

// The heading stands once in each report, so counting it counts the reports.
int reportCount(const QString &text) { return int(text.count(QStringLiteral("P R O B L E M - R E P O R T"))); }

// Being marked noreturn, it can end a lambda that promises an int without a return statement after
// it.
[[noreturn]] void raise91()
{
    throw RuntimeError(ErrorNumber::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
}

// A function in the house style: what answer 2 returns is the result assigned so far.
int functionFailingAfter(int partial, bool *reachedEnd = nullptr)
{
    Procedure proc("[modTest] Public Function Compute(ByVal I_intPartial As Integer) As Integer",
                   {{"I_intPartial", partial}});
    // The result lives outside the body, so a value assigned before the throw survives the trap.
    // With partial 5 the function returns 5, and a return of -1 would mean that the body went on
    // after the error.
    int result = 0;
    proc.run([&] {
        result = partial;
        raise91();
        result = -1;
        if (reachedEnd)
            *reachedEnd = true;
    });
    return result;
}

// Gives null when there is no dialog or no button of that name; callers that click directly rely
// on the dialog being there.
QPushButton *dialogButton(const QString &name)
{
    return ErrorDialog::current() ? ErrorDialog::current()->findChild<QPushButton *>(name) : nullptr;
}

// The indexes are 0 for print, 1 for save, 2 for mail and 3 for web. A missing button is passed
// over silently, so a case has to check the recorded requests to know that the click took effect.
void clickReportButton(int index)
{
    if (QPushButton *b = dialogButton(QStringLiteral("cmdProtocol") + QString::number(index)))
        b->click();
}

// The child process of endOnAnswer3: reports one error answered with 3.
int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    ProgramFolder::overrideForTesting(folder);
    // Each mark is a file in the folder shared with the parent process, which tells from its
    // presence which code of the child still ran.
    const auto mark = [folder](const char *name) {
        QFile f(folder + u'/' + QString::fromLatin1(name));
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
    };
    // Its destructor leaves a mark if runChild() returns or the stack is unwound, and so stands
    // for clean-up code of the program.
    struct Unload
    {
        std::function<void()> onDestroy;
        ~Unload() { onDestroy(); }
    } unload{[&mark] { mark("unload-ran"); }};
    // The handler below cannot capture anything, as std::atexit takes a plain function pointer, so
    // the folder has to be static. It is initialised before the handler is registered, which means
    // it is destroyed after the handler has run.
    static QString atExitFolder = folder;
    std::atexit([] {
        QFile f(atExitFolder + QStringLiteral("/atexit-ran"));
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
    });
    ModalRecorder modal(ModalRecorder::errorDialogAnswer(3));
    Procedure proc("[frmChild] Private Sub Form_Load()");
    proc.run([&] {
        raise91();
    });
    mark("after-trap");
    // Differs from the EXIT_FAILURE the parent expects, so a child that survives answer 3 also
    // shows in its exit code.
    return 7;
}

}

class TestErrorHandler : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        ProgramFolder::overrideForTesting(m_dir->path());
        ErrPtnr::resetForTesting();
    }

    // The program folder override is withdrawn before the directory is deleted, so it does not
    // point to a folder that is gone.
    void cleanup()
    {
        ErrPtnr::resetForTesting();
        ProgramFolder::overrideForTesting(QString());
        m_dir.reset();
    }

    // ---- call stack -------------------------------------------------------------------

    void callStackKeepsTheNewestFortyLines()
    {
        // 45 entries and one parameter make 46 lines, of which the oldest six, P1 to P6, drop out.
        // The list runs from new to old, hence P45 first and P7 last.
        for (int i = 1; i <= 45; ++i)
            ErrPtnr::CallStack(QStringLiteral("[modTest] Sub P%1()").arg(i));
        // A parameter does not go to the top but below the newest procedure line, at index 1.
        ErrPtnr::CallStackParam(QStringLiteral("I_x"), 7);
        const QStringList lines = ErrPtnr::callStackLines();
        QCOMPARE(lines.size(), 40);
        QVERIFY(lines.first().endsWith(QStringLiteral(" [modTest] Sub P45()")));
        QCOMPARE(lines.at(1), QStringLiteral("\tI_x:\t7"));
        QVERIFY(lines.last().endsWith(QStringLiteral(" [modTest] Sub P7()")));
    }

    void procedureLineHoldsTimeAndEntryTextExactly()
    {
        Procedure proc("[modLibraryBasis] Public Sub FormOnTop(frmIn As Form,ByVal fOnTop As Boolean)");
        const QStringList lines = ErrPtnr::callStackLines();
        QCOMPARE(lines.size(), 1);
        // The line is matched as a whole, from the time to the closing bracket, so the entry text
        // has to arrive without any change to its spacing, such as the missing blank after the
        // comma.
        const QRegularExpression pattern(
            QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\[modLibraryBasis\\] Public Sub FormOnTop\\(frmIn As "
                           "Form,ByVal fOnTop As Boolean\\)$"));
        QVERIFY2(pattern.match(lines.first()).hasMatch(), qPrintable(lines.first()));
    }

    void parametersShowInDeclarationOrderBelowTheirProcedure()
    {
        ErrPtnr::CallStack(QStringLiteral("[older] Sub Before()"));
        // The values are handed over in reverse on purpose: the order shown comes from the names
        // in the entry text, not from the list. The six lines are this procedure, its four
        // parameters and the older entry.
        Procedure proc("[URLLink] Private Sub lblURL_MouseDown(Button As Integer, Shift As Integer, X As Single, "
                       "Y As Single)",
                       {{"Y", 2.5}, {"X", 1.5}, {"Shift", 0}, {"Button", 1}});
        const QStringList lines = ErrPtnr::callStackLines();
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines.at(0).contains(QStringLiteral("lblURL_MouseDown")));
        QCOMPARE(lines.mid(1, 4), (QStringList{QStringLiteral("\tButton:\t1"), QStringLiteral("\tShift:\t0"),
                                               QStringLiteral("\tX:\t1.5"), QStringLiteral("\tY:\t2.5")}));
        QVERIFY(lines.at(5).endsWith(QStringLiteral("[older] Sub Before()")));
    }

    void valueRendering_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        // A variant that has a type but no value shows as [NULL], one without any type as [EMPTY].
        // The two must stay apart in the rendering.
        QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << QStringLiteral("[NULL]");
        QTest::newRow("null number") << QVariant(QMetaType::fromType<int>()) << QStringLiteral("[NULL]");
        QTest::newRow("empty") << QVariant() << QStringLiteral("[EMPTY]");
        QTest::newRow("array") << QVariant(QVariantList{1, 2}) << QStringLiteral("[ARRAY]");
        QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a")}) << QStringLiteral("[ARRAY]");
        QTest::newRow("False") << QVariant(false) << QStringLiteral("False");
        QTest::newRow("True") << QVariant(true) << QStringLiteral("True");
        QTest::newRow("text") << QVariant(QStringLiteral("Einstellungen")) << QStringLiteral("Einstellungen");
        // A variant holding an empty string does hold a value, so it is shown as empty text and
        // not as [NULL].
        QTest::newRow("empty text") << QVariant(QString()) << QString();
        QTest::newRow("number") << QVariant(-42) << QStringLiteral("-42");
        QTest::newRow("long") << QVariant::fromValue(70000L) << QStringLiteral("70000");
        // The decimal sign follows the system's locale, so the expected text is built from it as
        // well; a fixed "0.25" would fail on a machine with a decimal comma.
        QTest::newRow("double") << QVariant(0.25) << QLocale::system().toString(0.25);
        QTest::newRow("nothing") << QVariant::fromValue<QObject *>(nullptr) << QStringLiteral("[NOTHING]");
    }

    void valueRendering()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        ErrPtnr::CallStack(QStringLiteral("[modTest] Sub P(v)"));
        ErrPtnr::CallStackParam(QStringLiteral("v"), value);
        QCOMPARE(ErrPtnr::callStackLines().at(1), QStringLiteral("\tv:\t") + shown);
    }

    void numbersAndDatesAsTheLocaleWritesThem_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fraction") << QVariant(0.25) << QStringLiteral("0,25");
        // German would group the thousands as 12.345,5; the call stack leaves the grouping out.
        QTest::newRow("large fraction") << QVariant(12345.5) << QStringLiteral("12345,5");
        QTest::newRow("single") << QVariant(1.5f) << QStringLiteral("1,5");
        QTest::newRow("whole") << QVariant(70000) << QStringLiteral("70000");
        QTest::newRow("date") << QVariant(QDate(2024, 3, 7)) << QStringLiteral("07.03.24");
    }

    void numbersAndDatesAsTheLocaleWritesThem()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        // The locale is passed in directly instead of going through the call stack, which makes
        // the expected texts independent of the machine.
        QCOMPARE(CallStackValue::render(value, QLocale(QLocale::German, QLocale::Germany)), shown);
    }

    void objectsSecretsAndReferences()
    {
        QObject timer;
        // Again the list is not in order, and the lines still come out as a to d. An object given
        // by pointer is shown with its class name, one announced by name alone as [TYPE].
        Procedure proc("[modTest] Sub P(a, b, c, d)",
                       {{"d", &timer}, CallParam::secret("c"), CallParam::object("b"), {"a", QStringLiteral("x")}});
        const QStringList lines = ErrPtnr::callStackLines();
        QCOMPARE(lines.mid(1), (QStringList{QStringLiteral("\ta:\tx"), QStringLiteral("\tb:\t[TYPE]"),
                                            QStringLiteral("\tc:\t[SECRET]"), QStringLiteral("\td:\t[OBJECT:QObject]")}));
    }

    void secretNeverReachesTheReport()
    {
        const QString password = QStringLiteral("geheim-4711");
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        // CallParam::secret takes the parameter's name and no value, so there is nothing for the
        // call stack or the protocol to print except the marker.
        Procedure proc("[frmLogin] Private Function CheckPassword(ByVal I_strPassword As String) As Boolean",
                       {CallParam::secret("I_strPassword")});
        proc.run([] { raise91(); });
        QVERIFY(!ErrPtnr::callStackLines().join(u'\n').contains(password));
        const QString protocol = readText(eptPath());
        QVERIFY(protocol.contains(QStringLiteral("\tI_strPassword:\t[SECRET]\r\n")));
        QVERIFY(!protocol.contains(password));
    }

    // The module is the text in square brackets and the procedure is the name before the opening
    // parenthesis, whether or not a word such as Private comes first. Property procedures add
    // their kind, since Let, Get and Set share one name and would otherwise look alike in a
    // report.
    void namesFromEntryText_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("event") << QStringLiteral("[SVMain] Private Sub Form_Load()") << QStringLiteral("SVMain")
                               << QStringLiteral("Form_Load");
        QTest::newRow("function") << QStringLiteral("[modLibraryBasis] Function ReplaceInvalidCharsInURL(IO_strURL "
                                                    "As String) As string")
                                  << QStringLiteral("modLibraryBasis") << QStringLiteral("ReplaceInvalidCharsInURL");
        QTest::newRow("let") << QStringLiteral("[URLLink] Public Property Let Text(ByVal New_Text As String)")
                             << QStringLiteral("URLLink") << QStringLiteral("Text [LET]");
        QTest::newRow("get") << QStringLiteral("[URLLink] Public Property Get Text() As String")
                             << QStringLiteral("URLLink") << QStringLiteral("Text [GET]");
        QTest::newRow("set") << QStringLiteral("[clsGridChange] Public Property Set Grid(ByVal I_grd As Object)")
                             << QStringLiteral("clsGridChange") << QStringLiteral("Grid [SET]");
    }

    void namesFromEntryText()
    {
        QFETCH(QString, entry);
        QFETCH(QString, object);
        QFETCH(QString, procedure);
        const auto names = Procedure::namesFromEntryText(entry);
        QCOMPARE(names.first, object);
        QCOMPARE(names.second, procedure);
    }

    void recordingPausesWhileTheDialogIsShown()
    {
        QStringList duringDialog;
        // The callback runs while the dialog is up and tries to record four lines: a procedure
        // with one parameter, and a direct entry with another. None may arrive, or the list would
        // change under the reader's eyes.
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2, [&] {
            QVERIFY(ErrPtnr::isDialogVisible());
            Procedure tick("[SVMain] Private Sub tmrRefresh_OnTimer()", {{"I_x", 1}});
            ErrPtnr::CallStack(QStringLiteral("[modTest] Sub Direct()"));
            ErrPtnr::CallStackParam(QStringLiteral("I_y"), 2);
            duringDialog = ErrPtnr::callStackLines();
        }));
        functionFailingAfter(5);
        // The two lines are Compute and its parameter. Recording resumes once the dialog has been
        // answered, so the later procedure makes three.
        QCOMPARE(duringDialog.size(), 2);
        QVERIFY(duringDialog.first().contains(QStringLiteral("Compute")));
        Procedure after("[modTest] Sub After()");
        QCOMPARE(ErrPtnr::callStackLines().size(), 3);
    }

    // ---- the trap ---------------------------------------------------------------------

    void answer2LeavesWithTheResultSoFar()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        bool reachedEnd = false;
        QCOMPARE(functionFailingAfter(5, &reachedEnd), 5);
        // Shows that the statements after the throw were skipped and that 5 is the value assigned
        // before it.
        QVERIFY(!reachedEnd);
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
        QVERIFY(!PendingError::isPending());
        // After answer 2 the dialog object still exists, so its values can be read here. They
        // stand in the order error number with text, module, procedure and line number.
        const QStringList values = ErrorDialog::current()->errorValues();
        QCOMPARE(values, (QStringList{QStringLiteral("91 (Object variable or With block variable not set)"),
                                      QStringLiteral("modTest"), QStringLiteral("Compute"), QStringLiteral("0")}));
    }

    void standardExceptionsAreTrapped()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        Procedure proc("[modTest] Sub Index()");
        // at() throws std::out_of_range, which the trap turns into error 9, so code of the
        // standard library needs no wrapping to be reported.
        proc.run([] { (void)std::vector<int>().at(3); });
        QVERIFY(ErrorDialog::current()->errorValues().first().startsWith(QStringLiteral("9 (Subscript out of range")));
    }

    void retryRunsTheStatementAgain()
    {
        // No button pressed yet: closing the dialog answers 0 (retry).
        ModalRecorder modal;
        int attempts = 0;
        QString after;
        Procedure proc("[modTest] Sub Retry()");
        proc.run([&] {
            // step() marks the unit that a retry repeats. Its lambda runs again from the start, so
            // everything in it must bear being run twice; here the first attempt fails and the
            // second succeeds.
            proc.step([&] {
                if (++attempts == 1)
                    raise91();
            });
            after = QStringLiteral("ran");
        });
        QCOMPARE(attempts, 2);
        QCOMPARE(after, QStringLiteral("ran"));
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
        // Closing discarded the window with its list.
        QVERIFY(!ErrorDialog::current());
        // The call stack goes with the window, so the entry recorded by this procedure is gone
        // too, although the procedure is still running.
        QVERIFY(ErrPtnr::callStackLines().isEmpty());
    }

    void nextStatementSkipsTheFailingOne()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(1));
        QStringList done;
        Procedure proc("[modTest] Sub Next()");
        proc.run([&] {
            // A skipped step gives the default value of its return type, here 0, and the code
            // after it has to cope with that value. The return type is spelled out because
            // raise91() gives the compiler nothing to deduce it from.
            const int value = proc.step([]() -> int { raise91(); });
            done << QString::number(value);
            proc.step([&] { done << QStringLiteral("second"); });
        });
        QCOMPARE(done, (QStringList{QStringLiteral("0"), QStringLiteral("second")}));
    }

    void plainBodyLeavesOnRetryAndNext()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(1));
        bool after = false;
        Procedure proc("[modTest] Sub Plain()");
        // The error is raised straight in run(), outside any step(), so there is no marked place
        // to go on from. Answer 1 therefore leaves the procedure just as answer 2 does.
        proc.run([&] {
            raise91();
            after = true;
        });
        QVERIFY(!after);
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
    }

    void endOnAnswer3()
    {
        // The child runs on the platform plugin of this process, however this one was given it
        // (environment or -platform).
        QProcess child;
        // The same executable is started again, so the child's protocol has the same name and lies
        // in the same folder, where eptPath() finds it. The QApplication of the child takes the
        // two platform arguments out of argv; the marker and the folder come before them and keep
        // their places.
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(childArgument), m_dir->path(), QStringLiteral("-platform"),
                     QGuiApplication::platformName()});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), EXIT_FAILURE);
        const QString protocol = readText(eptPath());
        QVERIFY(protocol.contains(QStringLiteral("Error-No.:\t91 (Object variable or With block variable not set)")));
        QVERIFY(protocol.contains(QStringLiteral("Procedure:\tForm_Load")));
        // The three missing marks mean that answer 3 ends the process on the spot: no statement
        // after the trap, no destructor on the stack and no exit handler runs. The protocol must
        // therefore be written and closed before that point.
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("after-trap"))));
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("unload-ran"))));
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("atexit-ran"))));
    }

    // ---- OnError ----------------------------------------------------------------------

    void protocolIsWrittenBeforeTheDialogShows()
    {
        QString protocolWhileShown;
        // The protocol is read inside the callback, while the dialog is still open. A program that
        // is killed at that moment has its report on disk already.
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2, [&] { protocolWhileShown = readText(eptPath()); }));
        functionFailingAfter(1);
        QCOMPARE(reportCount(protocolWhileShown), 1);
        // The closing row of 70 dashes and the blank line show that the whole report was there,
        // not just its beginning.
        QVERIFY(protocolWhileShown.endsWith(QString(70, u'-') + QStringLiteral("\r\n\r\n")));
    }

    void firstErrorSetsTheDefaultTitle()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        // The title is filled in by the first error only if nobody has set one; SetProgInfo
        // replaces it afterwards, and the next dialog uses the new text.
        QVERIFY(ErrPtnr::progInfo().isEmpty());
        functionFailingAfter(1);
        const QString expected = QStringLiteral("tst_errorhandler  V%1.%2.%3")
                                     .arg(InstallSettings::versionMajor)
                                     .arg(InstallSettings::versionMinor)
                                     .arg(InstallSettings::versionRevision);
        QCOMPARE(ErrPtnr::progInfo(), expected);
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).first().text, expected + QStringLiteral(" - Error Message"));
        ErrPtnr::SetProgInfo(QStringLiteral("Sentivo  V2.0.0"));
        functionFailingAfter(1);
        QCOMPARE(ErrorDialog::current()->windowTitle(), QStringLiteral("Sentivo  V2.0.0 - Error Message"));
    }

    void continuationButtons_data()
    {
        QTest::addColumn<int>("contBits");
        QTest::addColumn<QList<bool>>("visible");
        // Bit n of the value stands for the button cmdContinue n, so 4 shows button 2 and 8 shows
        // button 3. With 255 all bits are set, yet buttons 0 and 1 stay hidden.
        QTest::newRow("255") << 255 << QList<bool>{false, false, true, true};
        QTest::newRow("4") << 4 << QList<bool>{false, false, true, false};
        QTest::newRow("8") << 8 << QList<bool>{false, false, false, true};
        QTest::newRow("0") << 0 << QList<bool>{false, false, false, false};
    }

    void continuationButtons()
    {
        QFETCH(int, contBits);
        QFETCH(QList<bool>, visible);
        QList<bool> shown;
        ModalRecorder modal([&](const ModalRequest &request) {
            // Visibility has to be read while the dialog is up, because a child of a hidden window
            // counts as not visible.
            for (int i = 0; i < 4; ++i)
                shown << dialogButton(QStringLiteral("cmdContinue") + QString::number(i))->isVisible();
            return ModalRecorder::defaultAnswer(request);
        });
        // OnError is called directly here, without a throw and a trap, so the error it reports has
        // to be made pending first. The scope keeps it pending until the end of the case.
        const PendingError::Scope pending({ErrorNumber::Overflow, QStringLiteral("Overflow"), QString(), 0});
        ErrPtnr::OnError(QStringLiteral("modTest"), QStringLiteral("P"), contBits);
        QCOMPARE(shown, visible);
    }

    void dialogLayout()
    {
        QSize inner;
        QPoint centreOffset;
        QList<int> frameTops;
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2, [&] {
            ErrorDialog *d = ErrorDialog::current();
            inner = d->size();
            const QRect screen = d->screen()->geometry();
            centreOffset = d->frameGeometry().center() - screen.center();
            for (const char *name : {"framComment", "framFehler", "framProtocol", "framCallStack", "framContinue"})
                frameTops << d->findChild<QWidget *>(QString::fromLatin1(name))->y();
        }));
        functionFailingAfter(1);
        // The design is in twips, 15 to the pixel: 7215 by 5835 become 481 by 389 pixels, and the
        // frames start at 0, 65, 170, 219 and 332.
        QCOMPARE(inner, QSize(7215 / 15, 5835 / 15));
        // One pixel of difference is allowed, because the centre of a rectangle is rounded to
        // whole pixels for the window and the screen separately.
        QVERIFY2(qAbs(centreOffset.x()) <= 1 && qAbs(centreOffset.y()) <= 1,
                 qPrintable(QStringLiteral("off centre by %1,%2").arg(centreOffset.x()).arg(centreOffset.y())));
        QCOMPARE(frameTops, (QList<int>{0, 975 / 15, 2550 / 15, 3285 / 15, 4980 / 15}));
    }

    // The frames' captions begin at the margin the frames' contents keep, not at the edge.
    void frameCaptionsKeepTheMargin()
    {
        QStringList captions;
        // Starts at the largest int so that the first content widget found sets the minimum.
        int contentsLeft = INT_MAX;
        QMap<QString, int> captionLeft;
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2, [&] {
            ErrorDialog *d = ErrorDialog::current();
            for (const QGroupBox *frame : d->findChildren<QGroupBox *>()) {
                for (const QWidget *content : frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                    contentsLeft = qMin(contentsLeft, content->mapTo(d, QPoint()).x());
                if (frame->title().isEmpty())
                    continue;
                // The style option is filled by hand because QGroupBox keeps its own
                // initStyleOption() protected. It must describe the frame as it is painted, or the
                // style would compute the caption's place for a different box.
                QStyleOptionGroupBox option;
                option.initFrom(frame);
                option.text = frame->title();
                option.textAlignment = frame->alignment();
                option.lineWidth = 1;
                option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
                const QRect label =
                    frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
                captionLeft.insert(frame->title(), frame->mapTo(d, label.topLeft()).x());
                // The caption must also lie wholly inside its frame, so moving it to the right
                // must not cut off its end.
                QVERIFY2(frame->rect().contains(label), qPrintable(frame->title()));
            }
        }));
        functionFailingAfter(1);
        QCOMPARE(contentsLeft, 120 / 15);
        // QMap hands out its keys sorted, so the list is in alphabetical order and not in the
        // order of the frames on the dialog.
        QCOMPARE(captionLeft.keys(), (QStringList{QStringLiteral("CallStack:"), QStringLiteral("Error Description:"),
                                                  QStringLiteral("Error Report ..."), QStringLiteral("Proceed...")}));
        for (auto it = captionLeft.cbegin(); it != captionLeft.cend(); ++it)
            QVERIFY2(it.value() >= contentsLeft, qPrintable(it.key() + QStringLiteral(" at x=") + QString::number(it.value())));
    }

    void longDescriptionIsShownWhole()
    {
        const QString description = QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                                   "Requested operation requires a current record.");
        bool whole = false;
        int belowDescription = 0;
        int dialogHeight = 0;
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2, [&] {
            ErrorDialog *d = ErrorDialog::current();
            const auto *shown = d->findChild<QLabel *>(QStringLiteral("lblError0"));
            const auto *module = d->findChild<QLabel *>(QStringLiteral("lblErrTitel1"));
            // heightForWidth() gives the height the wrapped text needs at the label's present
            // width; a smaller label would cut off lines.
            whole = shown->height() >= shown->heightForWidth(shown->width());
            // The distance from the lower edge of the description to the title of the next row. A
            // negative value would mean that the grown text covers the row below.
            belowDescription = module->y() - (shown->y() + shown->height());
            dialogHeight = d->height();
        }));
        Procedure proc("[modTest] Sub Move()");
        proc.run([&] { throw RuntimeError(3021, description); });
        QVERIFY(whole);
        QVERIFY(belowDescription >= 0);
        // The frames below move down with it: the dialog is taller than designed.
        QVERIFY(dialogHeight > 5835 / 15);
    }

    void unwritableProtocolStillShowsTheDialog()
    {
        // A folder in place of the protocol file: no one can append to it, root included.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("tst_errorhandler.EPT")));
        const QRegularExpression notWritten(QStringLiteral("^Protocol file not written"));
        // One expected warning for each of the two errors in this case, the trapped one and the
        // direct call of OnError. An expected warning that does not come fails the case.
        QTest::ignoreMessage(QtWarningMsg, notWritten);
        QTest::ignoreMessage(QtWarningMsg, notWritten);
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        QCOMPARE(functionFailingAfter(3), 3);
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);

        const PendingError::Scope pending({ErrorNumber::Overflow, QStringLiteral("Overflow"), QString(), 0});
        // OnError returns the dialog's answer even when the protocol could not be written, so the
        // caller can still act on the user's choice.
        QCOMPARE(ErrPtnr::OnError(QStringLiteral("modTest"), QStringLiteral("P"), 255), qint16(2));
    }

    void errorDuringTheDialogIsOnlyProtocolled()
    {
        int nestedResult = -1;
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2, [&] {
            // A timer tick that fails while the first error is on screen.
            Procedure tick("[SVMain] Private Sub tmrDispatch_OnTimer()");
            int partial = 0;
            tick.run([&] {
                partial = 8;
                throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
            });
            nestedResult = partial;
        }));
        // The inner error is handled while the outer dialog waits: it opens no second dialog,
        // leaves its own procedure with the 8 assigned so far, and adds its report to the
        // protocol. The outer function still returns its own 4.
        QCOMPARE(functionFailingAfter(4), 4);
        QCOMPARE(nestedResult, 8);
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
        const QString protocol = readText(eptPath());
        QCOMPARE(reportCount(protocol), 2);
        QVERIFY(protocol.contains(QStringLiteral("Procedure:\ttmrDispatch_OnTimer")));
        QVERIFY(protocol.contains(QStringLiteral("Error-No.:\t6 (Overflow)")));
    }

    void twoErrorsGiveTwoReportsAndKeepOldLines()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        Procedure first("[modTest] Sub First()");
        first.run([] { raise91(); });
        Procedure second("[modTest] Sub Second()");
        second.run([] { raise91(); });
        const QString protocol = readText(eptPath());
        QCOMPARE(reportCount(protocol), 2);
        const QString separatorAndBlank = QString(70, u'-') + QStringLiteral("\r\n\r\n");
        QVERIFY(protocol.endsWith(separatorAndBlank));
        // Dashes followed by a blank line occur at the end of a report, so the first place found
        // is where the second report begins.
        const qsizetype secondStart = protocol.indexOf(separatorAndBlank) + separatorAndBlank.size();
        const QString secondReport = protocol.mid(secondStart);
        QVERIFY(secondReport.startsWith(QString(70, u'-') + QStringLiteral("\r\nP R O B L E M")));
        QVERIFY(secondReport.contains(QStringLiteral("[modTest] Sub First()")));
        // The second report lists the newest entry first and still holds the first procedure,
        // which shows that an answered error does not clear the call stack.
        QVERIFY(secondReport.indexOf(QStringLiteral("Sub Second()")) < secondReport.indexOf(QStringLiteral("Sub First()")));
    }

    void dateLineIsMonthDayYear()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        functionFailingAfter(1);
        // The date is written with the month before the day, whatever the locale: 7 March 2024
        // appears as 03-07-2024. The ten blanks and the tab are part of the layout.
        const QRegularExpression dateLine(
            QStringLiteral("\r\n {10}Date/Time:\t(\\d\\d)-(\\d\\d)-(\\d{4}) / \\d\\d:\\d\\d:\\d\\d\r\n"));
        const QRegularExpressionMatch m = dateLine.match(readText(eptPath()));
        QVERIFY(m.hasMatch());
        const QDate today = QDate::currentDate();
        QCOMPARE(m.captured(1).toInt(), today.month());
        QCOMPARE(m.captured(2).toInt(), today.day());
    }

    // ---- problem report ---------------------------------------------------------------

    void reportByteForByte()
    {
        // All values are set by hand, time and system included, so the result is the same on any
        // machine and can be compared whole.
        ProblemReportData data;
        data.caption = QStringLiteral("Alarm  V0.9.1 - Error Message");
        data.errorFrameCaption = ProblemReport::errorFrameCaption();
        data.errorTitles = ProblemReport::errorTitles();
        data.errorValues = {QStringLiteral("91 (Object variable not set)"), QStringLiteral("frmLogin"),
                            QStringLiteral("cmdOK_Click"), QStringLiteral("0")};
        data.when = QDateTime(QDate(2024, 3, 7), QTime(14, 3, 27));
        data.callStackFrameCaption = ProblemReport::callStackFrameCaption();
        data.callStack = {QStringLiteral("14:03:27 [frmLogin] Private Sub cmdOK_Click()"), QStringLiteral("\tI_x:\t5")};
        data.systemInfo = {QStringLiteral("Debian GNU/Linux 12 (bookworm)"), QStringLiteral("6.1"),
                           QStringLiteral("0   -18-amd64")};
        const QString sep = QStringLiteral("----------------------------------------------------------------------");
        // Items are indented by ten blanks; a parameter line keeps its own tab behind them. The
        // text ends with a row of dashes and one line break, while the protocol file has a blank
        // line after that, which is therefore not part of what build() returns.
        const QString expected = sep + QStringLiteral("\r\n"
                                                      "P R O B L E M - R E P O R T       Quillset\r\n")
            + sep + QStringLiteral("\r\n"
                                   "Alarm  V0.9.1 - Error Message\r\n")
            + sep + QStringLiteral("\r\n"
                                   "ERROR DESCRIPTION:\r\n"
                                   "          Error-No.:\t91 (Object variable not set)\r\n"
                                   "          Module:\tfrmLogin\r\n"
                                   "          Procedure:\tcmdOK_Click\r\n"
                                   "          Zeilen-Nr.:\t0\r\n"
                                   "          Date/Time:\t03-07-2024 / 14:03:27\r\n")
            + sep + QStringLiteral("\r\n"
                                   "CALLSTACK:\r\n"
                                   "          14:03:27 [frmLogin] Private Sub cmdOK_Click()\r\n"
                                   "          \tI_x:\t5\r\n")
            + sep + QStringLiteral("\r\n"
                                   "SYSTEMINFO:\r\n"
                                   "          System:\tDebian GNU/Linux 12 (bookworm)\r\n"
                                   "          Version:\t6.1\r\n"
                                   "          Build:\t0   -18-amd64\r\n")
            + sep + QStringLiteral("\r\n");
        QCOMPARE(ProblemReport::build(data), expected);
    }

    void systemInfoFromKernelVersion_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        // The first two numbers form the version. The third opens the build text, followed by
        // three blanks and whatever else the kernel's name holds; the blanks stay even when
        // nothing follows.
        QTest::newRow("debian") << QStringLiteral("6.1.0-18-amd64") << QStringLiteral("6.1")
                                << QStringLiteral("0   -18-amd64");
        QTest::newRow("plain") << QStringLiteral("5.15.2") << QStringLiteral("5.15") << QStringLiteral("2   ");
        // The build number is cut to its low 16 bits: 70000 - 65536 = 4464.
        QTest::newRow("low 16 bits") << QStringLiteral("5.4.70000") << QStringLiteral("5.4")
                                     << QStringLiteral("4464   ");
        // Text behind a NUL character is dropped, as in a string taken from a fixed buffer.
        QTest::newRow("nul inside") << QStringLiteral("6.6.1-rc") + QChar(u'\0') + QStringLiteral("junk")
                                    << QStringLiteral("6.6") << QStringLiteral("1   -rc");
    }

    void systemInfoFromKernelVersion()
    {
        QFETCH(QString, kernel);
        QFETCH(QString, version);
        QFETCH(QString, build);
        const SystemInfo info = ProblemReport::systemInfoFrom(QStringLiteral("Linux"), kernel);
        QCOMPARE(info.system, QStringLiteral("Linux"));
        QCOMPARE(info.version, version);
        QCOMPARE(info.build, build);
    }

    void runningSystemIsNamed()
    {
        QVERIFY(!ProblemReport::currentSystemInfo().system.isEmpty());
    }

    void lpstrToVbString()
    {
        QCOMPARE(ErrPtnr::LPSTRToVBString(QStringLiteral("Service Pack 3") + QChar(u'\0') + QStringLiteral("xx")),
                 QStringLiteral("Service Pack 3"));
        // Without a NUL the result is empty and not the whole text, so a caller must pass the
        // terminator along with the string.
        QCOMPARE(ErrPtnr::LPSTRToVBString(QStringLiteral("no nul")), QString());
        QCOMPARE(ErrPtnr::LPSTRToVBString(QString(QChar(u'\0'))), QString());
    }

    void printWrapsAt73Columns()
    {
        // 100 characters: ten words of nine letters and a blank.
        QString line;
        for (int i = 0; i < 10; ++i)
            line += QStringLiteral("abcdefgh%1 ").arg(i);
        line.chop(1);
        // The second line break leaves an empty line in the input, which has to survive as a line
        // of its own.
        const QStringList printed = ProblemReport::wrapForPrint(line + QStringLiteral("\r\n\r\nlast"));
        // Lines break at a blank. Of the words, seven with their blanks fill 70 columns and an
        // eighth would pass the limit of 73, so the break comes after 70. The rest is indented by
        // 20 blanks, and a blank is added at the end of each input line, which makes the empty one
        // a single blank.
        QCOMPARE(printed, (QStringList{line.left(70), QString(20, u' ') + line.mid(70) + u' ', QStringLiteral(" "),
                                       QStringLiteral("last ")}));
    }

    // ---- report actions ---------------------------------------------------------------

    void printAction()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2, [] { clickReportButton(0); }));
        functionFailingAfter(1);
        const QList<ModalRequest> prints = modal.of(ModalRequest::Kind::Print);
        QCOMPARE(prints.size(), 1);
        const QStringList lines = prints.first().text.split(u'\n');
        QCOMPARE(lines.at(0), QStringLiteral("Please fax this Report to ") + InstallSettings::supportFaxNumber());
        QCOMPARE(lines.at(1), QStringLiteral("or send as E-Mail to ") + InstallSettings::supportEMailAddress() + u'.');
        QCOMPARE(lines.at(2), QString());
        // The report follows the two address lines and an empty one. The blank behind the dashes
        // is the one that wrapping adds, so the printed text has gone through wrapForPrint().
        QCOMPARE(lines.at(3), QString(70, u'-') + u' ');
    }

    void saveAppendsTwice()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2, [] {
            clickReportButton(1);
            clickReportButton(1);
        }));
        functionFailingAfter(1);
        // Saving appends and does not replace, so two clicks within one dialog leave two reports
        // in the .ERR file, and each click is confirmed by its own box.
        QCOMPARE(reportCount(readText(errPath())), 2);
        const QList<ModalRequest> boxes = modal.of(ModalRequest::Kind::MessageBox);
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.first().text, QStringLiteral("Problem Report saved as '") + errPath() + QStringLiteral("' !"));
        QCOMPARE(boxes.first().title, QCoreApplication::applicationName());
        QCOMPARE(boxes.first().style, 0);
    }

    // ---- unattended mode ----------------------------------------------------------------

    // Nobody answers: no handler at all, the real window on the offscreen screen.
    void unattendedErrorGoesOnWithoutWaiting()
    {
        ModalSeam::setNonBlocking(true);
        int ended = 0;
        // Without this the last click below would end the test program; the replacement counts the
        // calls instead.
        ErrPtnr::overrideProgramEndForTesting([&] { ++ended; });
        // Undoes both global settings when the case ends, including an early return from a failed
        // QVERIFY, so that later cases are not left in unattended mode.
        const struct Restore {
            ~Restore()
            {
                ModalSeam::setNonBlocking(false);
                ErrPtnr::overrideProgramEndForTesting({});
            }
        } restore;

        bool reachedEnd = false;
        QCOMPARE(functionFailingAfter(4, &reachedEnd), 4); // left as after "E&xit Procedure"
        QVERIFY(!reachedEnd);
        QVERIFY(ErrorDialog::current() && ErrorDialog::current()->isVisible());
        QVERIFY(!ErrorDialog::current()->isModal());
        // Kept for comparison: the second error must not overwrite what the open window shows
        // about the first.
        const QStringList first = ErrorDialog::current()->errorValues();
        QCOMPARE(first.value(2), QStringLiteral("Compute"));
        QCOMPARE(reportCount(readText(eptPath())), 1);

        // One window at a time: the next error goes to the protocol file only.
        Procedure other("[modTest] Sub Other()");
        other.run([] { throw RuntimeError(5, QStringLiteral("Invalid procedure call or argument")); });
        QCOMPARE(reportCount(readText(eptPath())), 2);
        QVERIFY(readText(eptPath()).contains(QStringLiteral("5 (Invalid procedure call or argument)")));
        QCOMPARE(ErrorDialog::current()->errorValues(), first);

        // The work goes on, and so does the call stack.
        Procedure later("[modTest] Sub Later()");
        // In attended mode recording stands still while the dialog is open. Here the window may
        // stay open for hours, so new entries are still recorded.
        QVERIFY(ErrPtnr::callStackLines().first().endsWith(QStringLiteral("[modTest] Sub Later()")));

        // Answered in the morning: "E&xit Procedure" only closes, the next error shows again.
        dialogButton(QStringLiteral("cmdContinue2"))->click();
        QVERIFY(!ErrorDialog::current()->isVisible());
        QCOMPARE(ended, 0);
        Procedure third("[modTest] Sub Third()");
        third.run([] { throw RuntimeError(6, QStringLiteral("Overflow")); });
        QVERIFY(ErrorDialog::current()->isVisible());
        QVERIFY(ErrorDialog::current()->errorValues().first().startsWith(QStringLiteral("6 (")));
        QCOMPARE(reportCount(readText(eptPath())), 3);

        // "Exit &Application" chosen later still ends the program.
        dialogButton(QStringLiteral("cmdContinue3"))->click();
        // The buttons keep their meaning although the procedure that failed has long returned:
        // closing with button 2 left the count at 0, and button 3 raises it to 1.
        QCOMPARE(ended, 1);
    }

    void unattendedBoxesOneOfAKindAtATime()
    {
        ModalSeam::setNonBlocking(true);
        const struct Restore {
            ~Restore() { ModalSeam::setNonBlocking(false); }
        } restore;
        // Lists the open boxes as title and text. Hidden ones are left out, and the list is sorted
        // because the order of the top-level widgets is not fixed.
        const auto shownBoxes = [] {
            QStringList texts;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                    texts << box->windowTitle() + u'|' + box->text();
            }
            texts.sort();
            return texts;
        };

        // The call returns at once with the default button, here the second of OK and Cancel,
        // while the box itself stays on the screen.
        QCOMPARE(ModalSeam::msgBox(QStringLiteral("eins"), MsgBoxStyle::OKCancel | MsgBoxStyle::DefaultButton2,
                                   QStringLiteral("Winsock Error")),
                 MsgBoxResult::Cancel);
        // The kind is decided by the title: this box has other buttons than the open one but the
        // same title, so it is not shown and its text goes to the protocol. The box titled "Error"
        // comes up beside the first.
        QCOMPARE(ModalSeam::msgBox(QStringLiteral("zwei"), MsgBoxStyle::OKOnly, QStringLiteral("Winsock Error")),
                 MsgBoxResult::OK);
        QCOMPARE(ModalSeam::msgBox(QStringLiteral("drei"), MsgBoxStyle::YesNo, QStringLiteral("Error")), MsgBoxResult::Yes);
        QCOMPARE(shownBoxes(), (QStringList{QStringLiteral("Error|drei"), QStringLiteral("Winsock Error|eins")}));
        const QString protocol = readText(eptPath());
        QVERIFY2(protocol.contains(QStringLiteral("Winsock Error\r\nzwei\r\n")), qPrintable(protocol));
        QVERIFY(!protocol.contains(QStringLiteral("eins")));

        // Once the box is closed, the next of its kind shows.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->text() == QStringLiteral("eins"))
                box->buttons().first()->click();
        }
        QCoreApplication::processEvents();
        ModalSeam::msgBox(QStringLiteral("vier"), MsgBoxStyle::OKOnly, QStringLiteral("Winsock Error"));
        QCOMPARE(shownBoxes(), (QStringList{QStringLiteral("Error|drei"), QStringLiteral("Winsock Error|vier")}));
        // Boxes in this mode outlive the call that opened them, so those still open are closed
        // here and do not show up in a later case.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w))
                box->close();
        }
    }

    void mailAction()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2, [] { clickReportButton(2); }));
        functionFailingAfter(1);
        QCOMPARE(modal.of(ModalRequest::Kind::MessageBox).size(), 1);
        QVERIFY(modal.of(ModalRequest::Kind::MessageBox).first().text.startsWith(
            QStringLiteral("Problem Report will run your default E-Mail Client. Please copy the Problem "
                           "Description\r\nfrom the Clipboard")));
        // The report is put on the clipboard because the mail link carries only the address and
        // the subject; the box shown before it tells the user to paste it.
        QCOMPARE(reportCount(modal.of(ModalRequest::Kind::Clipboard).first().text), 1);
        QCOMPARE(modal.of(ModalRequest::Kind::ShellOpen).first().text,
                 QStringLiteral("mailto:") + InstallSettings::supportEMailAddress()
                     + QStringLiteral("?subject=problem report"));
    }

    void webActionEscapesTheValues()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2, [] { clickReportButton(3); }));
        // The blanks in the module name and in the error text are there to show the conversion: a
        // blank becomes a plus sign, so "mod Test" is sent as mod+Test.
        Procedure proc("[mod Test] Sub Run()");
        proc.run([] { throw RuntimeError(3001, QStringLiteral("a & b?")); });
        const QString expected = InstallSettings::supportWebHost() + QStringLiteral("?Version=%1.%2.%3")
                                                                         .arg(InstallSettings::versionMajor)
                                                                         .arg(InstallSettings::versionMinor)
                                                                         .arg(InstallSettings::versionRevision)
            + QStringLiteral("&Application=tst_errorhandler&Error=3001+(a+%46+b%5F)&Module=mod+Test&Procedure=Run");
        QCOMPARE(modal.of(ModalRequest::Kind::ShellOpen).first().text, expected);
        QVERIFY(modal.of(ModalRequest::Kind::MessageBox).first().text.contains(QStringLiteral("'CALLSTACK'")));
    }

    // Past the seam the address reaches the desktop's opener as it was built: "%46" stays "%46".
    void webAddressReachesTheOpenerUnchanged_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("handedOn");
        const QString built = QStringLiteral("www.orvane.example?Version=1.2.3&Error=3001+(a+%46+b%5F%45)%OD%OA&Module=x");
        QTest::newRow("support page") << built << QStringLiteral("http://") + built;
        QTest::newRow("with scheme") << QStringLiteral("https://h.example/a?b=%46") << QStringLiteral("https://h.example/a?b=%46");
        QTest::newRow("host and port") << QStringLiteral("h.example:8080/a?b=%5F") << QStringLiteral("http://h.example:8080/a?b=%5F");
    }

    void webAddressReachesTheOpenerUnchanged()
    {
        QFETCH(QString, document);
        QFETCH(QString, handedOn);
        QCOMPARE(DesktopShell::webAddress(document), handedOn);
        const QString opener = m_dir->filePath(QStringLiteral("opener"));
        const QString seen = m_dir->filePath(QStringLiteral("opener.seen"));
        QFile::remove(seen);
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.part\" && mv \"$0.part\" \"$0.seen\"\n");
        // The script must be closed before it is started: the text has to be on disk, and Linux
        // refuses to execute a file that is still open for writing.
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        DesktopShell::setOpenerForTesting(opener);
        const bool started = DesktopShell::openWebAddress(document);
        DesktopShell::setOpenerForTesting(QString());
        QVERIFY(started);
        // The opener runs as a process of its own, so its result may appear only after
        // openWebAddress() has returned.
        QTRY_VERIFY(QFile::exists(seen));
        QFile result(seen);
        QVERIFY(result.open(QIODevice::ReadOnly));
        // The leading 1 shows that the address arrived as a single argument; a shell in between
        // could have split it at the & signs.
        QCOMPARE(QString::fromUtf8(result.readAll()), QStringLiteral("1|") + handedOn);
    }

    void otherDocumentsAreNoWebAddress_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("mail link") << QStringLiteral("mailto:support@orvane.example?subject=problem report");
        QTest::newRow("file path") << QStringLiteral("/tmp/report.txt");
        QTest::newRow("file link") << QStringLiteral("file:///tmp/report.txt");
        QTest::newRow("empty") << QString();
    }

    void otherDocumentsAreNoWebAddress()
    {
        QFETCH(QString, document);
        // An empty result means that the document is not for the web: mail links, paths, file
        // links and empty text are told apart from a bare host name, which is accepted.
        QCOMPARE(DesktopShell::webAddress(document), QString());
    }

    void failingActionEndsSilently()
    {
        bool stillShown = false;
        // Declared before the recorder because the recorder's handler refers to it and passes on
        // all requests except those for the clipboard.
        const ModalRecorder::Answer errorDialog = ModalRecorder::errorDialogAnswer(2, [&] {
            clickReportButton(2);
            stillShown = ErrPtnr::isDialogVisible();
        });
        ModalRecorder modal([&](const ModalRequest &request) {
            if (request.kind == ModalRequest::Kind::Clipboard)
                return 0; // clipboard in use
            return errorDialog(request);
        });
        functionFailingAfter(1);
        QVERIFY(stillShown);
        // The steps of the mail action run in order: box, clipboard, mail program. The failure at
        // the second step leaves one box, no mail program and the error dialog still open.
        QVERIFY(modal.of(ModalRequest::Kind::ShellOpen).isEmpty());
        QCOMPARE(modal.of(ModalRequest::Kind::MessageBox).size(), 1);
    }

    void unwritableReportFileEndsSaveSilently()
    {
        // A folder with the name of the report file makes opening it fail. The save then ends
        // without its confirmation and without an error box.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("tst_errorhandler.ERR")));
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2, [] { clickReportButton(1); }));
        functionFailingAfter(1);
        QVERIFY(modal.of(ModalRequest::Kind::MessageBox).isEmpty());
    }

    // ---- ShowErrorMessage -------------------------------------------------------------

    void showErrorMessageWithoutPendingError()
    {
        ModalRecorder modal;
        // With no error pending there is nothing to report, so the message itself is shown in a
        // plain box and the error dialog stays away.
        ShowErrorMessage(QStringLiteral("Error by Update Einstellungen"));
        const QList<ModalRequest> boxes = modal.of(ModalRequest::Kind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("Error by Update Einstellungen"));
        QCOMPARE(boxes.first().style, 16);
        QCOMPARE(boxes.first().title, QCoreApplication::applicationName());
        QVERIFY(modal.of(ModalRequest::Kind::Dialog).isEmpty());
    }

    void showErrorMessageWithPendingError_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("no colon") << QStringLiteral("Error by Update Einstellungen")
                                  << QStringLiteral("Error by Update Einstellungen");
        QTest::newRow("colon") << QStringLiteral("Error during Insert : 'MeldungsEvent' !")
                               << QStringLiteral("Error during Insert ");
        // The text before the first colon becomes the procedure name, with its trailing blank
        // kept. A colon in first place would leave an empty name, so the whole message is used.
        QTest::newRow("leading colon") << QStringLiteral(":x") << QStringLiteral(":x");
    }

    void showErrorMessageWithPendingError()
    {
        QFETCH(QString, message);
        QFETCH(QString, procedure);
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        // The pending error is what turns the message box into the error dialog. The module stays
        // empty, since a message names none.
        const PendingError::Scope pending({ErrorNumber::Overflow, QStringLiteral("Overflow"), QString(), 0});
        ShowErrorMessage(message);
        QVERIFY(modal.of(ModalRequest::Kind::MessageBox).isEmpty());
        QCOMPARE(ErrorDialog::current()->errorValues(),
                 (QStringList{QStringLiteral("6 (Overflow)"), QString(), procedure, QStringLiteral("0")}));
    }
};

int main(int argc, char **argv)
{
    // Has to be decided before a QApplication exists, because runChild() creates its own and a
    // process can have only one. This is also why main() is written out and not generated by a Qt
    // Test macro.
    if (argc > 2 && std::strcmp(argv[1], childArgument) == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestErrorHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorhandler.moc"

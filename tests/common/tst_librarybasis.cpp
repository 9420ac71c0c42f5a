/*
 * Exercises text helpers, a window-stacking call and the seam for modal calls with Qt Test,
 * checking results together with what each call leaves behind. The helpers write their signature
 * and arguments to a call stack in ErrPtnr, which the tests read back newest entry first. That
 * stack is shared, so it is reset around every test. Tests that expect a message box, dialog or
 * desktop call create a ModalRecorder first; it supplies the answer in place of a user and keeps
 * the requests for inspection afterwards.
 */
#include "ErrPtnr.h"
#include "FormOnTop.h"
#include "ModalRecorder.h"
#include "ModalSeam.h"
#include "modLibraryBasis.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QWidget>
#include <QtTest>

// Qt Test runs the private slots as tests, and a slot named like another plus _data supplies its
// rows. Renaming one of such a pair without the other breaks the link.
class TestLibraryBasis : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so entries of an earlier call cannot shift the
    // fixed positions, such as lines.at(0), that the tests read.
    void init() { ErrPtnr::resetForTesting(); }
    void cleanup() { ErrPtnr::resetForTesting(); }

    void stringReplaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("replaced");
        // The replacement contains the search text itself. Scanning has to go on behind the
        // inserted %45, or the new percent sign would be found again without end.
        QTest::newRow("percent") << QStringLiteral("100%") << QStringLiteral("%") << QStringLiteral("%45")
                                 << QStringLiteral("100%45") << true;
        QTest::newRow("nothing found") << QStringLiteral("abc") << QStringLiteral("%") << QStringLiteral("%45")
                                       << QStringLiteral("abc") << false;
        // The first "aa" becomes "a" and the search resumes at the third character, where the
        // second "aa" becomes "a", giving "aa". Starting over from the beginning would shrink the
        // text further, to "a".
        QTest::newRow("continues behind the insert") << QStringLiteral("aaaa") << QStringLiteral("aa")
                                                     << QStringLiteral("a") << QStringLiteral("aa") << true;
        QTest::newRow("replacement holds the search") << QStringLiteral("a-b") << QStringLiteral("-")
                                                      << QStringLiteral("--") << QStringLiteral("a--b") << true;
        QTest::newRow("case-sensitive") << QStringLiteral("Aa") << QStringLiteral("a") << QStringLiteral("x")
                                        << QStringLiteral("Ax") << true;
        QTest::newRow("to empty") << QStringLiteral("a b c") << QStringLiteral(" ") << QString()
                                  << QStringLiteral("abc") << true;
        QTest::newRow("empty search") << QStringLiteral("abc") << QString() << QStringLiteral("x")
                                      << QStringLiteral("abc") << false;
    }

    void stringReplaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        QFETCH(bool, replaced);
        // The call changes text in place and returns whether anything was replaced, so it must
        // come before the comparison of text below.
        QCOMPARE(StringReplaceAll(text, search, replacement), replaced);
        QCOMPARE(text, result);
    }

    void stringReplaceAllRecordsItsEntry()
    {
        QString text = QStringLiteral("abc");
        StringReplaceAll(text, QStringLiteral("b"), QStringLiteral("x"));
        const QStringList lines = ErrPtnr::callStackLines();
        // Only the end of the line is compared, which leaves whatever precedes the module name
        // open.
        QVERIFY(lines.at(0).endsWith(QStringLiteral(
            " [modLibraryBasis] Function StringReplaceAll(aString As String, ByVal aStringToBeReplaced As String, "
            "ByVal aStringReplacement As String) As Boolean")));
        // The recorded aString is "abc" although the call turns the text into "axc": arguments
        // have to be recorded before the replacing starts.
        QCOMPARE(lines.mid(1), (QStringList{QStringLiteral("\taString:\tabc"), QStringLiteral("\taStringToBeReplaced:\tb"),
                                            QStringLiteral("\taStringReplacement:\tx")}));
    }

    void replaceInvalidCharsInURL_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        // Blanks turn into plus signs while the percent sign itself is escaped. With successive
        // replacements, percent has to go first, or the percent signs of the other escapes would
        // be escaped again.
        QTest::newRow("table") << QStringLiteral("5 % & ?") << QStringLiteral("5+%45+%46+%5F");
        QTest::newRow("plus") << QStringLiteral("a+b") << QStringLiteral("a%4Bb");
        QTest::newRow("quote") << QStringLiteral("it's") << QStringLiteral("it%27s");
        QTest::newRow("crlf") << QStringLiteral("a\r\nb") << QStringLiteral("a%OD%OAb");
        // Only the pair CR LF is escaped; either character alone passes through unchanged.
        QTest::newRow("lone cr and lf") << QStringLiteral("a\rb\nc") << QStringLiteral("a\rb\nc");
        // Literal plus signs must be escaped before blanks become plus signs. In the other order
        // "+ +" would first turn into "+++" and end as "%4B%4B%4B", losing the blank.
        QTest::newRow("plus and blank") << QStringLiteral("+ +") << QStringLiteral("%4B+%4B");
        QTest::newRow("plain") << QStringLiteral("Form_Load") << QStringLiteral("Form_Load");
    }

    void replaceInvalidCharsInURL()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        // Kept to show that the result comes back as the return value and the caller's string
        // stays untouched, unlike with StringReplaceAll.
        const QString original = text;
        QCOMPARE(ReplaceInvalidCharsInURL(text), escaped);
        QCOMPARE(text, original);
    }

    void replaceInvalidCharsInURLRecordsUnderItsOwnName()
    {
        ReplaceInvalidCharsInURL(QStringLiteral("x y"));
        // Its own entry and parameter sit below the newest entries of StringReplaceAll.
        const QStringList lines = ErrPtnr::callStackLines();
        // The list search needs the expression to match a whole line, hence the leading wildcard.
        // It yields -1 when nothing matches, so the index is checked before the line after it is
        // read.
        const qsizetype entry = lines.indexOf(QRegularExpression(
            QStringLiteral(".* \\[modLibraryBasis\\] Function ReplaceInvalidCharsInURL\\(IO_strURL As String\\) As string$")));
        QVERIFY(entry >= 0);
        QCOMPARE(lines.at(entry + 1), QStringLiteral("\tI_strURL:\tx y"));
    }

    void formOnTop()
    {
        QWidget window;
        window.setGeometry(100, 120, 300, 200);
        window.show();
        const QRect before = window.geometry();
        FormOnTop(&window, true);
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Qt hides a widget when its window flags are changed, so FormOnTop has to show the window
        // again. The same holds after the flag is removed.
        QVERIFY(window.isVisible());
        FormOnTop(&window, false);
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(window.isVisible());
        // Position and size must survive both switches, since changing the flags may recreate the
        // native window.
        QCOMPARE(window.geometry(), before);
        const QStringList lines = ErrPtnr::callStackLines();
        QVERIFY(lines.at(0).endsWith(
            QStringLiteral(" [modLibraryBasis] Public Sub FormOnTop(frmIn As Form,ByVal fOnTop As Boolean)")));
        // The newest entry belongs to the second call, hence False. The window is recorded only as
        // the placeholder [TYPE], not by its contents.
        QCOMPARE(lines.mid(1, 2), (QStringList{QStringLiteral("\tfrmIn:\t[TYPE]"), QStringLiteral("\tfOnTop:\tFalse")}));
    }

    void formOnTopReportsItsOwnError()
    {
        ModalRecorder modal;
        // A null window must end in exactly one message box with error 91, titled with the
        // procedure's name, and must not open a dialog.
        FormOnTop(nullptr, true);
        QVERIFY(modal.of(ModalRequest::Kind::Dialog).isEmpty());
        const QList<ModalRequest> boxes = modal.of(ModalRequest::Kind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("Error: 91. Object variable or With block variable not set"));
        QCOMPARE(boxes.first().title, QStringLiteral("FormOnTop"));
        QCOMPARE(boxes.first().style, MsgBoxStyle::OKOnly);
    }

    // ---- the modal seam ---------------------------------------------------------------

    void messageBoxAnswersAndTitle()
    {
        // This handler gives Cancel for every request, so the answer checked below comes from the
        // recorder and not from a default button.
        ModalRecorder modal([](const ModalRequest &) { return MsgBoxResult::Cancel; });
        const int answer = ModalSeam::msgBox(QStringLiteral("Wollen Sie die Änderungen wirklich verwerfen?"),
                                             MsgBoxStyle::OKCancel);
        QCOMPARE(answer, MsgBoxResult::Cancel);
        ModalSeam::msgBox(QStringLiteral("x"), MsgBoxStyle::YesNo, QStringLiteral("Eigener Titel"));
        const QList<ModalRequest> boxes = modal.of(ModalRequest::Kind::MessageBox);
        // Without a title argument the box takes the application name; the second call shows that
        // an explicit title wins.
        QCOMPARE(boxes.at(0).title, QCoreApplication::applicationName());
        QCOMPARE(boxes.at(0).style, MsgBoxStyle::OKCancel);
        QCOMPARE(boxes.at(1).title, QStringLiteral("Eigener Titel"));
    }

    void defaultAnswers_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("answer");
        QTest::newRow("ok") << MsgBoxStyle::OKOnly << MsgBoxResult::OK;
        QTest::newRow("ok cancel") << (MsgBoxStyle::OKCancel | MsgBoxStyle::Question) << MsgBoxResult::OK;
        // The default-button flag selects by position: the second button of Yes/No is No.
        QTest::newRow("yes no, second") << (MsgBoxStyle::YesNo | MsgBoxStyle::DefaultButton2) << MsgBoxResult::No;
        QTest::newRow("abort retry ignore, third")
            << (MsgBoxStyle::AbortRetryIgnore | MsgBoxStyle::DefaultButton3) << MsgBoxResult::Ignore;
        // Retry/Cancel has no third button, so the choice falls back to the first one, Retry.
        QTest::newRow("third of two") << (MsgBoxStyle::RetryCancel | MsgBoxStyle::DefaultButton3) << MsgBoxResult::Retry;
    }

    void defaultAnswers()
    {
        QFETCH(int, style);
        QFETCH(int, answer);
        QCOMPARE(ModalSeam::defaultAnswer(style), answer);
    }

    void dialogsAreDrivenNotAwaited()
    {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("frmLogin"));
        dialog.setWindowTitle(QStringLiteral("Login"));
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setObjectName(QStringLiteral("cmdOK"));
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

        // The handler clicks the button with this object name while execDialog runs. The click
        // reaches accept through the connection above, which gives Accepted.
        ModalRecorder modal(ModalRecorder::clickOnDialog(QStringLiteral("cmdOK")));
        QCOMPARE(ModalSeam::execDialog(dialog), int(QDialog::Accepted));
        // A dialog is recorded under its object name, not its window title "Login", so handlers
        // and checks do not depend on visible text.
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).first().title, QStringLiteral("frmLogin"));
        QVERIFY(!dialog.isVisible());

        // Left open by the handler: closed like the window system would.
        modal.setAnswer({});
        QCOMPARE(ModalSeam::execDialog(dialog), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void desktopCallsAreRecorded()
    {
        // Print is answered with 0 and everything else with 1. The calls turn that number into
        // their bool result, so only print reports failure.
        ModalRecorder modal([](const ModalRequest &r) { return r.kind == ModalRequest::Kind::Print ? 0 : 1; });
        QVERIFY(ModalSeam::setClipboardText(QStringLiteral("report")));
        QVERIFY(ModalSeam::shellOpen(QStringLiteral("mailto:a@b.example")));
        QVERIFY(!ModalSeam::print({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(modal.requests().at(0).text, QStringLiteral("report"));
        QCOMPARE(modal.requests().at(1).text, QStringLiteral("mailto:a@b.example"));
        // The lines handed to print are joined by a newline into one text. Requests are kept in
        // the order of the calls, which makes this the third.
        QCOMPARE(modal.requests().at(2).text, QStringLiteral("a\nb"));
    }
};

// Supplies main with the QApplication that the widgets need. The moc include after it is required
// because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestLibraryBasis)
#include "tst_librarybasis.moc"

/*
 * Runs the error trap, message boxes and desktop services with no presenter installed, so the
 * built-in answers of the core library are what is tested. init() points the program folder at a
 * temporary directory and resets ErrPtnr, and the protocol file is then read from that directory.
 */
#include "ErrPtnr.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "ProgramFolder.h"
#include "RuntimeError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The core common library in a program without common_ui: nothing is shown, nothing blocks.
// Errors still reach the protocol file and leave their procedure; boxes answer with their
// default button; the desktop's services report failure.
class TestCoreWithoutWindows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        ProgramFolder::overrideForTesting(m_dir->path());
        ErrPtnr::resetForTesting();
    }

    void cleanup()
    {
        ProgramFolder::overrideForTesting(QString());
        ErrPtnr::resetForTesting();
    }

    void errorGoesToTheProtocolAndLeavesTheProcedure()
    {
        bool after = false;
        Procedure proc("[modCore] Sub Work()");
        proc.run([&] {
            // The throw leaves the lambda, run() traps it, and the next statement is not reached.
            throw RuntimeError(ErrorNumber::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
            after = true;
        });
        QVERIFY(!after);
        QVERIFY(!ErrPtnr::isDialogVisible());
        // The protocol is named after the program, with the extension EPT, and lies in the program
        // folder.
        QFile protocol(m_dir->filePath(QStringLiteral("tst_corewithoutwindows.EPT")));
        QVERIFY(protocol.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(protocol.readAll());
        QVERIFY(text.contains(QStringLiteral("Error-No.:\t91 (Object variable or With block variable not set)")));
        QVERIFY(text.contains(QStringLiteral("Procedure:\tWork")));
    }

    void boxesAnswerWithTheirDefaultButton_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << MsgBoxStyle::OKOnly << MsgBoxResult::OK;
        // The style carries both the buttons and the default: Yes/No with the second as default
        // answers No.
        QTest::newRow("Yes/No, second default") << (MsgBoxStyle::YesNo | MsgBoxStyle::DefaultButton2)
                                               << MsgBoxResult::No;
        QTest::newRow("Abort/Retry/Ignore, third default")
            << (MsgBoxStyle::AbortRetryIgnore | MsgBoxStyle::DefaultButton3) << MsgBoxResult::Ignore;
    }

    void boxesAnswerWithTheirDefaultButton()
    {
        QFETCH(int, style);
        QFETCH(int, answer);
        QVERIFY(!ModalSeam::presenter());
        // The box's text goes out as a warning instead. An expected message that does not arrive
        // fails the case, so this line is a check too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a question$")));
        QCOMPARE(ModalSeam::msgBox(QStringLiteral("a question"), style), answer);
    }

    void desktopServicesFail()
    {
        QVERIFY(!ModalSeam::shellOpen(QStringLiteral("https://example.org")));
        QVERIFY(!ModalSeam::setClipboardText(QStringLiteral("x")));
        QVERIFY(!ModalSeam::print({QStringLiteral("line")}));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Creates a QCoreApplication only, so no widgets can be used here.
QTEST_GUILESS_MAIN(TestCoreWithoutWindows)
#include "tst_corewithoutwindows.moc"

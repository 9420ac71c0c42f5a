/*
 * Exercises the waiting dialog through clsAnimation: a case sets the wanted parts, usually calls
 * Activate with a main window, and feeds progress values to Actual. Activate loads the one
 * frmAnimation and disables the main window; destroying the clsAnimation unloads the dialog and
 * enables the main window again. Results are read back from the dialog's controls, with the
 * gauge's tag giving the percentage last drawn, and from the call stack in ErrPtnr. Positions are
 * compared in twips, 15 to the pixel, because some of them fall on half pixels.
 */
#include "tst_waitingdialog.h"

#include "AnimationControl.h"
#include "AviWriter.h"
#include "ErrPtnr.h"
#include "GaugePicture.h"
#include "ModalRecorder.h"
#include "ProgramFolder.h"
#include "clsAnimation.h"
#include "frmAnimation.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

// The window's top right after loading, centred on the screen, in twips.
double centredTop()
{
    // With a work area 1080 pixels high that starts at 0, this gives (16200 - 3450) / 2 = 6375
    // twips.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return area.top() * 15.0 + (area.height() * 15.0 - frmAnimation::DesignedHeight) / 2;
}

// Precondition: Activate has run and its clsAnimation still lives. A missing window ends the whole
// run through qFatal, since a function returning a reference has nothing to hand back and QVERIFY
// cannot be used in it.
frmAnimation &form()
{
    frmAnimation *window = frmAnimation::instance();
    if (!window)
        qFatal("the waiting dialog is not loaded");
    return *window;
}

// The gauge keeps the drawn percentage as text in its tag. It reads "0" straight after Activate,
// so "0" alone does not prove that Actual has drawn.
QString drawnPercent()
{
    return form().picGuage()->tag();
}

bool callStackHas(const QString &text)
{
    return ErrPtnr::callStackLines().join(u'\n').contains(text);
}

}

void TestWaitingDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    ProgramFolder::overrideForTesting(m_dir->path());
    ErrPtnr::resetForTesting();
    m_main = std::make_unique<QWidget>();
    m_main->show();
}

// The main window goes first and the folder last, after the program folder override has been
// withdrawn, so no override points to a deleted directory.
void TestWaitingDialog::cleanup()
{
    m_main.reset();
    frmAnimation::unload();
    ErrPtnr::resetForTesting();
    ProgramFolder::overrideForTesting(QString());
    m_dir.reset();
}

void TestWaitingDialog::initialValuesShowOnlyTheCancelButton()
{
    ModalRecorder modal;
    {
        // The inner block ends the clsAnimation before the last checks, which look at what its
        // destructor does: main window enabled, dialog unloaded.
        clsAnimation animation;
        animation.Activate(m_main.get());
        QVERIFY(!m_main->isEnabled());
        frmAnimation &window = form();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isModal());
        QVERIFY(window.testAttribute(Qt::WA_WState_Visible));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowTitleHint));
        QVERIFY(!window.lblInfoText()->isVisible());
        QVERIFY(!window.aniWaiting()->isVisible());
        QVERIFY(!window.picGuage()->isVisible());
        QVERIFY(window.cmdCancel()->isVisible());
        QCOMPARE(window.cmdCancel()->text(), QStringLiteral("Cancel"));
        // 780 twips are the button's top at 210 plus the 570 of the button's row; at 15 twips to
        // the pixel that is the height of 52 checked below.
        QCOMPARE(window.twips(&window).height, 780.0);
        QCOMPARE(window.twips(window.cmdCancel()).top, 210.0);
        QCOMPARE(window.height(), 52);
    }
    QVERIFY(m_main->isEnabled());
    QVERIFY(!frmAnimation::instance());
    QVERIFY(modal.requests().isEmpty());
}

// A hidden part takes its row out and moves up what lies below it: 765 twips for the info text,
// 1515 for the animation, 390 for the gauge, 570 for the button. The window moves down by half of
// the sum to stay centred. Without the info text, 3450 - 765 = 2685 is the height and 765 / 2 =
// 382.5 the shift.
void TestWaitingDialog::layoutFollowsTheWantedParts_data()
{
    QTest::addColumn<bool>("info");
    QTest::addColumn<bool>("animation");
    QTest::addColumn<bool>("range");
    QTest::addColumn<bool>("button");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("shift");      // how far the window moved down
    QTest::addColumn<double>("animationTop");
    QTest::addColumn<double>("gaugeTop");
    QTest::addColumn<double>("buttonTop");

    QTest::newRow("everything") << true << true << true << true << 3450.0 << 0.0 << 975.0 << 2490.0 << 2880.0;
    QTest::newRow("no info text") << false << true << true << true << 2685.0 << 382.5 << 210.0 << 1725.0 << 2115.0;
    QTest::newRow("no animation") << true << false << true << true << 1935.0 << 757.5 << 975.0 << 975.0 << 1365.0;
    QTest::newRow("no range") << true << true << false << true << 3060.0 << 195.0 << 975.0 << 2490.0 << 2490.0;
    // Without a button the height ends 37.5 twips above the plain difference, 3450 - 570 + 37.5 =
    // 2917.5, while the shift is still half of the full 570, so 285. The row "nothing" follows the
    // same rule: 210 + 37.5 = 247.5.
    QTest::newRow("no button") << true << true << true << false << 2917.5 << 285.0 << 975.0 << 2490.0 << 2880.0;
    QTest::newRow("gauge and button only") << false << false << true << true << 1170.0 << 1140.0 << 210.0 << 210.0
                                           << 600.0;
    QTest::newRow("nothing") << false << false << false << false << 247.5 << 1620.0 << 210.0 << 210.0 << 210.0;
}

void TestWaitingDialog::layoutFollowsTheWantedParts()
{
    QFETCH(bool, info);
    QFETCH(bool, animation);
    QFETCH(bool, range);
    QFETCH(bool, button);
    QFETCH(double, height);
    QFETCH(double, shift);
    QFETCH(double, animationTop);
    QFETCH(double, gaugeTop);
    QFETCH(double, buttonTop);

    ModalRecorder modal;
    clsAnimation waiting;
    if (info)
        waiting.InfoString(QStringLiteral("Bitte warten ..."));
    if (animation)
        waiting.Animation(QStringLiteral("Fehlt")); // missing: the area stays, empty
    if (range)
        waiting.Max(10);
    // Button is set in both directions because the button shows by default; the other three parts
    // stay hidden unless their property is set.
    waiting.Button(button);
    waiting.Activate(m_main.get());

    frmAnimation &window = form();
    QCOMPARE(window.twips(&window).height, height);
    QCOMPARE(window.twips(&window).top, centredTop() + shift);
    QCOMPARE(window.twips(window.aniWaiting()).top, animationTop);
    QCOMPARE(window.twips(window.picGuage()).top, gaugeTop);
    QCOMPARE(window.twips(window.cmdCancel()).top, buttonTop);
    QCOMPARE(window.lblInfoText()->isVisible(), info);
    QCOMPARE(window.aniWaiting()->isVisible(), animation);
    QCOMPARE(window.picGuage()->isVisible(), range);
    QCOMPARE(window.cmdCancel()->isVisible(), button);
    QCOMPARE(window.lblInfoText()->text(), info ? QStringLiteral("Bitte warten ...") : QString());
    QVERIFY(modal.requests().isEmpty()); // the missing animation file is no message
}

void TestWaitingDialog::everyPartShownWithAPlayingAnimation()
{
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("AVI")));
    AviWriter::Movie movie;
    movie.width = 8;
    movie.height = 4;
    movie.compression = 1;
    movie.palette = {0xffffff, 0x000000};
    // The lengths are given because the frames contain zero bytes, at which a QByteArray built
    // from the bare literal would stop.
    movie.frames = {QByteArray("\x08\x01\x00\x01", 4), QByteArray("\x08\x00\x00\x01", 4)};
    QFile file(m_dir->filePath(QStringLiteral("AVI/Build.avi")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(AviWriter::write(movie));
    // Closing flushes the movie to disk before Activate opens it.
    file.close();

    clsAnimation waiting;
    waiting.InfoString(QStringLiteral("Meldungen werden geladen"));
    waiting.Animation(QStringLiteral("Build"));
    waiting.Min(1);
    waiting.Max(200);
    waiting.Activate(m_main.get(), 5);
    frmAnimation &window = form();
    QCOMPARE(window.twips(&window).height, frmAnimation::DesignedHeight);
    QVERIFY(window.aniWaiting()->isOpen());
    QVERIFY(window.aniWaiting()->isPlaying());
    QCOMPARE(window.aniWaiting()->fileName(), m_dir->path() + QStringLiteral("/AVI/Build.avi"));
    QVERIFY(window.picGuage()->isVisible());
    QVERIFY(!window.picGuage()->hasBorder());
    QCOMPARE(drawnPercent(), QStringLiteral("0"));
    QCOMPARE(window.lblInfoText()->text(), QStringLiteral("Meldungen werden geladen"));
    QCOMPARE(window.lblInfoText()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

// An empty name still counts as a wanted animation: the file name becomes ".avi" in the AVI
// folder, nothing opens, and the area is shown all the same.
void TestWaitingDialog::emptyAnimationNameKeepsAnEmptyArea()
{
    clsAnimation waiting;
    waiting.Animation(QString());
    QCOMPARE(waiting.animationFile(), m_dir->path() + QStringLiteral("/AVI/.avi"));
    waiting.Activate(m_main.get());
    QVERIFY(form().aniWaiting()->isVisible());
    QVERIFY(!form().aniWaiting()->isOpen());
}

// With a range of 0 to 8, one step is 12.5 percent, so odd values land on a half: 12.5 gives 12,
// 37.5 gives 38 and 62.5 gives 62. Rounding halves up would give 13 and 63 instead.
void TestWaitingDialog::percentagesRoundHalfToEven()
{
    clsAnimation waiting;
    waiting.Min(0);
    waiting.Max(8);
    waiting.Activate(m_main.get(), 1);
    QStringList drawn;
    for (qint32 value : {1, 2, 3, 4, 5}) {
        QVERIFY(!waiting.Actual(value));
        drawn << drawnPercent();
    }
    QCOMPARE(drawn, (QStringList{QStringLiteral("12"), QStringLiteral("25"), QStringLiteral("38"),
                                 QStringLiteral("50"), QStringLiteral("62")}));
    QCOMPARE(waiting.lastPercent(), 62);
}

void TestWaitingDialog::intervalSkipsSmallSteps()
{
    clsAnimation waiting;
    waiting.Min(0);
    waiting.Max(100);
    waiting.Activate(m_main.get(), 10);
    // A value is drawn once it lies at least the interval above the last drawn one, which starts
    // at 0 here: 5 and 9 fall short of 10, and 10 is drawn.
    waiting.Actual(5);
    QCOMPARE(drawnPercent(), QStringLiteral("0"));
    waiting.Actual(9);
    QCOMPARE(drawnPercent(), QStringLiteral("0"));
    waiting.Actual(10);
    QCOMPARE(drawnPercent(), QStringLiteral("10"));
    // Had 3 been drawn, the distance would count from 3 and 19 would be drawn as well, 16 steps
    // on. That the gauge still shows 10 after 19 therefore covers both calls.
    waiting.Actual(3); // falling: nothing until the last drawn value is passed by the interval again
    waiting.Actual(19);
    QCOMPARE(drawnPercent(), QStringLiteral("10"));
    waiting.Actual(20);
    QCOMPARE(drawnPercent(), QStringLiteral("20"));
}

void TestWaitingDialog::equalBoundsNeverDrawNorProcessEvents()
{
    clsAnimation waiting;
    waiting.Min(7);
    waiting.Max(7);
    waiting.Activate(m_main.get());
    bool ran = false;
    // The timer serves as a probe: it fires as soon as something lets events run, so an unset flag
    // shows that neither call of Actual did.
    QTimer::singleShot(0, this, [&ran] { ran = true; });
    QVERIFY(!waiting.Actual(7));
    QVERIFY(!waiting.Actual(1000));
    QVERIFY(!ran);
    QCOMPARE(drawnPercent(), QStringLiteral("0"));
    QVERIFY(!form().picGuage()->isVisible());

    // A drawing call does let pending events run.
    waiting.Max(8);
    QVERIFY(!waiting.Actual(8));
    QVERIFY(ran);
}

void TestWaitingDialog::percentagesOutsideTheRangeAreClamped()
{
    clsAnimation waiting;
    waiting.Max(8);
    // The large negative interval lets falling values be drawn too, since -4 lies 16 below 12 and
    // so still above the limit of -1000.
    waiting.Activate(m_main.get(), -1000);
    waiting.Actual(12);
    QCOMPARE(drawnPercent(), QStringLiteral("100"));
    // Only the drawn text is clamped to 0 and 100. lastPercent keeps the computed value: 12 of 8
    // is 150, and -4 of 8 is -50.
    QCOMPARE(waiting.lastPercent(), 150);
    waiting.Actual(-4);
    QCOMPARE(drawnPercent(), QStringLiteral("0"));
    QCOMPARE(waiting.lastPercent(), -50);
}

void TestWaitingDialog::cancelIsTakenDuringActualAndStays()
{
    clsAnimation waiting;
    waiting.Max(100);
    waiting.Activate(m_main.get());
    QVERIFY(!waiting.Actual(1));
    // The click waits in the queue until Actual lets events run.
    QTimer::singleShot(0, form().cmdCancel(), [] { QTest::mouseClick(form().cmdCancel(), Qt::LeftButton); });
    // This call draws, lets events run, and so takes the click and reports it in its own return
    // value. The next call with 2 shows that the cancelled state does not depend on drawing.
    QVERIFY(waiting.Actual(2));
    QVERIFY(form().isVisible()); // Cancel does not close the dialog
    QVERIFY(waiting.Actual(2));  // draws nothing, still cancelled
    QVERIFY(waiting.Actual(90));
    QVERIFY(callStackHas(QStringLiteral("[clsAnimation] Private Sub M_cmdButton_Click()")));
}

void TestWaitingDialog::gaugeShowsTheCoveredPartInverted()
{
    clsAnimation waiting;
    waiting.Max(2);
    waiting.Activate(m_main.get());
    waiting.Actual(1);
    const GaugePicture *gauge = form().picGuage();
    const QImage &canvas = gauge->canvas();
    QCOMPARE(canvas.size(), gauge->size()); // border removed: the whole box is drawn on
    // At 1 of 2 the bar covers the left half. The two probes sit close to the left and right ends,
    // one on either side of its edge.
    const QRgb covered = canvas.pixel(4, 3);
    const QRgb uncovered = canvas.pixel(canvas.width() - 5, 3);
    QCOMPARE(uncovered, gauge->backColor().rgb());
    QCOMPARE(covered, gauge->fillColor().rgb());
    QCOMPARE(canvas.pixel(0, 0), qRgb(0x80, 0x80, 0x80));
    QCOMPARE(canvas.pixel(canvas.width() - 1, canvas.height() - 1), qRgb(0xff, 0xff, 0xff));
    QCOMPARE(canvas.pixel(canvas.width() - 2, 1), qRgb(0xc0, 0xc0, 0xc0));

    // Text pixels change colour where the bar covers them: at 100 % no fore-coloured pixel is left.
    waiting.Actual(2);
    // The scan leaves out the outermost pixel on each side, which belongs to the drawn border, and
    // fetches the canvas anew for each pixel.
    const QRgb fore = gauge->foreColor().rgb();
    bool foreLeft = false;
    for (int y = 1; y < canvas.height() - 1; ++y) {
        for (int x = 1; x < canvas.width() - 1; ++x)
            foreLeft = foreLeft || form().picGuage()->canvas().pixel(x, y) == fore;
    }
    QVERIFY(!foreLeft);
}

void TestWaitingDialog::overflowGoesToTheTrap()
{
    ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
    clsAnimation waiting;
    waiting.Max(10);
    waiting.Activate(m_main.get());
    // The product 3,000,000,000 lies above 2,147,483,647. The trapped error leaves Actual with
    // False before anything is drawn, and the next call with 5 works as usual and gives 50.
    QVERIFY(!waiting.Actual(30000000)); // 30,000,000 x 100 exceeds 32 bits
    QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
    QCOMPARE(drawnPercent(), QStringLiteral("0"));
    QVERIFY(!waiting.Actual(5));
    QCOMPARE(drawnPercent(), QStringLiteral("50"));
    QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
}

void TestWaitingDialog::membersRecordTheirEntries()
{
    clsAnimation waiting;
    waiting.Activate(m_main.get());
    QVERIFY(callStackHas(QStringLiteral(
        "[clsAnimation] Public Sub Activate(I_frmMainForm As Form, Optional I_lngInterval As Long = 1)")));
    QVERIFY(callStackHas(QStringLiteral("I_lngInterval:\t1")));
    // No Actual has run yet, so this entry shows that Activate itself draws the gauge once.
    QVERIFY(callStackHas(QStringLiteral(
        "[clsAnimation] Private Sub Guage(pic As Control, ByVal lngPercent As Long, ByVal lngVisible)")));
    waiting.Min(3);
    waiting.Max(4);
    waiting.Button(true);
    waiting.InfoString(QStringLiteral("x"));
    waiting.Animation(QStringLiteral("y"));
    waiting.Actual(4);
    for (const char *entry : {"[clsAnimation] Public Property Let Min(I_lngMinValue As Long)",
                              "[clsAnimation] Public Property Let Max(I_lngMaxValue As Long)",
                              "[clsAnimation] Public Property Let Button(I_blnButton As Boolean)",
                              "[clsAnimation] Public Property Let InfoString(I_strInfo As String)",
                              "[clsAnimation] Public Property Let Animation(I_strFilename)",
                              "[clsAnimation] Public Function Actual(I_lngActualValue As Long) As Boolean"})
        QVERIFY2(callStackHas(QString::fromUtf8(entry)), entry);
}

// Actual before Activate has no dialog to draw on; it must return False, load none and raise no
// error, and the destructor must cope with the same state.
void TestWaitingDialog::destroyingWithoutActivateReportsNothing()
{
    ModalRecorder modal;
    {
        clsAnimation waiting;
        waiting.Max(3);
        QVERIFY(!waiting.Actual(1));
    }
    QVERIFY(modal.requests().isEmpty());
    QVERIFY(callStackHas(QStringLiteral("[clsAnimation] Private Sub Class_Terminate()")));
    QVERIFY(!frmAnimation::instance());
}

void TestWaitingDialog::mainWindowGoneBeforeTheEnd()
{
    ModalRecorder modal;
    {
        clsAnimation waiting;
        waiting.Activate(m_main.get());
        // The main window is destroyed while the dialog is still up, so the destructor of
        // clsAnimation has no window left to enable and must still unload the dialog.
        m_main.reset();
    }
    QVERIFY(!frmAnimation::instance());
    QVERIFY(modal.requests().isEmpty());
}

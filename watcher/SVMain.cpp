#include "SVMain.h"

#include <climits>

#include "Dispatch.h"
#include "SmsOfEvents.h"
#include "SmsReport.h"
#include "modEMail.h"

#include "AlarmDatabase.h"
#include "DataGrid.h"
#include "FillErrorGrid.h"
#include "GridColumnFit.h"
#include "InstallSettings.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "ProgramFolder.h"
#include "ProgramInfo.h"
#include "PropertyBag.h"
#include "ReentryGuard.h"
#include "RuntimeError.h"
#include "ScreenFit.h"
#include "SmsComponent.h"
#include "TcpClient.h"
#include "TimerControl.h"
#include "TrayIcon.h"
#include "URLLink.h"
#include "UnloadOnClose.h"
#include "ValueConversion.h"
#include "modDatabase.h"
#include "modSVGlobal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

SVMain *g_instance = nullptr;

// The error the start of the SMS component reports when SMS cannot go out.
constexpr long SmsNotReady = 40100;

std::function<void()> &programEnd()
{
    static std::function<void()> end;
    return end;
}

// Every ovTimer of the window is saved with Seconds 0 and Enabled False; Form_Load arms them.
TimerControl *savedTimer(QObject *parent, const char *name)
{
    auto *timer = new TimerControl(parent);
    timer->setObjectName(QLatin1String(name));
    PropertyBag bag;
    bag.write(QStringLiteral("Seconds"), 0);
    bag.write(QStringLiteral("Enabled"), false);
    timer->readProperties(bag);
    return timer;
}

}

SVMain::SVMain(QWidget *parent)
    : QWidget(parent)
    , m_grdMess(new DataGrid(this))
    , m_grdMessCaption(new QLabel(QStringLiteral("Meldungen"), this))
    , m_cmdExit(new QPushButton(QStringLiteral("&Beenden"), this))
    , m_URLLink1(new URLLink(this))
    , m_SysTray(new TrayIcon(this))
    , m_mmSMSTool(new SmsComponent(this))
    , m_Winsock1(new TcpClient(this))
{
    setObjectName(QStringLiteral("SVMain"));
    // Nobody may be at the desk: no box or dialog holds the alarm work (ModalSeam.h, ErrPtnr.h).
    ModalSeam::setNonBlocking(true);
    setWindowTitle(QStringLiteral("Sentivo"));
    const QIcon programIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    setWindowIcon(programIcon);
    resize(760, 420);

    EventLog::PrepareErrorGrid(*m_grdMess);
    m_grdMessCaption->setAlignment(Qt::AlignCenter);
    m_grdMessCaption->setBuddy(m_grdMess);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_URLLink1->setObjectName(QStringLiteral("URLLink1"));
    m_URLLink1->readProperties(PropertyBag()); // the window keeps the link's defaults
    m_SysTray->setObjectName(QStringLiteral("SysTray"));
    m_SysTray->setToolTip(QStringLiteral("Sentivo"));
    m_SysTray->setIcon(programIcon);
    m_mmSMSTool->setObjectName(QStringLiteral("mmSMSTool"));
    m_Winsock1->setObjectName(QStringLiteral("Winsock1"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_URLLink1, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    bottom->addWidget(m_cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grdMessCaption);
    layout->addWidget(m_grdMess, 1);
    layout->addLayout(bottom);

    m_ovtCheckEvents = savedTimer(this, "ovtCheckEvents");
    m_ovtMeldungenSenden = savedTimer(this, "ovtMeldungenSenden");
    m_ovtErrorRefresh = savedTimer(this, "ovtErrorRefresh");

    connect(m_cmdExit, &QPushButton::clicked, this, &SVMain::cmdExit_Click);
    connect(m_SysTray, &TrayIcon::doubleClicked, this, &SVMain::SysTray_DblClick);
    connect(m_ovtCheckEvents, &TimerControl::OnTimer, this, &SVMain::ovtCheckEvents_OnTimer);
    // Queued: the dispatch waits for mail servers in a local event loop, and Qt does not deliver a
    // timer's timeout again while a slot of it still runs. Handed to the event loop, every tick
    // arrives on time and the handler decides what it does while a dispatch waits.
    connect(m_ovtMeldungenSenden, &TimerControl::OnTimer, this, &SVMain::ovtMeldungenSenden_OnTimer,
            Qt::QueuedConnection);
    connect(m_ovtErrorRefresh, &TimerControl::OnTimer, this, &SVMain::ovtErrorRefresh_OnTimer);
    connect(m_mmSMSTool, &SmsComponent::messageSent, this, &mmSMSTool_MessageSent);
    connectWinsockEvents(*m_Winsock1);

    g_instance = this;
}

SVMain::~SVMain()
{
    if (g_instance == this)
        g_instance = nullptr;
}

SVMain *SVMain::instance()
{
    return g_instance;
}

QString SVMain::windowCaption()
{
    return ProgramInfo::title() + QStringLiteral("  Version ") + ProgramInfo::versionText() + QStringLiteral("   -   ")
        + InstallSettings::companyName();
}

void SVMain::Form_Load()
{
    Procedure proc("[SVMain] Private Sub Form_Load()");
    proc.run([&] {
        proc.step([&] { gConnectionString = ProgramFolder::databasePath(); });
        proc.step([&] { setWindowTitle(windowCaption()); });
        proc.step([&] {
            if (gcnWatcher().isOpen())
                gcnWatcher().close();
            gcnWatcher().open(gConnectionString, AlarmDatabase::startRequirements());
        });
        // The SMS component keeps its settings and message counter in the program folder. Started
        // only once the database is open: a start that failed there leaves SMS.state untouched.
        proc.step([&] { startSmsComponent(); });
        // The events of the SMS still waiting from before: a report of any of them is placed.
        proc.step([&] { SmsOfEvents::load(*m_mmSMSTool); });
        proc.step([&] { WithdrawSmsOfEndedEvents(); });
        proc.step([&] {
            // A counter that started again (its state file lost) must not reuse an index the log
            // still holds: a report for the new message would confirm the old event.
            Recordset maxId = gcnWatcher().openRecordset(QStringLiteral("SELECT max(SMSID) FROM Meldungsevent"));
            if (!maxId.value(0).isNull())
                m_mmSMSTool->skipIndicesUpTo(int(qBound(qlonglong(0), maxId.value(0).toLongLong(), qlonglong(INT_MAX))));
        });
        proc.step([&] { loadTriggerTable(); });

        Recordset rs = proc.step([&] {
            return gcnWatcher().openRecordset(QStringLiteral("Select * from Einstellungen"));
        });
        proc.step([&] {
            if (rs.isOpen() && !IsRecordsetEmpty(rs)) {
                m_ovtCheckEvents->setSeconds(ValueConversion::toLong(rs.value(QStringLiteral("Fehlerintervall"))));
                m_ovtMeldungenSenden->setSeconds(
                    ValueConversion::toLong(rs.value(QStringLiteral("Meldungsintervall"))));
            }
        });
        proc.step([&] { rs.close(); });
        proc.step([&] { m_ovtCheckEvents->setEnabled(true); });
        proc.step([&] { m_ovtMeldungenSenden->setEnabled(true); });

        proc.step([&] { openSmtpParameter(); });

        rs = proc.step([&] { return gcnWatcher().openRecordset(QStringLiteral("Select * from Telefon")); });
        proc.step([&] {
            if (rs.isOpen() && !IsRecordsetEmpty(rs))
                gWahlWiederholung = ValueConversion::toInteger(rs.value(QStringLiteral("WahlWiederholung")));
        });
        proc.step([&] { rs.close(); });

        proc.step([&] { reloadEventLog(); });

        proc.step([&] { m_ovtErrorRefresh->setSeconds(ErrorRefreshSeconds); });
        proc.step([&] { m_ovtErrorRefresh->setEnabled(true); });
    });
    growToColumns();
}

void SVMain::growToColumns()
{
    // Wide enough for the log's columns as they open, up to the screen; the message and the
    // recipients give up room first when the screen is narrower.
    const QMargins margins = layout()->contentsMargins();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grdMess->verticalScrollBar());
    const int wanted = GridColumnFit::naturalLength(*m_grdMess) + 2 * m_grdMess->frameWidth() + bar + margins.left()
        + margins.right();
    if (wanted > width())
        ScreenFit::fitOnScreen(*this, QSize(wanted, height()));
}

void SVMain::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // At the start and back from the tray. Grown to its columns before it was shown, the window
    // had no frame to leave room for.
    if (visible)
        ScreenFit::fitShown(*this);
}

void SVMain::startSmsComponent()
{
    Procedure proc("[SVMain] Private Sub StartSMSComponent()");
    proc.run([&] {
        const bool started = m_mmSMSTool->start(ProgramFolder::path());
        QStringList causes = m_mmSMSTool->startProblems();
        if (!started)
            causes.prepend(m_mmSMSTool->lastError());
        // Said once here: otherwise every SMS would fail later without a word why.
        if (!causes.isEmpty())
            throw RuntimeError(SmsNotReady, QStringLiteral("SMS component not ready: ") + causes.join(QStringLiteral("; ")),
                               m_mmSMSTool->objectName());
    });
}

bool SVMain::FillErrorGrid(Recordset &recData, DataGrid &grdError)
{
    return EventLog::FillErrorGrid(recData, grdError, QStringLiteral("SVMain"));
}

void SVMain::ovtErrorRefresh_OnTimer()
{
    const ReentryGuard guard(m_refreshingErrors);
    if (!guard.entered())
        return;
    Procedure proc("[SVMain] Private Sub ovtErrorRefresh_OnTimer()");
    proc.run([&] {
        // A database that did not change since the grid was filled would give the same rows.
        const DbConnection::ChangeStamp stamp = proc.step([&] { return gcnWatcher().changeStamp(); });
        if (m_shownStamp && *m_shownStamp == stamp)
            return;
        proc.step([&] { reloadEventLog(); });
    });
}

// Every row again; the stamp is taken first, so a change that comes during the reading is
// seen at the next refresh.
void SVMain::reloadEventLog()
{
    m_shownStamp.reset();
    const DbConnection::ChangeStamp stamp = gcnWatcher().changeStamp();
    Recordset rs = gcnWatcher().openRecordset(EventLog::query());
    if (FillErrorGrid(rs, *m_grdMess))
        m_shownStamp = stamp;
}

void SVMain::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void SVMain::Form_Resize()
{
    Procedure proc("[SVMain] Private Sub Form_Resize()");
    proc.run([&] {
        if (!isMinimized())
            return;
        // Without a notification area the icon could never bring the window back: it stays
        // minimised in the task list instead.
        if (!m_SysTray->available())
            return;
        m_SysTray->show();
        if (!m_SysTray->isShown())
            return;
        hide();
    });
}

void SVMain::SysTray_DblClick()
{
    Procedure proc("[SVMain] Private Sub SysTray_DblClick()");
    proc.run([&] {
        setWindowState(Qt::WindowNoState);
        show();
        raise();
        activateWindow();
        m_SysTray->remove();
    });
}

void SVMain::cmdExit_Click()
{
    Procedure proc("[SVMain] Private Sub cmdExit_Click()");
    proc.run([&] { close(); });
}

void SVMain::closeEvent(QCloseEvent *event)
{
    unloadOnClose(event, [this](qint16 &cancel) { Form_Unload(cancel); });
}

void SVMain::Form_Unload(qint16 &Cancel)
{
    // Unloading goes on past every error: the program ends however far it got.
    const auto ignoringErrors = [](const auto &statement) {
        try {
            statement();
        } catch (...) {
        }
    };
    ignoringErrors([&] { const Procedure entry("[SVMain] Private Sub Form_Unload(Cancel As Integer)", {{"Cancel", Cancel}}); });
    ignoringErrors([] { gcnWatcher().close(); });
    ignoringErrors([&] { m_mmSMSTool->stop(); });
    ignoringErrors([&] { m_SysTray->remove(); });
    if (programEnd())
        programEnd()();
    else
        endProgramNow();
}

void SVMain::overrideProgramEndForTesting(std::function<void()> end)
{
    programEnd() = std::move(end);
}

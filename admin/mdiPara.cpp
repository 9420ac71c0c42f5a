#include "mdiPara.h"

#include "AdminArt.h"
#include "AdminMenus.h"
#include "ChildWindowRegistry.h"
#include "ChildWindowSize.h"
#include "FittingLineEdit.h"
#include "Functions.h"
#include "LogoPlacement.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "ProgramFolder.h"
#include "ProgramInfo.h"
#include "RuntimeError.h"
#include "ScreenFit.h"
#include "UnloadOnClose.h"
#include "frmSplash.h"
#include "modAdminGlobal.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr long InvalidPicture = 481;

std::function<void()> &programEnd()
{
    static std::function<void()> end;
    return end;
}

struct ToolbarButton
{
    const char *key;
    const char *toolTip; // null: none
    const char *image;
};

// Left to right; a null key is a separator.
const ToolbarButton toolbarButtons[] = {
    {"Exit", "Beenden", "Exit"},
    {nullptr, nullptr, nullptr},
    {"Passworte", "Passwort ändern", "Passworte"},
    {"Einstellungen", "Einstellungen", "Einstellungen"},
    {"Telefoneinstellungen", "Telefon parametrieren", "Telefoneinstellungen"},
    {"EMailEinstellungen", "E-Mail Parameter", "EMailParameter"},
    {"Meldungen", "Meldungen parametrieren", "Meldungen"},
    {"Benutzer", "Personal", "Benutzer"},
    {"Einsatzplan", "Einsatzplan", "Zeitplan"},
    {nullptr, nullptr, nullptr},
    {"MeldungenAnzeigen", "Fehlermeldungen anzeigen", "MeldungenAnzeigen"},
    {nullptr, nullptr, nullptr},
    {"Help", nullptr, "Help"},
    {"Info", nullptr, "Info"},
};

}

mdiPara::mdiPara(QWidget *parent)
    : QMainWindow(parent)
    , m_mdiArea(new QMdiArea(this))
    , m_Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("mdiPara"));
    setWindowTitle(ProgramInfo::title());
    setWindowIcon(AdminArt::programIcon());
    if (const QScreen *at = screen()) {
        move(at->availableGeometry().topLeft());
        resize(startSize(at));
    }

    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_backColor = m_mdiArea->background().color();
    setCentralWidget(m_mdiArea);
    m_mdiArea->installEventFilter(this);

    m_Timer1->setObjectName(QStringLiteral("Timer1"));
    m_Timer1->setSingleShot(true);
    m_Timer1->setInterval(LogoDelayMs);
    connect(m_Timer1, &QTimer::timeout, this, &mdiPara::Timer1_Timer);

    createMenus();
    createToolbar();
}

mdiPara::~mdiPara()
{
    delete m_splash.data();
}

QAction *mdiPara::menuAction(QMenu *menu, const char *name, const QString &caption, void (mdiPara::*slot)())
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    // Queued: the menu closes and the request that chose the entry is answered before a
    // password dialog waits on the user.
    connect(action, &QAction::triggered, this, slot, Qt::QueuedConnection);
    if (menu)
        menu->addAction(action);
    else
        menuBar()->addAction(action);
    return action;
}

void mdiPara::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));

    QMenu *mnuFile = bar->addMenu(QStringLiteral("&Datei"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->menuAction()->setObjectName(QStringLiteral("mnuFile"));
    menuAction(mnuFile, "mnuExit", QStringLiteral("&Beenden"), &mdiPara::mnuExit_Click);

    QMenu *mnuModule = bar->addMenu(QStringLiteral("&Module"));
    mnuModule->setObjectName(QStringLiteral("mnuModule"));
    mnuModule->menuAction()->setObjectName(QStringLiteral("mnuModule"));
    menuAction(mnuModule, "mnuError", QStringLiteral("&Fehlermeldungen anzeigen"), &mdiPara::mnuError_Click);
    menuAction(mnuModule, "mnuPlan", QStringLiteral("&Einsatzplan"), &mdiPara::mnuPlan_Click);
    QAction *daily = menuAction(mnuModule, "mnuDailyPlan", QStringLiteral("Täglicher Einsatzplan"),
                                &mdiPara::mnuDailyPlan_Click);
    daily->setEnabled(false);
    daily->setVisible(false);
    menuAction(mnuModule, "mnuStaff", QStringLiteral("&Personal"), &mdiPara::mnuStaff_Click);
    menuAction(mnuModule, "mnuMess", QStringLiteral("&Meldungen parametrieren"), &mdiPara::mnuMess_Click);
    menuAction(mnuModule, "mnuEMailParameter", QStringLiteral("E-&Mail Parameter"),
               &mdiPara::mnuEMailParameter_Click);
    menuAction(mnuModule, "mnuTel", QStringLiteral("&Telefon parametrieren"), &mdiPara::mnuTel_Click);
    menuAction(mnuModule, "mnuEinstellungen", QStringLiteral("Ein&stellungen"), &mdiPara::mnuEinstellungen_Click);
    menuAction(mnuModule, "mnuPass", QStringLiteral("P&aßwort ändern"), &mdiPara::mnuPass_Click);

    m_mnuWin = bar->addMenu(QStringLiteral("&Fenster"));
    m_mnuWin->setObjectName(QStringLiteral("mnuWin"));
    m_mnuWin->menuAction()->setObjectName(QStringLiteral("mnuWin"));
    connect(m_mnuWin, &QMenu::aboutToShow, this, &mdiPara::fillWindowList);

    menuAction(nullptr, "mnuHelp", QStringLiteral("&Help"), &mdiPara::mnuHelp_Click);
    menuAction(nullptr, "mnuInfo", QStringLiteral("&Info"), &mdiPara::mnuInfo_Click);
}

void mdiPara::createToolbar()
{
    m_Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    m_Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_Toolbar1->setIconSize(QSize(32, 32));
    m_Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_Toolbar1->setMovable(false);
    for (const ToolbarButton &b : toolbarButtons) {
        if (!b.key) {
            m_Toolbar1->addSeparator();
            continue;
        }
        const QString key = QLatin1String(b.key);
        auto *action = new QAction(QIcon(AdminArt::toolbarImage(QLatin1String(b.image))), QString(), this);
        action->setObjectName(key);
        action->setProperty("Key", key);
        if (b.toolTip)
            action->setToolTip(QString::fromUtf8(b.toolTip));
        m_Toolbar1->addAction(action);
        // The buttons show no caption; assistive technology reads the tooltip, or the key.
        if (QWidget *button = m_Toolbar1->widgetForAction(action)) {
            button->setObjectName(QStringLiteral("Toolbar1_") + key);
            button->setAccessibleName(b.toolTip ? QString::fromUtf8(b.toolTip) : key);
        }
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); }, Qt::QueuedConnection);
    }
}

bool mdiPara::MDIForm_Load()
{
    Procedure proc("[mdiPara] Private Sub MDIForm_Load()");
    proc.run([&] {
        gConnectionString = ProgramFolder::databasePath();
        setWindowTitle(ProgramInfo::title() + QStringLiteral("  Version ") + ProgramInfo::versionText());
        const QString logoFile = ProgramFolder::path() + QStringLiteral("/logo.jpg");
        if (QFileInfo::exists(logoFile)) {
            QImage picture;
            if (!picture.load(logoFile))
                throw RuntimeError(InvalidPicture, QStringLiteral("Invalid picture"));
            m_logo = picture.convertToFormat(QImage::Format_RGB32);
        } else {
            m_logo = AdminArt::defaultLogo();
        }
        show();
        ScreenFit::fitShown(*this);
        m_Timer1->stop();
        if (!CheckLogin(QStringLiteral("Administrator")))
            return;
        m_loggedIn = true;
        // The login dialog is a window of its own: the keyboard comes back here explicitly.
        activateWindow();
        m_Timer1->start();
    });
    return m_loggedIn;
}

void mdiPara::MDIForm_Resize()
{
    Procedure proc("[mdiPara] Private Sub MDIForm_Resize()");
    proc.run([&] {
        // The background is painted only once the program is in use.
        if (!m_loggedIn)
            return;
        m_Timer1->stop();
        m_Timer1->start();
    });
}

void mdiPara::Timer1_Timer()
{
    Procedure proc("[mdiPara] Private Sub Timer1_Timer()");
    proc.run([&] {
        m_Timer1->stop();
        if (isMinimized())
            return;
        const QSize inner = m_mdiArea->viewport()->size();
        if (inner.isEmpty())
            return;
        QImage work(inner, QImage::Format_RGB32);
        work.fill(m_backColor);
        QPainter painter(&work);
        // White parts of the logo take the background's colour, dark parts stay dark. Multiplying
        // does for every shade what a bitwise AND does only for pure black and white: the
        // smoothed edges of the picture blend into the background instead of breaking up.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.drawImage(LogoPlacement::topLeft(inner, m_logo.size()), m_logo);
        painter.end();
        m_background = work;
        m_mdiArea->setBackground(QBrush(QPixmap::fromImage(work)));
        m_mdiArea->viewport()->update();
        ++m_backgroundPaints;
    });
}

bool mdiPara::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdiArea && event->type() == QEvent::Resize)
        MDIForm_Resize();
    if (event->type() == QEvent::Resize && !m_placing) {
        // A size the user gives a child window is kept for its next opening; maximised and
        // minimised are states, not sizes.
        auto *frame = qobject_cast<QMdiSubWindow *>(watched);
        if (frame && !(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
            const QString menu = menuOf(frame);
            if (!menu.isEmpty())
                m_childSizes.insert(menu, frame->size());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void mdiPara::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Restoring from the task bar repaints like a resize.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        MDIForm_Resize();
}

void mdiPara::Toolbar1_ButtonClick(const QString &Key)
{
    Procedure proc("[mdiPara] Private Sub Toolbar1_ButtonClick(ByVal Button As MSComctlLib.Button)",
                   {CallParam::object("Button")});
    proc.run([&] {
        static const QList<QPair<QString, void (mdiPara::*)()>> calls = {
            {QStringLiteral("Exit"), &mdiPara::mnuExit_Click},
            {QStringLiteral("Passworte"), &mdiPara::mnuPass_Click},
            {QStringLiteral("Einstellungen"), &mdiPara::mnuEinstellungen_Click},
            {QStringLiteral("Telefoneinstellungen"), &mdiPara::mnuTel_Click},
            {QStringLiteral("EMailEinstellungen"), &mdiPara::mnuEMailParameter_Click},
            {QStringLiteral("Meldungen"), &mdiPara::mnuMess_Click},
            {QStringLiteral("Benutzer"), &mdiPara::mnuStaff_Click},
            {QStringLiteral("Einsatzplan"), &mdiPara::mnuPlan_Click},
            {QStringLiteral("MeldungenAnzeigen"), &mdiPara::mnuError_Click},
            {QStringLiteral("Help"), &mdiPara::mnuHelp_Click},
        };
        if (Key == QLatin1String("Info")) {
            // The information window directly, as its menu procedure would show it.
            showSplash();
            return;
        }
        for (const auto &call : calls) {
            if (call.first == Key) {
                (this->*call.second)();
                return;
            }
        }
    });
}

void mdiPara::openGuarded(const QString &menuObjectName)
{
    // Reachable before the start-up login only through assistive technology, which passes by
    // the login's modality: nothing opens before the administrator is in.
    const AdminMenus::Function *function = AdminMenus::find(menuObjectName);
    if (!function || !m_loggedIn)
        return;
    const QString &loginName = function->loginName;
    gLoginOK = false;
    if (!loginName.isEmpty()) {
        const bool confirmed = CheckLogin(loginName);
        activateWindow();
        if (!confirmed)
            return;
    }
    openChild(menuObjectName);
}

void mdiPara::openChild(const QString &menuObjectName)
{
    if (QMdiSubWindow *open = m_children.value(menuObjectName)) {
        open->showNormal();
        m_mdiArea->setActiveSubWindow(open);
        return;
    }
    const ChildWindowRegistry::Factory factory = ChildWindowRegistry::factory(menuObjectName);
    if (!factory)
        return;
    QWidget *window = factory();
    if (!window)
        return;
    QMdiSubWindow *frame = m_mdiArea->addSubWindow(window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setObjectName(window->objectName() + QStringLiteral("Frame"));
    m_children.insert(menuObjectName, frame);
    placeChild(menuObjectName, frame);
    window->show();
    frame->show();
    // Watched from here on: the resizes that follow are the user's.
    frame->installEventFilter(this);
    m_mdiArea->setActiveSubWindow(frame);
    // In the active main window the first box took the focus as by Tab, which selects its text
    // and puts the caret at its end: each box shows the start of its text again.
    showTextBeginnings(*window);
}

void mdiPara::placeChild(const QString &menuObjectName, QMdiSubWindow *frame)
{
    const QScopedValueRollback<bool> placing(m_placing, true);
    QSize wanted = m_childSizes.value(menuObjectName);
    if (!wanted.isValid()) {
        // The frame's borders and title bar around the window's content.
        const QMargins border = frame->contentsMargins();
        wanted = ChildWindowSize::contentSize(*frame->widget())
            + QSize(border.left() + border.right(), border.top() + border.bottom());
    }
    makeRoomFor(wanted);
    // A main window not on the screen yet has no client area to measure against.
    QRect area = isVisible() ? visibleClientArea() : QRect(QPoint(0, 0), wanted);
    if (area.isEmpty()) // a main window that stayed off the screen
        area = m_mdiArea->viewport()->rect();
    const QSize size = wanted.boundedTo(area.size()).expandedTo(frame->minimumSize());
    frame->resize(size);
    // The area placed the frame by its first, smaller size, and not by what is on the screen:
    // the frame moves into the visible part.
    frame->move(ScreenFit::keptInside(frame->pos(), size, area));
}

QRect mdiPara::visibleClientArea() const
{
    const QWidget *viewport = m_mdiArea->viewport();
    QRect area = viewport->rect();
    if (const QScreen *at = screen()) {
        const QRect available = at->availableGeometry();
        area &= QRect(viewport->mapFromGlobal(available.topLeft()), available.size());
    }
    return area;
}

void mdiPara::makeRoomFor(const QSize &frameSize)
{
    if (!isVisible() || isMaximized() || isFullScreen())
        return;
    const QSize visible = visibleClientArea().size();
    if (visible.width() >= frameSize.width() && visible.height() >= frameSize.height())
        return;
    // Part of the client area is off the screen: the main window comes back onto it, then grows.
    ScreenFit::fitOnScreen(*this, size());
    const QSize missing = (frameSize - m_mdiArea->viewport()->size()).expandedTo(QSize(0, 0));
    if (!missing.isNull())
        ScreenFit::fitOnScreen(*this, size() + missing);
}

QSize mdiPara::startSize(const QScreen *screen)
{
    return screen->availableGeometry().size();
}

QString mdiPara::noWindowText()
{
    return QStringLiteral("Kein Fenster geöffnet");
}

QString mdiPara::menuOf(const QMdiSubWindow *frame) const
{
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        if (it.value() == frame)
            return it.key();
    }
    return QString();
}

QMdiSubWindow *mdiPara::childWindow(const QString &menuObjectName) const
{
    return m_children.value(menuObjectName);
}

#define ADMIN_MENU_PROCEDURE(name)                                                                            \
    void mdiPara::name##_Click()                                                                              \
    {                                                                                                         \
        Procedure proc("[mdiPara] Private Sub " #name "_Click()");                                            \
        proc.run([&] { openGuarded(QStringLiteral(#name)); });                                                \
    }

ADMIN_MENU_PROCEDURE(mnuError)
ADMIN_MENU_PROCEDURE(mnuPlan)
ADMIN_MENU_PROCEDURE(mnuStaff)
ADMIN_MENU_PROCEDURE(mnuMess)
ADMIN_MENU_PROCEDURE(mnuTel)
ADMIN_MENU_PROCEDURE(mnuPass)
ADMIN_MENU_PROCEDURE(mnuDailyPlan)
ADMIN_MENU_PROCEDURE(mnuEinstellungen)
ADMIN_MENU_PROCEDURE(mnuEMailParameter)

#undef ADMIN_MENU_PROCEDURE

void mdiPara::mnuExit_Click()
{
    Procedure proc("[mdiPara] Private Sub mnuExit_Click()");
    proc.run([&] { close(); });
}

void mdiPara::mnuHelp_Click()
{
    Procedure proc("[mdiPara] Private Sub mnuHelp_Click()");
    // A missing help page gives no message.
    proc.run([&] { ModalSeam::shellOpen(ProgramFolder::path() + QStringLiteral("/help/index.htm")); });
}

void mdiPara::mnuInfo_Click()
{
    Procedure proc("[mdiPara] Private Sub mnuInfo_Click()");
    proc.run([&] {
        showSplash();
    });
}

void mdiPara::showSplash()
{
    if (!m_splash) {
        m_splash = new frmSplash;
        m_splash->Form_Load();
    }
    m_splash->show();
    m_splash->raise();
    m_splash->activateWindow();
}

void mdiPara::fillWindowList()
{
    m_mnuWin->clear();
    // clear() leaves the group of the last opening behind; one group per opening would pile up.
    qDeleteAll(m_mnuWin->findChildren<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly));
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList();
    if (windows.isEmpty()) {
        // Never an empty list: Qt shows an empty menu with no size, and that menu then stays
        // off the screen at every later opening, however many entries it gets.
        m_mnuWin->addAction(noWindowText())->setEnabled(false);
        return;
    }
    auto *group = new QActionGroup(m_mnuWin);
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *frame = windows.at(i);
        QAction *entry = m_mnuWin->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(frame->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(frame == m_mdiArea->activeSubWindow());
        group->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, frame = QPointer<QMdiSubWindow>(frame)] {
            if (frame)
                m_mdiArea->setActiveSubWindow(frame);
        });
    }
}

void mdiPara::closeEvent(QCloseEvent *event)
{
    // The child windows close first; one that refuses keeps the whole program open.
    for (QMdiSubWindow *frame : m_mdiArea->subWindowList()) {
        if (!frame->close()) {
            event->ignore();
            return;
        }
    }
    unloadOnClose(event, [this](qint16 &cancel) { MDIForm_Unload(cancel); });
}

void mdiPara::MDIForm_Unload(qint16 &Cancel)
{
    Procedure proc("[mdiPara] Private Sub MDIForm_Unload(Cancel As Integer)", {{"Cancel", Cancel}});
    proc.run([&] {
        if (m_splash)
            m_splash->close();
        if (programEnd())
            programEnd()();
        else
            QCoreApplication::exit(0);
    });
}

void mdiPara::overrideProgramEndForTesting(std::function<void()> end)
{
    programEnd() = std::move(end);
}

frmSplash *mdiPara::splash() const
{
    return m_splash.data();
}

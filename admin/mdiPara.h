#pragma once

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QSize>

#include <functional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QScreen;
class QTimer;
class QToolBar;
class frmSplash;

// The administration program's main window: MDI area with the logo background, menus, toolbar,
// the window list. MDIForm_Load asks for the administrator's password; nothing of the program is
// offered without it. The child windows come from ChildWindowRegistry, each open at most once.
class mdiPara : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int LogoDelayMs = 100;

    explicit mdiPara(QWidget *parent = nullptr);
    ~mdiPara() override;

    // Start-up. True only after a successful "Administrator" login; on False the program must
    // end, whatever happened on the way (a failed step, an answer of the error dialog).
    bool MDIForm_Load();
    bool loggedIn() const { return m_loggedIn; }

    void MDIForm_Resize();
    void Timer1_Timer();
    void Toolbar1_ButtonClick(const QString &Key);
    void MDIForm_Unload(qint16 &Cancel);

    void mnuExit_Click();
    void mnuError_Click();
    void mnuPlan_Click();
    void mnuDailyPlan_Click();
    void mnuStaff_Click();
    void mnuMess_Click();
    void mnuEMailParameter_Click();
    void mnuTel_Click();
    void mnuEinstellungen_Click();
    void mnuPass_Click();
    void mnuHelp_Click();
    void mnuInfo_Click();

    QMdiArea *mdiArea() const { return m_mdiArea; }
    QTimer *Timer1() const { return m_Timer1; }
    QToolBar *Toolbar1() const { return m_Toolbar1; }
    // The logo as loaded (or the built-in one) and the last composed background.
    const QImage &logo() const { return m_logo; }
    const QImage &background() const { return m_background; }
    QColor backColor() const { return m_backColor; }
    int backgroundPaints() const { return m_backgroundPaints; }
    // The open child window of a menu entry, or null.
    QMdiSubWindow *childWindow(const QString &menuObjectName) const;
    // The size the main window starts with: the screen's available area, which holds the
    // largest child window (the month window, whose grid may still scroll sideways).
    static QSize startSize(const QScreen *screen);
    frmSplash *splash() const;
    // The disabled entry of "&Fenster" while no child window is open.
    static QString noWindowText();

    // What unloading the window does last; by default the event loop ends with status 0.
    static void overrideProgramEndForTesting(std::function<void()> end);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createMenus();
    void createToolbar();
    QAction *menuAction(QMenu *menu, const char *name, const QString &caption, void (mdiPara::*slot)());
    void showSplash();
    void fillWindowList();
    // The body of a menu procedure: the entry's password when it has one, then its window.
    void openGuarded(const QString &menuObjectName);
    void openChild(const QString &menuObjectName);
    // Sizes a new child window to its content, or to the size the user last gave it, as far as
    // the client area allows, and keeps it inside the part of the client area on the screen.
    void placeChild(const QString &menuObjectName, QMdiSubWindow *frame);
    // The part of the client area on the screen's available area, in the area's coordinates;
    // empty when the main window is wholly off the screen.
    QRect visibleClientArea() const;
    // Brings the main window onto the screen's available area and grows it, up to that area,
    // until the visible client area holds a child window frame of `frameSize`.
    void makeRoomFor(const QSize &frameSize);
    QString menuOf(const QMdiSubWindow *frame) const;

    QMdiArea *m_mdiArea;
    QTimer *m_Timer1;
    QToolBar *m_Toolbar1 = nullptr;
    QMenu *m_mnuWin = nullptr;
    QImage m_logo;
    QImage m_background;
    QColor m_backColor;
    int m_backgroundPaints = 0;
    bool m_loggedIn = false;
    QHash<QString, QPointer<QMdiSubWindow>> m_children;
    // The sizes the user gave child windows, by menu entry, kept while the program runs.
    QHash<QString, QSize> m_childSizes;
    bool m_placing = false;
    QPointer<frmSplash> m_splash;
};

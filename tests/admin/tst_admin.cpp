/*
 * Drives the administration program's real windows in a temporary program folder with a new
 * database for each test and each data row. init builds that world and installs a ModalRecorder,
 * cleanup takes it down again. Dialogs never wait for a person: the recorder hands each request to
 * answer(), which types the passwords queued in m_logins, presses the error dialog's button chosen
 * by m_errorAnswer and notes what it saw. A test therefore queues its answers first, then triggers
 * a menu, button or timer, and finally checks windows, recorded requests and stored rows. Some
 * tests replace answer() with a lambda of their own.
 */
#include "AdminArt.h"
#include "AdminMenus.h"
#include "AdminWindows.h"
#include "ChildWindowRegistry.h"
#include "DataGrid.h"
#include "DbConnection.h"
#include "EditGrid.h"
#include "ErrPtnr.h"
#include "ErrorDialog.h"
#include "Functions.h"
#include "GridColumnFit.h"
#include "LogoPlacement.h"
#include "ModalRecorder.h"
#include "PasswordHash.h"
#include "ProgramFolder.h"
#include "ProgramInfo.h"
#include "SmsSetupDialog.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "UnusableDatabase.h"
#include "WholeText.h"
#include "URLLink.h"
#include "WidgetModalPresenter.h"
#include "frmAnimation.h"
#include "frmDailyPlan.h"
#include "frmError.h"
#include "frmPersonaltausch.h"
#include "frmPlan.h"
#include "frmLogin.h"
#include "frmSplash.h"
#include "mdiPara.h"
#include "modAdminGlobal.h"

#include <QAccessible>
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace {

// The logo on the background: each channel of the picture scales the background's, so white
// takes the background colour, black stays black and the shades between blend smoothly.
QRgb multiplied(QRgb logo, QRgb back)
{
    // Adding 127 before dividing by 255 rounds to the nearest value. White over 200 gives (255 *
    // 200 + 127) / 255 = 200, black gives 127 / 255 = 0, and 128 over 200 gives 100.
    const auto channel = [](int a, int b) { return (a * b + 127) / 255; };
    return qRgb(channel(qRed(logo), qRed(back)), channel(qGreen(logo), qGreen(back)),
                channel(qBlue(logo), qBlue(back)));
}

// Allows a difference of one step per channel, so a painter that rounds differently from
// multiplied() still passes. Alpha is not compared.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 && qAbs(qBlue(a) - qBlue(b)) <= 1;
}

// A child window with an ask-on-close rule: it refuses to close while `refuse` is set.
class RefusingWindow : public QWidget
{
public:
    // Keeps a reference to the caller's flag, not a copy, so a test can change the answer after
    // the window was opened. The flag must therefore outlive the window.
    explicit RefusingWindow(bool &refuse) : m_refuse(refuse) { setObjectName(QStringLiteral("frmStaff")); }

protected:
    // An ignored close event leaves the window open, and its caller learns that the close failed.
    void closeEvent(QCloseEvent *event) override
    {
        if (m_refuse)
            event->ignore();
        else
            event->accept();
    }

private:
    bool &m_refuse;
};

}

// The administration program's windows: start-up login, guarded menus, logo, information and
// event-log windows, in a program folder of the test's own. Every dialog is answered through
// the modal seam.
class TestAdmin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, and init and cleanup around each test function, or around
    // each row where a function of the same name with "_data" supplies rows.
    void initTestCase();
    void init();
    void cleanup();

    void escapeOrCloseBoxAtStartEndsWithoutLogin_data();
    void escapeOrCloseBoxAtStartEndsWithoutLogin();
    void wrongPasswordsThenTheRightOne();
    void clearValueIsHashedExactlyOnce();
    void hashMadeElsewhereIsAccepted();
    void emptyClearValueMatchesEmptyBox();
    void failedReplacementKeepsTheLoginAndTheSecret();
    void loginOpenedDuringAnotherHashesItsOwnRow();
    void inputDuringTheCheckStartsNoSecond_data();
    void inputDuringTheCheckStartsNoSecond();
    void missingRowOrNullValueNeverLogsIn_data();
    void missingRowOrNullValueNeverLogsIn();
    void missingDatabaseCanOnlyBeCancelled();
    void unusableDatabaseIsRefusedLikeAMissingOne_data();
    void unusableDatabaseIsRefusedLikeAMissingOne();
    void logoFileThatIsNoPictureEndsWithoutLogin();
    void loginDialogIsAccessible();

    void mainWindowCaptionMenusAndToolbar();
    void guardedMenuOpensOnlyOnMatchAndOnce();
    void windowListShowsEveryTimeFromTheMenuBar();
    void rosterWindowsOpenFromTheMenu();
    void nothingOpensBeforeTheStartUpLogin();
    void unregisteredEntryAsksAndOpensNothing();
    void registryRefusesWrongNames();
    void toolbarKeysAreExact();
    void helpOpensTheProgramFoldersPage();
    void closingWithARefusingChildKeepsRunning();
    void childWindowsOpenAtTheirContentSize_data();
    void childWindowsOpenAtTheirContentSize();
    void sizeTheUserGaveIsKeptAndTheMainWindowGrows();
    void windowsOpenWithinTheScreen_data();
    void windowsOpenWithinTheScreen();
    void gridColumnsShowTypicalValuesWhole_data();
    void gridColumnsShowTypicalValuesWhole();
    void checkBoxesSitInTheMiddleOfTheirColumn_data();
    void checkBoxesSitInTheMiddleOfTheirColumn();
    void widerWindowWidensItsTextColumns_data();
    void widerWindowWidensItsTextColumns();
    void draggedColumnWidthIsKeptWhileTheProgramRuns();

    void logoIsPaintedCentredOnceAfterResizes();
    void logoFileOfTheProgramFolderIsUsed();
    void minimisedWindowPaintsNothing();
    void smallWindowCutsTheLogo();

    void informationWindowShowsVersionAndClosesOnAnyKey_data();
    void informationWindowShowsVersionAndClosesOnAnyKey();
    void informationWindowOpensOnce();
    void informationWindowStaysOpenWhenItsLinkIsClicked();
    void dialogButtonsHoldTheirCaptions_data();
    void dialogButtonsHoldTheirCaptions();

    void eventLogShowsNewRowsAtRefresh();
    void eventLogKeepsItsRowsWhenARefreshFails();
    void eventLogRefreshKeepsTheUsersPlace();
    void eventLogRefreshWithoutChangeLeavesTheScreenAlone();

private:
    // Built from m_folder at each call, so it is valid only between init and cleanup.
    QString databasePath() const { return m_folder->path() + QStringLiteral("/database/alarm.db"); }
    // Reads the stored value through the test's own sqlite3 helper and not through a connection of
    // the program, so it shows what really reached the database file.
    QString loginWord(const QString &menue) const
    {
        return TestDatabase::sqlite3(databasePath(),
                                     QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue='") + menue
                                         + QStringLiteral("'"));
    }
    void sql(const QString &statement) { TestDatabase::sqlite3(databasePath(), statement); }
    // Answers the seam: each login dialog gets the next list of passwords, typed and confirmed
    // with Enter one after the other; the dialog is cancelled when it is still open after them.
    int answer(const ModalRequest &request);
    // Returns null when the start-up login fails, which callers check with QVERIFY before they use
    // the window.
    std::unique_ptr<mdiPara> loggedInWindow();
    QString callStack() const { return ErrPtnr::callStackLines().join(u'\n'); }
    // Opens a menu entry's window, typing its password when it has one.
    QMdiSubWindow *openFromMenu(mdiPara &window, const QString &menu);
    // A grid window as a user meets it: rows stored (when `stored`), logged in, opened from the
    // menu. Call through STOP_ON_FAILURE.
    struct OpenedGrid
    {
        // The window owns the other two: `frame` and `grid` are plain pointers into it and end
        // with it, so the struct must stay in scope as long as they are used.
        std::unique_ptr<mdiPara> window;
        QMdiSubWindow *frame = nullptr;
        QTableView *grid = nullptr;
    };
    void openGrid(OpenedGrid &opened, const QString &menu, bool stored = true);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ModalRecorder> m_modal;
    // One inner list for each login dialog expected, in order of opening. An entry left unused
    // would be taken by the next dialog, so queue exactly as many as will open.
    QList<QStringList> m_logins;
    QStringList m_loginNames;
    // Holds the selected text of the password box after each refusal, as answer() finds it.
    QStringList m_selectedAfterRefusal;
    QStringList m_initialTexts;
    // Number at the end of the name of the error dialog's button to press: 2 means cmdContinue2. A
    // number without such a button leaves the dialog unanswered.
    int m_errorAnswer = 2;
    int m_programEnds = 0;
    QList<QStringList> m_errorValues; // of each error dialog, in order
};

void TestAdmin::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Alarm"));
    // Three iterations keep the many logins of these tests quick. The value holds for the whole
    // process, so a test that raises it has to put it back.
    PasswordHash::overrideIterationsForTesting(3);
    registerAdminWindows();
}

// Runs before each data row too, so no row sees passwords hashed or rows stored by another. The
// member lists are cleared here because the test object itself lives on.
void TestAdmin::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("database")));
    // The database folder has to exist first, which is why mkpath comes before it.
    TestDatabase::make(databasePath());
    ProgramFolder::overrideForTesting(m_folder->path());
    gConnectionString = databasePath(); // as the main window sets it; some cases log in without it
    ErrPtnr::resetForTesting();
    m_logins.clear();
    m_loginNames.clear();
    m_selectedAfterRefusal.clear();
    m_initialTexts.clear();
    m_errorAnswer = 2;
    m_programEnds = 0;
    m_errorValues.clear();
    // Replaces the end of the program by a counter. Tests can then close the main window, check
    // that the end was asked for, and go on.
    mdiPara::overrideProgramEndForTesting([this] { ++m_programEnds; });
    GridColumnFit::forgetUserWidths(); // as at the program's start
    // Installed last, when the folder, the database and the cleared lists that answer() relies on
    // are in place.
    m_modal = std::make_unique<ModalRecorder>([this](const ModalRequest &r) { return answer(r); });
}

// Undoes init: the recorder goes first, as its callback points into this object, and the folder
// goes last, which deletes the database and any file the program wrote there.
void TestAdmin::cleanup()
{
    m_modal.reset();
    mdiPara::overrideProgramEndForTesting({});
    ProgramFolder::overrideForTesting(QString());
    ErrPtnr::resetForTesting();
    m_folder.reset();
}

// Called by the recorder for each modal request that has no lambda of its own. Requests other than
// dialogs get the default answer; error dialogs and login dialogs are operated through their real
// widgets, and any other dialog is answered with 0.
int TestAdmin::answer(const ModalRequest &request)
{
    if (request.kind != ModalRequest::Kind::Dialog || !request.dialog)
        return ModalRecorder::defaultAnswer(request);
    if (request.dialog->objectName() == QLatin1String("ErrPtnr")) {
        // Read before the button is pressed, while this error dialog is still the current one.
        if (ErrorDialog::current())
            m_errorValues << ErrorDialog::current()->errorValues();
        // findChild returns null when the dialog has no button of that number. Nothing is clicked
        // then and the dialog stays unanswered, which the test with the unreadable logo uses on
        // purpose.
        if (auto *b = request.dialog->findChild<QPushButton *>(QStringLiteral("cmdContinue")
                                                               + QString::number(m_errorAnswer)))
            b->click();
        return 0;
    }
    auto *login = qobject_cast<frmLogin *>(request.dialog);
    if (!login)
        return 0;
    m_loginNames << login->txtUserName()->text();
    m_initialTexts << login->txtPassword()->text();
    // With nothing queued the list is empty, so the loop is skipped and the dialog is cancelled
    // below.
    const QStringList passwords = m_logins.isEmpty() ? QStringList() : m_logins.takeFirst();
    for (const QString &password : passwords) {
        // An accepted password has closed the dialog, so the rest of the list is not typed.
        if (!login->isVisible())
            break;
        login->txtPassword()->selectAll();
        // Typing an empty string would send no key and leave the old text standing, so the box is
        // cleared explicitly.
        if (password.isEmpty())
            login->txtPassword()->clear();
        else
            QTest::keyClicks(login->txtPassword(), password); // replaces the selection
        QTest::keyClick(login->txtPassword(), Qt::Key_Return);
        // Still visible after Enter means the password was refused. The selection is noted now,
        // before the next round calls selectAll itself.
        if (login->isVisible())
            m_selectedAfterRefusal << login->txtPassword()->selectedText();
    }
    // A dialog whose passwords were all refused would keep the test waiting, so it is cancelled.
    if (login->isVisible())
        login->cmdCancel()->click();
    return 0;
}

// Calls the same slot the menu entry calls, found by the entry's name. Returns null for a name
// missing from the menu table or from this one, and also when no window opened.
QMdiSubWindow *TestAdmin::openFromMenu(mdiPara &window, const QString &menu)
{
    static const QHash<QString, void (mdiPara::*)()> procedures = {
        {QStringLiteral("mnuError"), &mdiPara::mnuError_Click},
        {QStringLiteral("mnuPlan"), &mdiPara::mnuPlan_Click},
        {QStringLiteral("mnuDailyPlan"), &mdiPara::mnuDailyPlan_Click},
        {QStringLiteral("mnuStaff"), &mdiPara::mnuStaff_Click},
        {QStringLiteral("mnuMess"), &mdiPara::mnuMess_Click},
        {QStringLiteral("mnuEMailParameter"), &mdiPara::mnuEMailParameter_Click},
        {QStringLiteral("mnuTel"), &mdiPara::mnuTel_Click},
        {QStringLiteral("mnuEinstellungen"), &mdiPara::mnuEinstellungen_Click},
        {QStringLiteral("mnuPass"), &mdiPara::mnuPass_Click},
    };
    const AdminMenus::Function *function = AdminMenus::find(menu);
    if (!function || !procedures.contains(menu))
        return nullptr;
    // Only an entry with a login name opens a login dialog. Queuing a password for the others
    // would leave it for a later dialog and shift the answers that follow.
    if (!function->loginName.isEmpty())
        m_logins << QStringList{QStringLiteral("alarm")};
    (window.*procedures.value(menu))();
    return window.childWindow(menu);
}

std::unique_ptr<mdiPara> TestAdmin::loggedInWindow()
{
    auto window = std::make_unique<mdiPara>();
    // The password for the start-up login has to be queued before MDIForm_Load, which opens the
    // dialog.
    m_logins << QStringList{QStringLiteral("alarm")};
    if (!window->MDIForm_Load())
        return nullptr;
    // Forgets the start-up login, so a test counts requests and login names from zero afterwards.
    // m_initialTexts and m_selectedAfterRefusal are not cleared here.
    m_modal->clear();
    m_loginNames.clear();
    return window;
}

void TestAdmin::escapeOrCloseBoxAtStartEndsWithoutLogin_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Escape") << false;
    QTest::newRow("close box") << true;
}

// The right password is typed in both rows, so the refusal can only come from the way the dialog
// was left. No message appears and nothing is painted on the background.
void TestAdmin::escapeOrCloseBoxAtStartEndsWithoutLogin()
{
    QFETCH(bool, closeBox);
    const QString before = loginWord(QStringLiteral("Administrator"));
    // Replaces answer() for the rest of this test, so m_logins plays no part here.
    m_modal->setAnswer([&](const ModalRequest &r) {
        if (auto *login = qobject_cast<frmLogin *>(r.dialog)) {
            QTest::keyClicks(login->txtPassword(), QStringLiteral("alarm"));
            if (!closeBox)
                QTest::keyClick(login->txtPassword(), Qt::Key_Escape);
            // else: left open, the seam closes it like the close box
        }
        return 0;
    });
    mdiPara window;
    QVERIFY(!window.MDIForm_Load());
    QVERIFY(!window.loggedIn());
    QVERIFY(!window.Timer1()->isActive());
    QVERIFY(!gLoginOK || closeBox); // the close box leaves the flag as it was
    // The value is the same as before: leaving the dialog neither checked nor replaced it.
    QCOMPARE(loginWord(QStringLiteral("Administrator")), before);
    QCOMPARE(m_modal->of(ModalRequest::Kind::MessageBox).size(), 0);
    QCOMPARE(window.backgroundPaints(), 0);
}

// Four tries in one dialog: wrong case, a wrong word, an empty box and the right password. The
// first three each bring a message, and the dialog stays open for the next try.
void TestAdmin::wrongPasswordsThenTheRightOne()
{
    m_logins << QStringList{QStringLiteral("Alarm"), QStringLiteral("falsch"), QString(), QStringLiteral("alarm")};
    mdiPara window;
    QVERIFY(window.MDIForm_Load());
    QVERIFY(gLoginOK);
    // A single name although four passwords were entered: the dialog was not opened again after a
    // refusal.
    QCOMPARE(m_loginNames, QStringList{QStringLiteral("Administrator")});
    const auto boxes = m_modal->of(ModalRequest::Kind::MessageBox);
    QCOMPARE(boxes.size(), 3);
    for (const ModalRequest &box : boxes) {
        QCOMPARE(box.text, QStringLiteral("Ungültiges Kennwort. Bitte versuchen Sie es noch einmal!"));
        QCOMPARE(box.title, QStringLiteral("Anmeldung"));
        QCOMPARE(box.style, 0);
    }
    // The refused text is selected whole for the next try.
    QCOMPARE(m_selectedAfterRefusal, (QStringList{QStringLiteral("Alarm"), QStringLiteral("falsch"), QString()}));
    QVERIFY(window.Timer1()->isActive());
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Alarm  Version ") + ProgramInfo::versionText());
    // No typed password anywhere on the call stack.
    QVERIFY(!callStack().contains(QStringLiteral("falsch")));
    QVERIFY(!callStack().contains(QStringLiteral("alarm")));
}

// Three separate logins of the same name: the first replaces the clear value by its hash, the
// second is checked against that hash, the third is wrong. The stored text may change at the first
// one only.
void TestAdmin::clearValueIsHashedExactlyOnce()
{
    QCOMPARE(loginWord(QStringLiteral("Administrator")), QStringLiteral("alarm"));
    // Three lists with one password each, one for each CheckLogin below. A refused one is followed
    // by answer() cancelling the dialog.
    m_logins << QStringList{QStringLiteral("alarm")} << QStringList{QStringLiteral("alarm")}
             << QStringList{QStringLiteral("alarm2")};
    QVERIFY(CheckLogin(QStringLiteral("Administrator")));
    const QString hashed = loginWord(QStringLiteral("Administrator"));
    QVERIFY2(hashed.startsWith(QLatin1String("$pbkdf2-sha256$")), qPrintable(hashed));
    QVERIFY(CheckLogin(QStringLiteral("Administrator")));
    // Equality of the whole string shows that the second login wrote no new hash; hashing again
    // with another salt would have changed it.
    QCOMPARE(loginWord(QStringLiteral("Administrator")), hashed);
    QVERIFY(!CheckLogin(QStringLiteral("Administrator")));
    QCOMPARE(loginWord(QStringLiteral("Administrator")), hashed);
    // Every login starts with an empty password box.
    QCOMPARE(m_initialTexts, QStringList(3, QString()));
    // The other names keep their values until their own login.
    QCOMPARE(loginWord(QStringLiteral("Fehlermeldungen")), QStringLiteral("alarm"));
}

void TestAdmin::hashMadeElsewhereIsAccepted()
{
    // The stored form carries its own iteration count, 1000 here, while these tests make new
    // hashes with 3. The login succeeds only if the check takes the count from the stored value.
    const QString stored = QStringLiteral("$pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$"
                                          "tuRgF1uA0qO7FMXdAfbHk2rzFHHVW5g7VgUvnyYXWp4=");
    sql(QStringLiteral("UPDATE _PassWord SET LoginWord='") + stored + QStringLiteral("' WHERE Menue='Personal'"));
    m_logins << QStringList{QStringLiteral("Alarm")} << QStringList{QStringLiteral("alarm")};
    QVERIFY(!CheckLogin(QStringLiteral("Personal")));
    QVERIFY(CheckLogin(QStringLiteral("Personal")));
    // A value that is hashed already is left as it is after a successful login.
    QCOMPARE(loginWord(QStringLiteral("Personal")), stored);
}

// An empty stored value is a password like another: "x" is refused with one message, the empty box
// is accepted, and the value is then replaced by a hash.
void TestAdmin::emptyClearValueMatchesEmptyBox()
{
    sql(QStringLiteral("UPDATE _PassWord SET LoginWord='' WHERE Menue='Telefon'"));
    m_logins << QStringList{QStringLiteral("x"), QString()};
    QVERIFY(CheckLogin(QStringLiteral("Telefon")));
    QCOMPARE(m_modal->of(ModalRequest::Kind::MessageBox).size(), 1);
    QVERIFY(PasswordHash::isHashed(loginWord(QStringLiteral("Telefon"))));
}

void TestAdmin::failedReplacementKeepsTheLoginAndTheSecret()
{
    sql(QStringLiteral("UPDATE _PassWord SET LoginWord='Geheim-4711' WHERE Menue='Einsatzplan'"));
    // The trigger lets reading work but aborts each update of the table, so the check succeeds and
    // only storing the hash fails.
    sql(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON _PassWord BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    m_logins << QStringList{QStringLiteral("Geheim-4711")};
    QVERIFY(CheckLogin(QStringLiteral("Einsatzplan")));
    // Failing to store the hash is reported but does not undo the login: CheckLogin has returned
    // true although an error dialog came up.
    QCOMPARE(m_modal->of(ModalRequest::Kind::Dialog).size(), 2); // the login, the error dialog
    QCOMPARE(loginWord(QStringLiteral("Einsatzplan")), QStringLiteral("Geheim-4711"));
    // The failing step had the password at hand, so the call stack shows a placeholder instead,
    // and neither the stack nor the protocol file may contain the word itself.
    QVERIFY(callStack().contains(QStringLiteral("[SECRET]")));
    QVERIFY(!callStack().contains(QStringLiteral("Geheim")));
    const QString protocol = QString::fromUtf8(readFile(m_folder->path() + u'/' + ProgramInfo::fileBaseName()
                                                        + QStringLiteral(".EPT")));
    // Makes the next line meaningful: an empty or unreadable protocol would not contain the word
    // either.
    QVERIFY(!protocol.isEmpty());
    QVERIFY(!protocol.contains(QStringLiteral("Geheim")));
}

// Two tool buttons clicked quickly: the second login opens while the first one waits. Each
// dialog checks and replaces the value of its own name.
void TestAdmin::loginOpenedDuringAnotherHashesItsOwnRow()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    sql(QStringLiteral("UPDATE _PassWord SET LoginWord='Geheim-P' WHERE Menue='Personal'"));
    sql(QStringLiteral("UPDATE _PassWord SET LoginWord='Geheim-T' WHERE Menue='Telefon'"));
    QStringList names;
    // The lambda runs again inside itself. In the first dialog it presses a second tool button,
    // whose dialog opens, is answered and closes before the first one gets its password.
    m_modal->setAnswer([&](const ModalRequest &r) {
        auto *login = qobject_cast<frmLogin *>(r.dialog);
        if (!login)
            return answer(r);
        names << login->txtUserName()->text();
        // The name was appended just above, so a size of 1 means this is the first dialog. The
        // value is kept in a local because the nested call makes the list longer.
        const bool outer = names.size() == 1;
        if (outer)
            window->Toolbar1_ButtonClick(QStringLiteral("Telefoneinstellungen"));
        QTest::keyClicks(login->txtPassword(), outer ? QStringLiteral("Geheim-P") : QStringLiteral("Geheim-T"));
        QTest::keyClick(login->txtPassword(), Qt::Key_Return);
        if (login->isVisible())
            login->cmdCancel()->click();
        return 0;
    });
    window->Toolbar1_ButtonClick(QStringLiteral("Benutzer"));
    QCOMPARE(names, (QStringList{QStringLiteral("Personal"), QStringLiteral("Telefon")}));
    QCOMPARE(m_modal->of(ModalRequest::Kind::MessageBox).size(), 0);
    QVERIFY(window->childWindow(QStringLiteral("mnuStaff")));
    const QString personal = loginWord(QStringLiteral("Personal"));
    const QString telefon = loginWord(QStringLiteral("Telefon"));
    QVERIFY2(PasswordHash::isHashed(personal), "the outer login's password stayed in clear");
    QVERIFY(PasswordHash::isHashed(telefon));
    QVERIFY(PasswordHash::check(QStringLiteral("Geheim-P"), personal) == PasswordHash::Match::Yes);
    QVERIFY(PasswordHash::check(QStringLiteral("Geheim-T"), telefon) == PasswordHash::Match::Yes);
    // The cross check: the inner row must not have received the outer dialog's password. Together
    // with the two lines above it shows that each hash belongs to its own name.
    QVERIFY(PasswordHash::check(QStringLiteral("Geheim-P"), telefon) == PasswordHash::Match::No);
}

// One row ends in a refusal, the other in a login that also makes a new hash, so the input is
// tried against both long calculations.
void TestAdmin::inputDuringTheCheckStartsNoSecond_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("loggedIn");
    // A count that takes a noticeable moment, as the real one does; no password matches the digest.
    QTest::newRow("refused") << QStringLiteral("$pbkdf2-sha256$400000$MDEyMzQ1Njc4OWFiY2RlZg==$"
                                               "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")
                             << QStringLiteral("falsch") << false;
    // Accepted in clear: the hashed form is made before the dialog closes.
    QTest::newRow("in clear") << QStringLiteral("Geheim-4711") << QStringLiteral("Geheim-4711") << true;
}

// Return, clicks on OK, Escape and the close box while the password is checked: one check, the
// busy pointer all the while, and the dialog neither closed nor checking again afterwards.
void TestAdmin::inputDuringTheCheckStartsNoSecond()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, loggedIn);
    sql(QStringLiteral("UPDATE _PassWord SET LoginWord='") + stored + QStringLiteral("' WHERE Menue='Personal'"));
    // Raised so that the hashing of the clear value lasts long enough for several timer ticks. The
    // row with a stored hash brings its own count along.
    PasswordHash::overrideIterationsForTesting(400000);
    // Puts the quick value back at each exit of the function, also when a QCOMPARE fails and
    // returns early; otherwise the later tests would run slowly.
    const auto quickAgain = qScopeGuard([] { PasswordHash::overrideIterationsForTesting(3); });
    int ticksDuringCheck = 0;
    QList<int> cursors; // the override cursor's shape at each tick, -1 for none
    bool openAfterCheck = false;
    bool usableAfterCheck = false;
    m_modal->setAnswer([&](const ModalRequest &r) {
        auto *login = qobject_cast<frmLogin *>(r.dialog);
        if (!login)
            return answer(r);
        QTest::keyClicks(login->txtPassword(), typed);
        // The timer can fire only if events are processed while the password is checked. Every 5
        // milliseconds it sends the whole set of inputs a hasty user might give.
        QTimer input;
        input.setInterval(5);
        connect(&input, &QTimer::timeout, login, [&] {
            if (!m_modal->of(ModalRequest::Kind::MessageBox).isEmpty() || !login->isVisible())
                return; // the check is over
            ++ticksDuringCheck;
            const QCursor *cursor = QGuiApplication::overrideCursor();
            cursors << (cursor ? int(cursor->shape()) : -1);
            // Return is sent twice by different routes, to the native window and straight to the
            // password box, so that blocking just one of them would not pass.
            QTest::keyClick(login->windowHandle(), Qt::Key_Return);
            QTest::keyClick(login->txtPassword(), Qt::Key_Return);
            QTest::mouseClick(login->cmdOK(), Qt::LeftButton);
            QTest::keyClick(login, Qt::Key_Escape);
            login->close();
        });
        input.start();
        // Starts the check and comes back when it is over. The ticks counted until then happened
        // inside this call.
        QTest::mouseClick(login->cmdOK(), Qt::LeftButton);
        input.stop();
        openAfterCheck = login->isVisible();
        // The dialog must be usable again after the check, whatever it did to its controls in the
        // meantime.
        usableAfterCheck = login->txtPassword()->isEnabled() && login->cmdOK()->isEnabled()
            && login->cmdCancel()->isEnabled();
        if (login->isVisible())
            login->cmdCancel()->click();
        return 0;
    });
    QCOMPARE(CheckLogin(QStringLiteral("Personal")), loggedIn);
    // Without a tick the comparisons after this would hold trivially, so the test insists on at
    // least one.
    QVERIFY2(ticksDuringCheck > 0, "nothing ran while the password was checked");
    // Compares with a list holding the wait cursor once per tick; a single tick without the busy
    // pointer, noted as -1, makes it fail.
    QCOMPARE(cursors, QList<int>(ticksDuringCheck, int(Qt::WaitCursor)));
    QVERIFY(!QGuiApplication::overrideCursor());
    // One message for the refused password, although Return and clicks came in again and again:
    // the extra input started no further check.
    QCOMPARE(m_modal->of(ModalRequest::Kind::MessageBox).size(), loggedIn ? 0 : 1);
    QCOMPARE(openAfterCheck, !loggedIn);
    QVERIFY(usableAfterCheck);
    QCOMPARE(gLoginOK, loggedIn);
    // An accepted clear value has become a hash that matches what was typed; a refused one leaves
    // the stored text untouched.
    if (loggedIn)
        QCOMPARE(PasswordHash::check(typed, loginWord(QStringLiteral("Personal"))), PasswordHash::Match::Yes);
    else
        QCOMPARE(loginWord(QStringLiteral("Personal")), stored);
}

void TestAdmin::missingRowOrNullValueNeverLogsIn_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("no row") << QStringLiteral("DELETE FROM _PassWord WHERE Menue='Meldungen'");
    QTest::newRow("Null") << QStringLiteral("UPDATE _PassWord SET LoginWord=NULL WHERE Menue='Meldungen'");
}

void TestAdmin::missingRowOrNullValueNeverLogsIn()
{
    QFETCH(QString, statement);
    sql(statement);
    // Both an empty box and the usual password are tried, so neither a missing row nor Null may
    // count as an empty password.
    m_logins << QStringList{QString(), QStringLiteral("alarm")};
    QVERIFY(!CheckLogin(QStringLiteral("Meldungen")));
    // Each OK is an error reported by the error dialog; the dialog stays until cancelled.
    int errorDialogs = 0;
    // Adds up a comparison, which counts as 1 when true. The login dialog is among the recorded
    // dialogs too, so the title tells them apart.
    for (const ModalRequest &r : m_modal->of(ModalRequest::Kind::Dialog))
        errorDialogs += r.title == QLatin1String("ErrPtnr");
    // Two passwords were entered, and each entry ended in an error dialog rather than in a message
    // about a wrong password.
    QCOMPARE(errorDialogs, 2);
    QVERIFY(!gLoginOK);
}

// The start fails with an error and not with a login. Opening must not create the file either, as
// SQLite can do for a path that does not exist.
void TestAdmin::missingDatabaseCanOnlyBeCancelled()
{
    QVERIFY(QFile::remove(databasePath()));
    m_logins << QStringList{QStringLiteral("alarm")};
    mdiPara window;
    QVERIFY(!window.MDIForm_Load());
    QVERIFY(!QFile::exists(databasePath()));
    QVERIFY(!m_errorValues.isEmpty());
    QCOMPARE(m_errorValues.first().value(0),
             QStringLiteral("14 (unable to open database file (%1) Error opening database)").arg(databasePath()));
}

void TestAdmin::unusableDatabaseIsRefusedLikeAMissingOne_data()
{
    // The kinds of unusable file are listed by the helper, which also makes them; the row's name
    // is passed to it as `file`.
    UnusableDatabase::addRows();
}

// The program edits the database: a file it cannot use ends its start as a missing one does,
// before anything is written to it.
void TestAdmin::unusableDatabaseIsRefusedLikeAMissingOne()
{
    QFETCH(QString, file);
    const QString folder = QFileInfo(databasePath()).absolutePath();
    UnusableDatabase::File unusable(databasePath());
    // The helper could not make this kind of file here, so there is nothing to check and the row
    // ends.
    if (!unusable.make(file))
        return;
    // Hidden and system files are listed too, so that a journal or other side file written next to
    // the database would show up in the comparison at the end.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QCOMPARE(entries, QStringList{QStringLiteral("alarm.db")});
    // The contents before the start, for the byte-by-byte comparison at the end.
    const QByteArray bytes = readFile(databasePath());

    m_logins << QStringList{QStringLiteral("alarm")};
    mdiPara window;
    QVERIFY(!window.MDIForm_Load());
    QVERIFY(!m_errorValues.isEmpty());
    // The first three values of the error dialog are the message and the place it came from: the
    // module and the procedure.
    QCOMPARE(m_errorValues.first().mid(0, 3),
             (QStringList{QStringLiteral("14 (unable to open database file (%1) Error opening database)").arg(databasePath()),
                          QStringLiteral("frmLogin"), QStringLiteral("Form_Load")}));
    const QString protocol = QString::fromUtf8(
        readFile(m_folder->path() + u'/' + ProgramInfo::fileBaseName() + QStringLiteral(".EPT")));
    QVERIFY(protocol.contains(QStringLiteral("unable to open database file (%1)").arg(databasePath())));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), entries);
    QVERIFY(readFile(databasePath()) == bytes);
}

void TestAdmin::logoFileThatIsNoPictureEndsWithoutLogin()
{
    // A logo.jpg in the program folder is used instead of the built-in picture, so contents that
    // are no picture stop the start before the login.
    writeFile(m_folder->path() + QStringLiteral("/logo.jpg"), QByteArrayLiteral("no picture at all"));
    m_logins << QStringList{QStringLiteral("alarm")};
    // Covers the three ways the error dialog can end. For 1 and 0 answer() finds no button to
    // press, so the dialog is left without a choice; the start must end in each case.
    for (int answer : {2, 1, 0}) {
        m_errorAnswer = answer; // the dialog offers 2 and 3; closing it unanswered gives 0
        m_modal->clear();
        m_loginNames.clear();
        mdiPara window;
        QVERIFY(!window.MDIForm_Load());
        // Exactly one dialog, and it is the error dialog, so the login was not reached.
        QCOMPARE(m_modal->of(ModalRequest::Kind::Dialog).size(), 1);
        QCOMPARE(m_modal->of(ModalRequest::Kind::Dialog).first().title, QStringLiteral("ErrPtnr"));
        QVERIFY(m_loginNames.isEmpty());
    }
}

void TestAdmin::loginDialogIsAccessible()
{
    // The first half looks at a dialog that is not shown: captions, buddies, default button. The
    // second half runs Login on the same object and looks at it from inside the modal request.
    frmLogin login;
    QCOMPARE(login.windowTitle(), QStringLiteral("Anmeldung"));
    QCOMPARE(login.lblLabels(0)->text(), QStringLiteral("User:"));
    QCOMPARE(login.lblLabels(1)->text(), QStringLiteral("&Kennwort:"));
    QCOMPARE(login.lblLabels(0)->buddy(), login.txtUserName());
    QCOMPARE(login.lblLabels(1)->buddy(), login.txtPassword());
    QCOMPARE(login.lblLabels(1)->objectName(), QStringLiteral("lblLabels1"));
    QVERIFY(!login.txtUserName()->isEnabled());
    QCOMPARE(login.txtPassword()->echoMode(), QLineEdit::Password);
    QVERIFY(login.cmdOK()->isDefault());
    QCOMPARE(login.cmdCancel()->text(), QStringLiteral("Abbrechen"));
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(login.txtPassword());
    QVERIFY(field);
    // The accessible name comes from the label without the mark of its access key: "&Kennwort:" is
    // read as "Kennwort:".
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Kennwort:"));

    QString shown;
    bool focused = false;
    m_modal->setAnswer([&](const ModalRequest &r) {
        if (auto *dialog = qobject_cast<frmLogin *>(r.dialog)) {
            QTest::keyClicks(dialog->txtPassword(), QStringLiteral("abc"));
            shown = dialog->txtPassword()->displayText();
            focused = dialog->focusWidget() == dialog->txtPassword();
            // A click on the picture opens the help page through the shell, which the recorder
            // catches as a request of its own kind.
            QTest::mouseClick(dialog->Image1(), Qt::LeftButton);
        }
        return ModalRecorder::defaultAnswer(r);
    });
    // Nothing presses OK, so the login ends as refused.
    QVERIFY(!login.Login(QStringLiteral("Administrator")));
    QCOMPARE(shown, QStringLiteral("***")); // one "*" per character
    QVERIFY(focused);
    const auto shell = m_modal->of(ModalRequest::Kind::ShellOpen);
    QCOMPARE(shell.size(), 1);
    QCOMPARE(shell.first().text, m_folder->path() + QStringLiteral("/help/index.htm"));
    // The typed characters must not remain in the box once the dialog is over.
    QVERIFY(login.txtPassword()->text().isEmpty());
}

void TestAdmin::mainWindowCaptionMenusAndToolbar()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    // Object name and caption of each entry. The names matter as much as the texts: tests and the
    // window registry find the entries by them.
    const QList<QPair<QString, QString>> menus = {
        {QStringLiteral("mnuFile"), QStringLiteral("&Datei")},
        {QStringLiteral("mnuExit"), QStringLiteral("&Beenden")},
        {QStringLiteral("mnuModule"), QStringLiteral("&Module")},
        {QStringLiteral("mnuError"), QStringLiteral("&Fehlermeldungen anzeigen")},
        {QStringLiteral("mnuPlan"), QStringLiteral("&Einsatzplan")},
        {QStringLiteral("mnuDailyPlan"), QStringLiteral("Täglicher Einsatzplan")},
        {QStringLiteral("mnuStaff"), QStringLiteral("&Personal")},
        {QStringLiteral("mnuMess"), QStringLiteral("&Meldungen parametrieren")},
        {QStringLiteral("mnuEMailParameter"), QStringLiteral("E-&Mail Parameter")},
        {QStringLiteral("mnuTel"), QStringLiteral("&Telefon parametrieren")},
        {QStringLiteral("mnuEinstellungen"), QStringLiteral("Ein&stellungen")},
        {QStringLiteral("mnuPass"), QStringLiteral("P&aßwort ändern")},
        {QStringLiteral("mnuWin"), QStringLiteral("&Fenster")},
        {QStringLiteral("mnuHelp"), QStringLiteral("&Help")},
        {QStringLiteral("mnuInfo"), QStringLiteral("&Info")},
    };
    for (const auto &menu : menus) {
        auto *action = window->findChild<QAction *>(menu.first);
        QVERIFY2(action, qPrintable(menu.first));
        QCOMPARE(action->text(), menu.second);
        // The entries have access keys only; a shortcut on one of them would work without the menu
        // being open.
        QVERIFY(action->shortcut().isEmpty());
    }
    auto *daily = window->findChild<QAction *>(QStringLiteral("mnuDailyPlan"));
    // The daily plan's entry exists but cannot be seen or chosen, though its slot can still be
    // called, as rosterWindowsOpenFromTheMenu does.
    QVERIFY(!daily->isVisible() && !daily->isEnabled());

    // The toolbar from left to right, with an empty string for each separator. The keys are what
    // Toolbar1_ButtonClick is called with.
    const QStringList keys = {QStringLiteral("Exit"), QString(), QStringLiteral("Passworte"),
                              QStringLiteral("Einstellungen"), QStringLiteral("Telefoneinstellungen"),
                              QStringLiteral("EMailEinstellungen"), QStringLiteral("Meldungen"),
                              QStringLiteral("Benutzer"), QStringLiteral("Einsatzplan"), QString(),
                              QStringLiteral("MeldungenAnzeigen"), QString(), QStringLiteral("Help"),
                              QStringLiteral("Info")};
    const QList<QAction *> buttons = window->Toolbar1()->actions();
    QCOMPARE(buttons.size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(buttons.at(i)->isSeparator(), keys.at(i).isEmpty());
        if (keys.at(i).isEmpty())
            continue;
        QCOMPARE(buttons.at(i)->property("Key").toString(), keys.at(i));
        QVERIFY(!buttons.at(i)->icon().isNull());
        // The buttons show only pictures, so each must have an accessible name to be told apart
        // without them.
        QVERIFY(buttons.at(i)->text().isEmpty());
        QVERIFY(!window->Toolbar1()->widgetForAction(buttons.at(i))->accessibleName().isEmpty());
    }
    QCOMPARE(window->findChild<QAction *>(QStringLiteral("Passworte"))->toolTip(), QStringLiteral("Passwort ändern"));
    QCOMPARE(window->findChild<QAction *>(QStringLiteral("EMailEinstellungen"))->toolTip(),
             QStringLiteral("E-Mail Parameter"));
    for (const QString &key : AdminArt::toolbarImageKeys())
        QCOMPARE(AdminArt::toolbarImage(key).size(), QSize(32, 32));
}

// Follows the event-log window through its life: refused, opened, asked for a second time, listed
// in the window menu and closed.
void TestAdmin::guardedMenuOpensOnlyOnMatchAndOnce()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    sql(QStringLiteral("INSERT INTO Meldungsevent (Zeitstempel, Meldungstext, Status, StatusSMS, StatusEMail, GesendetAn) "
                       "VALUES ('2026-12-17 08:00:00', 'Datei fehlt', 100, 100, 998, 'Muster')"));
    // Refused, then cancelled: nothing opens.
    m_logins << QStringList{QStringLiteral("Alarm")};
    window->mnuError_Click();
    QCOMPARE(m_loginNames, QStringList{QStringLiteral("Fehlermeldungen")});
    QVERIFY(!window->childWindow(QStringLiteral("mnuError")));
    // The right password opens the event-log window.
    m_logins << QStringList{QStringLiteral("alarm")};
    window->Toolbar1_ButtonClick(QStringLiteral("MeldungenAnzeigen"));
    QMdiSubWindow *frame = window->childWindow(QStringLiteral("mnuError"));
    QVERIFY(frame);
    auto *events = qobject_cast<frmError *>(frame->widget());
    QVERIFY(events);
    // The password is right this time and the toolbar key leads to the same window as the menu
    // entry; the frame carries the title.
    QCOMPARE(frame->windowTitle(), QStringLiteral("Fehlermeldungen anzeigen"));
    QCOMPARE(events->grdMess()->rows(), 1);
    QCOMPARE(events->grdMess()->cellText(0, 1), QStringLiteral("Datei fehlt"));
    // A second opening asks again but shows the same window.
    m_logins << QStringList{QStringLiteral("alarm")};
    window->mnuError_Click();
    // The same pointer as before: the login is asked for again, but the open window is shown
    // instead of a second one.
    QCOMPARE(window->childWindow(QStringLiteral("mnuError")), frame);
    QCOMPARE(window->mdiArea()->subWindowList().size(), 1);
    // The window list names it.
    auto *windowList = window->findChild<QMenu *>(QStringLiteral("mnuWin"));
    // The list is filled when the menu is about to show, so sending the signal builds it without
    // opening the menu.
    emit windowList->aboutToShow();
    QCOMPARE(windowList->actions().size(), 1);
    QCOMPARE(windowList->actions().first()->text(), QStringLiteral("&1 Fehlermeldungen anzeigen"));
    QVERIFY(windowList->actions().first()->isChecked());
    // "Schließen" closes it and its connection.
    events->cmdClose()->click();
    // The child window is deleted later by the event loop, so the test waits for it to go instead
    // of checking at once.
    QTRY_VERIFY(!window->childWindow(QStringLiteral("mnuError")));
    QVERIFY(!gcnError().isOpen());
}

// Opened with the mouse on the menu bar, as a user does; first with no child window open.
void TestAdmin::windowListShowsEveryTimeFromTheMenuBar()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    // Mouse clicks reach the menu bar reliably only when the window is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QMenuBar *bar = window->menuBar();
    auto *windowList = window->findChild<QMenu *>(QStringLiteral("mnuWin"));
    QVERIFY(windowList);
    // Clicks the middle of the menu's title and returns whether the list came up, so the caller
    // can attach its own message to a failure.
    const auto open = [&] {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(windowList->menuAction()).center());
        // On the screen, not only visible to Qt.
        return windowList->isVisible() && windowList->windowHandle() && windowList->windowHandle()->isVisible()
            && !windowList->geometry().isEmpty();
    };
    // One Escape closes the list, the next takes the focus off the menu bar, so the following
    // click opens the menu afresh instead of toggling it.
    const auto close = [&] {
        QTest::keyClick(windowList, Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_VERIFY(!windowList->isVisible());
    };
    // Marks disabled entries in the text, so one comparison covers captions, order and state.
    const auto entries = [&] {
        QStringList texts;
        for (const QAction *entry : windowList->actions())
            texts << entry->text() + (entry->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        return texts;
    };

    QVERIFY(open());
    // With no child window open the list is not empty but shows one disabled line.
    QCOMPARE(entries(), QStringList{mdiPara::noWindowText() + QStringLiteral(" (disabled)")});
    close();
    QVERIFY(openFromMenu(*window, QStringLiteral("mnuEinstellungen")));
    QVERIFY2(open(), "the list stays off the screen after an opening with no window");
    QCOMPARE(entries(), QStringList{QStringLiteral("&1 allgemeine Einstellungen")});
    close();

    QMdiSubWindow *events = openFromMenu(*window, QStringLiteral("mnuError"));
    QVERIFY(events);
    // The window opened last is the active one. That makes the click on the first entry below a
    // real change.
    QCOMPARE(window->mdiArea()->activeSubWindow(), events);
    QVERIFY(open());
    QCOMPARE(entries(), (QStringList{QStringLiteral("&1 allgemeine Einstellungen"),
                                     QStringLiteral("&2 Fehlermeldungen anzeigen")}));
    // Each opening builds the list anew and leaves nothing of the last one behind.
    QCOMPARE(windowList->findChildren<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // A click on an entry brings its window to the front.
    QTest::mouseClick(windowList, Qt::LeftButton, {}, windowList->actionGeometry(windowList->actions().first()).center());
    QTRY_VERIFY(!windowList->isVisible());
    QCOMPARE(window->mdiArea()->activeSubWindow(), window->childWindow(QStringLiteral("mnuEinstellungen")));
}

// Only the month plan asks for a password. Both roster windows are then open side by side, and
// each is closed with its own button.
void TestAdmin::rosterWindowsOpenFromTheMenu()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    m_logins << QStringList{QStringLiteral("alarm")};
    window->mnuPlan_Click();
    QCOMPARE(m_loginNames, QStringList{QStringLiteral("Einsatzplan")});
    QMdiSubWindow *frame = window->childWindow(QStringLiteral("mnuPlan"));
    QVERIFY(frame);
    QCOMPARE(frame->windowTitle(), QStringLiteral("Einsatzplan"));
    QVERIFY(qobject_cast<frmPlan *>(frame->widget()));
    // The daily view opens without a password, beside it.
    window->mnuDailyPlan_Click();
    // Still one login name: the daily plan opened without a dialog.
    QCOMPARE(m_loginNames.size(), 1);
    QMdiSubWindow *daily = window->childWindow(QStringLiteral("mnuDailyPlan"));
    QVERIFY(daily);
    QVERIFY(qobject_cast<frmDailyPlan *>(daily->widget()));
    // "Schließen" closes the child window.
    frame->widget()->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    QTRY_VERIFY(!window->childWindow(QStringLiteral("mnuPlan")));
    daily->widget()->findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
    QTRY_VERIFY(!window->childWindow(QStringLiteral("mnuDailyPlan")));
}

void TestAdmin::nothingOpensBeforeTheStartUpLogin()
{
    // The window exists but MDIForm_Load was not called, so neither the menu entry nor the toolbar
    // may even ask for a password.
    mdiPara window; // not loaded: no administrator yet
    m_logins << QStringList{QStringLiteral("alarm")};
    window.mnuError_Click();
    window.Toolbar1_ButtonClick(QStringLiteral("MeldungenAnzeigen"));
    QVERIFY(m_loginNames.isEmpty());
    QVERIFY(window.mdiArea()->subWindowList().isEmpty());
}

void TestAdmin::unregisteredEntryAsksAndOpensNothing()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    // The registry is shared by the whole process, so these entries stay removed after this test.
    // Cases that need them call registerAdminWindows again.
    for (const char *menu : {"mnuStaff", "mnuEinstellungen", "mnuEMailParameter"})
        ChildWindowRegistry::unregisterWindow(QString::fromLatin1(menu));
    m_logins << QStringList{QStringLiteral("alarm")};
    window->mnuStaff_Click();
    QCOMPARE(m_loginNames, QStringList{QStringLiteral("Personal")});
    // The login ran in full, down to replacing the clear value, although no window is registered
    // to open afterwards.
    QVERIFY(PasswordHash::isHashed(loginWord(QStringLiteral("Personal"))));
    QVERIFY(window->mdiArea()->subWindowList().isEmpty());
    // Entries without a password open their window directly, none asks.
    window->mnuEinstellungen_Click();
    window->mnuEMailParameter_Click();
    QCOMPARE(m_loginNames.size(), 1);
    QVERIFY(window->mdiArea()->subWindowList().isEmpty());
}

// The registry accepts a window only under a known menu name, with exactly the login name that
// entry has, and with a factory that can be called.
void TestAdmin::registryRefusesWrongNames()
{
    const auto factory = [] { return new QWidget; };
    ChildWindowRegistry::unregisterWindow(QStringLiteral("mnuStaff"));
    ChildWindowRegistry::unregisterWindow(QStringLiteral("mnuEinstellungen"));
    // Four refusals: a wrong login name, none where one is needed, an unknown menu entry, and an
    // empty factory.
    QVERIFY(!ChildWindowRegistry::registerWindow(QStringLiteral("mnuStaff"), QStringLiteral("Personalx"), factory));
    QVERIFY(!ChildWindowRegistry::registerWindow(QStringLiteral("mnuStaff"), QString(), factory));
    QVERIFY(!ChildWindowRegistry::registerWindow(QStringLiteral("mnuUnknown"), QString(), factory));
    QVERIFY(!ChildWindowRegistry::registerWindow(QStringLiteral("mnuEinstellungen"), QString(), {}));
    QVERIFY(!ChildWindowRegistry::isRegistered(QStringLiteral("mnuStaff")));
    // This entry has no password, so an empty login name is the right one here and the
    // registration succeeds.
    QVERIFY(ChildWindowRegistry::registerWindow(QStringLiteral("mnuEinstellungen"), QString(), factory));
    QVERIFY(ChildWindowRegistry::isRegistered(QStringLiteral("mnuEinstellungen")));
    QVERIFY(ChildWindowRegistry::registeredMenus().contains(QStringLiteral("mnuError")));
    ChildWindowRegistry::unregisterWindow(QStringLiteral("mnuEinstellungen"));
    QVERIFY(!ChildWindowRegistry::isRegistered(QStringLiteral("mnuEinstellungen")));
}

void TestAdmin::toolbarKeysAreExact()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    // Keys are compared exactly: other case, a blank at the end and an unknown word each do
    // nothing, open no dialog and raise no error.
    window->Toolbar1_ButtonClick(QStringLiteral("exit"));
    window->Toolbar1_ButtonClick(QStringLiteral("Info "));
    window->Toolbar1_ButtonClick(QStringLiteral("Zeitplan"));
    QCOMPARE(m_programEnds, 0);
    QVERIFY(window->isVisible());
    QVERIFY(!window->splash());
    QVERIFY(m_modal->requests().isEmpty());
    // The same word without the blank works, which shows that the silence above came from the keys
    // and not from the toolbar.
    window->Toolbar1_ButtonClick(QStringLiteral("Info"));
    QVERIFY(window->splash());
    QVERIFY(m_modal->requests().isEmpty());
    window->Toolbar1_ButtonClick(QStringLiteral("Exit"));
    QCOMPARE(m_programEnds, 1);
}

void TestAdmin::helpOpensTheProgramFoldersPage()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    // Answers each request with 0, so the recorder reports a failed opening. The program must not
    // follow it with a message.
    m_modal->setAnswer([](const ModalRequest &) { return 0; }); // the shell fails: no message
    window->findChild<QAction *>(QStringLiteral("mnuHelp"))->trigger();
    QTRY_COMPARE(m_modal->of(ModalRequest::Kind::ShellOpen).size(), 1);
    QCOMPARE(m_modal->requests().size(), 1);
    QCOMPARE(m_modal->requests().first().text, m_folder->path() + QStringLiteral("/help/index.htm"));
}

void TestAdmin::closingWithARefusingChildKeepsRunning()
{
    // Declared before the window, so it is still there when the child windows that refer to it are
    // destroyed.
    bool refuse = true;
    QVERIFY(ChildWindowRegistry::registerWindow(QStringLiteral("mnuStaff"), QStringLiteral("Personal"),
                                                [&refuse] { return new RefusingWindow(refuse); }));
    auto window = loggedInWindow();
    QVERIFY(window);
    // Two passwords, as both entries used below ask for one.
    m_logins << QStringList{QStringLiteral("alarm")} << QStringList{QStringLiteral("alarm")};
    window->mnuStaff_Click();
    window->mnuError_Click();
    QCOMPARE(window->mdiArea()->subWindowList().size(), 2);
    // The refusing window is made the active one, so leaving the program meets it while the other
    // window is still open.
    window->mdiArea()->setActiveSubWindow(window->childWindow(QStringLiteral("mnuStaff")));

    // One child that refuses is enough: the program does not end, the main window stays, and so
    // does the child.
    window->mnuExit_Click();
    QCOMPARE(m_programEnds, 0);
    QVERIFY(window->isVisible());
    QVERIFY(window->childWindow(QStringLiteral("mnuStaff")));

    refuse = false;
    // Once the child agrees, closing the main window itself ends the program exactly once.
    window->close();
    QCOMPARE(m_programEnds, 1);
    QTRY_VERIFY(window->mdiArea()->subWindowList().isEmpty());
    // The lambda captured a local variable, so the registration must not outlive this function.
    ChildWindowRegistry::unregisterWindow(QStringLiteral("mnuStaff"));
}

// One row for each entry of the menu table, so a window added there is measured without a change
// here.
void TestAdmin::childWindowsOpenAtTheirContentSize_data()
{
    QTest::addColumn<QString>("menu");
    for (const AdminMenus::Function &function : AdminMenus::functions())
        QTest::newRow(qPrintable(function.windowName)) << function.menuObjectName;
}

void TestAdmin::childWindowsOpenAtTheirContentSize()
{
    QFETCH(QString, menu);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // On a smaller screen a window may not get the size of its content, so the measurements would
    // say nothing.
    if (screen->availableGeometry().width() < 1280)
        QSKIP("measured on a screen of 1280 x 1024, as ctest sets it up");
    // Gives the grid long contents, so the columns are measured against something wider than their
    // captions.
    sql(QStringLiteral("INSERT INTO Meldungsevent (Zeitstempel, Meldungstext, Status, StatusSMS, StatusEMail, GesendetAn) "
                       "VALUES ('2026-12-17 08:00:00', 'Datei C:/Daten/Protokoll/heute.txt fehlt', 100, 100, 998, "
                       "'Erika Musterfrau')"));
    // Settings as long as a site's: each is shown whole, from its beginning.
    sql(QStringLiteral("UPDATE SMTPParameter SET Server = 'smtp.mail.stadtwerke-example.de', Port = '587', "
                       "Kontoname = 'leitstelle.alarmierung@stadtwerke-example.de', "
                       "Mailadresse = 'bereitschaft.leitstelle@stadtwerke-example.de', "
                       "Name = 'Leitstelle Alarmierung Stadtwerke Musterstadt'"));
    sql(QStringLiteral("UPDATE Telefon SET Vorwahl = '0049,30#1234567*89', "
                       "Dienst_Stimmdatei = 'Bereitschaftsdienst_Ansage_Leitstelle_Nacht.wav'"));
    registerAdminWindows(); // as the program has them, whatever cases before replaced
    auto window = loggedInWindow();
    QVERIFY(window);
    // The start size is the screen's available area, frame included.
    QVERIFY(screen->availableGeometry().contains(window->frameGeometry()));
    QCOMPARE(window->frameGeometry().width(), screen->availableGeometry().width());
    const QSize start = window->size();

    QMdiSubWindow *frame = openFromMenu(*window, menu);
    QVERIFY(frame);
    // Opening the child must not have changed the main window, which already has the whole
    // available area.
    QCOMPARE(window->size(), start);
    const QRect area = window->mdiArea()->viewport()->rect();
    QVERIFY2(area.contains(frame->geometry()), qPrintable(QStringLiteral("%1 at %2,%3 %4 x %5")
                                                               .arg(menu)
                                                               .arg(frame->x())
                                                               .arg(frame->y())
                                                               .arg(frame->width())
                                                               .arg(frame->height())));
    QWidget *content = frame->widget();
    int grids = 0;
    for (QTableView *grid : content->findChildren<QTableView *>()) {
        if (!grid->isVisible())
            continue;
        ++grids;
        const QHeaderView *header = grid->horizontalHeader();
        // The style's space on each side of a caption, counted twice in the check further down.
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        if (menu == QLatin1String("mnuPlan")) {
            // Every day of the month is seen; the 49 columns may scroll sideways only when the
            // window takes the whole width of the client area.
            const QHeaderView *side = grid->verticalHeader();
            // The month window is judged by its last day: its lower edge must lie inside the
            // viewport without scrolling.
            const int last = side->count() - 1;
            QVERIFY(side->sectionViewportPosition(last) + side->sectionSize(last) <= grid->viewport()->height());
            if (header->length() > grid->viewport()->width()) {
                QCOMPARE(frame->width(), area.width());
                // The columns are wider than the viewport and the frame already fills the client
                // area, so the check of each column is skipped for this grid.
                continue;
            }
        }
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
            // A position in the viewport, so a column scrolled out to the left would be negative
            // and fail.
            const int left = header->sectionViewportPosition(c);
            const int right = left + header->sectionSize(c);
            QVERIFY2(left >= 0 && right <= grid->viewport()->width(),
                     qPrintable(QStringLiteral("%1: column \"%2\" at %3..%4 of %5")
                                    .arg(menu, caption)
                                    .arg(left)
                                    .arg(right)
                                    .arg(grid->viewport()->width())));
            // A caption may have several lines, so the widest line counts and not the whole text.
            int captionWidth = 0;
            for (const QString &line : caption.split(u'\n'))
                captionWidth = qMax(captionWidth, header->fontMetrics().horizontalAdvance(line));
            QVERIFY2(captionWidth + 2 * margin <= header->sectionSize(c), qPrintable(menu + u' ' + caption));
        }
        // Rows are seen too, not only the headers.
        QVERIFY(grid->viewport()->height() >= 5 * grid->verticalHeader()->defaultSectionSize());
    }
    // Windows without a visible grid are checked by their layout's own wish and by their text
    // boxes instead.
    if (grids == 0) {
        // Everything of the window is shown at the size its layout asks for.
        QVERIFY(content->width() >= content->sizeHint().width());
        QVERIFY(content->height() >= content->sizeHint().height());
        for (QLineEdit *box : content->findChildren<QLineEdit *>()) {
            // The helper returns an empty text when the box shows its contents whole, and
            // otherwise a description that becomes the failure message.
            QVERIFY2(notShownWhole(box).isEmpty(), qPrintable(notShownWhole(box)));
            // Boxes with a typing limit hold short values, so the rule that a host name must fit
            // does not apply to them.
            if (box->property("typingLimit").isValid())
                continue;
            QVERIFY2(box->width() > box->fontMetrics().horizontalAdvance(QStringLiteral("mail.example-provider.de")),
                     qPrintable(box->objectName()));
        }
    }
}

void TestAdmin::sizeTheUserGaveIsKeptAndTheMainWindowGrows()
{
    if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1280)
        QSKIP("measured on a screen of 1280 x 1024, as ctest sets it up");
    registerAdminWindows();
    auto window = loggedInWindow();
    QVERIFY(window);
    // Smaller than the child needs, so that opening it has to enlarge the main window.
    window->resize(520, 400);
    QMdiSubWindow *frame = openFromMenu(*window, QStringLiteral("mnuMess"));
    QVERIFY(frame);
    // The client area grew to hold the window's every column.
    QVERIFY(window->width() > 520);
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(window->frameGeometry()));
    QVERIFY(window->mdiArea()->viewport()->rect().contains(frame->geometry()));
    const QSize given = frame->size();
    const auto *grid = frame->widget()->findChild<EditGrid *>();
    QVERIFY(grid);
    // No horizontal scrolling is needed at the size the program chose by itself.
    QVERIFY(grid->horizontalHeader()->length() <= grid->viewport()->width());

    // The user makes it smaller; closed and opened again, it keeps that size.
    frame->resize(430, 310);
    frame->close();
    QTRY_VERIFY(!window->childWindow(QStringLiteral("mnuMess")));
    frame = openFromMenu(*window, QStringLiteral("mnuMess"));
    QVERIFY(frame);
    QCOMPARE(frame->size(), QSize(430, 310));
    // Maximised and restored is not a size of its own.
    frame->showMaximized();
    // showNormal returns to the earlier size. The reopened window must have 430 x 310 and not the
    // size it had while maximised.
    frame->showNormal();
    frame->close();
    QTRY_VERIFY(!window->childWindow(QStringLiteral("mnuMess")));
    frame = openFromMenu(*window, QStringLiteral("mnuMess"));
    QCOMPARE(frame->size(), QSize(430, 310));
    // Another window still opens at the size of its content.
    QMdiSubWindow *events = openFromMenu(*window, QStringLiteral("mnuError"));
    QVERIFY(events);
    QVERIFY(events->size() != QSize(430, 310));
    // Without this the remembered width could simply be the window's own start width.
    QVERIFY(given.width() > 430);
}

namespace {

// The part of the main window's client area on the screen, in the area's coordinates.
QRect visibleClientArea(const mdiPara &window)
{
    // The screen's area is moved into the viewport's coordinates and cut with the viewport. Child
    // frames have positions in the same coordinates, so the result can be compared with them
    // directly.
    const QWidget *viewport = window.mdiArea()->viewport();
    const QRect available = window.screen()->availableGeometry();
    return viewport->rect() & QRect(viewport->mapFromGlobal(available.topLeft()), available.size());
}

// Gives failure messages a readable position and size, as in "main window at 0,0 1280 x 1024".
QString describe(const QString &what, const QRect &box)
{
    return QStringLiteral("%1 at %2,%3 %4 x %5").arg(what).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

}

void TestAdmin::windowsOpenWithinTheScreen_data()
{
    // Each row is a list of windows opened one after the other in the same main window: each
    // alone, then a pair, then all entries of the table together.
    QTest::addColumn<QStringList>("menus");
    for (const AdminMenus::Function &function : AdminMenus::functions())
        QTest::newRow(qPrintable(function.windowName)) << QStringList{function.menuObjectName};
    QTest::newRow("Personal beside the month window") << QStringList{QStringLiteral("mnuPlan"), QStringLiteral("mnuStaff")};
    QStringList every;
    for (const AdminMenus::Function &function : AdminMenus::functions())
        every << function.menuObjectName;
    QTest::newRow("every window") << every;
}

// On any screen (ctest runs this on 1280 x 1024 and on 1024 x 768): the main window starts with
// its frame on the screen's available area. The user then moves it half off the screen: each
// child window opens wholly in the part of the client area still on the screen, its buttons in
// reach; one too large for that part brings the whole main window back onto the screen.
void TestAdmin::windowsOpenWithinTheScreen()
{
    QFETCH(QStringList, menus);
    registerAdminWindows();
    auto window = loggedInWindow();
    QVERIFY(window);
    const QRect available = window->screen()->availableGeometry();
    QVERIFY2(available.contains(window->frameGeometry()),
             qPrintable(describe(QStringLiteral("main window"), window->frameGeometry())));
    // Moves the window left by half the screen's width and up by a third of its height. On 1280 x
    // 1024 at the origin its corner goes to -640, -341.
    window->move(available.topLeft() - QPoint(available.width() / 2, available.height() / 3));
    QCoreApplication::processEvents(); // the window system's answer to the move
    // Makes sure the move took effect; if the window system had refused it, the rest would prove
    // nothing.
    QVERIFY(!available.contains(window->frameGeometry()));
    for (const QString &menu : menus) {
        // Taken anew for each window, because an earlier large one may have brought the main
        // window back.
        const QRect before = window->frameGeometry();
        QMdiSubWindow *frame = openFromMenu(*window, menu);
        QVERIFY2(frame, qPrintable(menu));
        // Two outcomes are allowed: the main window stayed exactly where it was, or it now lies
        // wholly on the screen. A move that leaves part of it outside fails.
        QVERIFY2(window->frameGeometry() == before || available.contains(window->frameGeometry()),
                 qPrintable(describe(QStringLiteral("main window"), window->frameGeometry())));
        // Worked out after the opening, since that may have moved the main window and with it the
        // visible part.
        const QRect visible = visibleClientArea(*window);
        QVERIFY2(visible.contains(frame->geometry()),
                 qPrintable(describe(menu, frame->geometry()) + QStringLiteral(" outside ")
                            + describe(QStringLiteral("the visible area"), visible)));
        // What does not fit scrolls: the window's buttons stay in reach.
        for (const QPushButton *button : frame->widget()->findChildren<QPushButton *>()) {
            if (!button->isVisible())
                continue;
            // A button's geometry is relative to its own parent, so it is mapped to the viewport
            // before it is compared with the visible area.
            const QRect at(button->mapTo(window->mdiArea()->viewport(), QPoint(0, 0)), button->size());
            QVERIFY2(visible.contains(at), qPrintable(describe(menu + u' ' + button->text(), at)));
        }
    }
}

void TestAdmin::logoIsPaintedCentredOnceAfterResizes()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    // The size of the built-in picture; the coordinates below count on it.
    QCOMPARE(window->logo().size(), QSize(399, 176));
    QTRY_VERIFY(window->backgroundPaints() >= 1);
    // Three times the delay, so a repaint still due from the opening is over before the count is
    // taken.
    QTest::qWait(3 * mdiPara::LogoDelayMs); // let the window settle
    const int before = window->backgroundPaints();
    // Six resizes in a row without the event loop running between them. Each asks for a repaint,
    // but only one may follow.
    for (int w = 700; w < 760; w += 10)
        window->resize(w, 600);
    // Nothing is painted during the resizes themselves; the painting waits for the delay.
    QCOMPARE(window->backgroundPaints(), before);
    QTRY_COMPARE(window->backgroundPaints(), before + 1);
    QTest::qWait(3 * mdiPara::LogoDelayMs);
    // The count is still the same after another wait, so the six resizes did not leave further
    // repaints behind.
    QCOMPARE(window->backgroundPaints(), before + 1);

    const QImage bg = window->background();
    QCOMPARE(bg.size(), window->mdiArea()->viewport()->size());
    // The alpha byte is masked off, so colours from images of different formats can be compared.
    const QRgb back = window->backColor().rgb() & 0xffffff;
    // The corners keep the background, the logo's white takes it, its dark text stays dark.
    QCOMPARE(bg.pixel(0, 0) & 0xffffff, back);
    const QPoint origin((bg.width() - 399) / 2, (bg.height() - 176) / 2);
    QCOMPARE(bg.pixel(origin + QPoint(2, 2)) & 0xffffff, back);
    // A spot of the logo that is not plain white, compared with the expected blend and a tolerance
    // of one step.
    QVERIFY(near(bg.pixel(origin + QPoint(85, 142)), multiplied(window->logo().pixel(85, 142), back)));
}

void TestAdmin::logoFileOfTheProgramFolderIsUsed()
{
    // Much smaller than the built-in logo, so the size alone tells which picture was loaded. It is
    // saved before the main window starts, as the logo is chosen then.
    QImage picture(50, 40, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QVERIFY(picture.save(m_folder->path() + QStringLiteral("/logo.jpg"), "JPG"));
    auto window = loggedInWindow();
    QVERIFY(window);
    QCOMPARE(window->logo().size(), QSize(50, 40));
    QTRY_VERIFY(window->backgroundPaints() >= 1);
    const QImage bg = window->background();
    // Black stays black whatever the background.
    QCOMPARE(bg.pixel(bg.width() / 2, bg.height() / 2) & 0xffffff, QRgb(0));
}

void TestAdmin::minimisedWindowPaintsNothing()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    // Waits for the first painting, so the count below can only change through the call made by
    // the test.
    QTRY_COMPARE(window->backgroundPaints(), 1);
    window->showMinimized();
    window->Timer1()->start();
    // Calls the timer's handler directly instead of waiting. It must stop the timer although it
    // paints nothing for a minimised window.
    window->Timer1_Timer();
    QCOMPARE(window->backgroundPaints(), 1);
    QVERIFY(!window->Timer1()->isActive());
}

void TestAdmin::smallWindowCutsTheLogo()
{
    // The offset is half the difference of the sizes, cut towards zero: (300 - 399) / 2 = -49 and
    // (100 - 176) / 2 = -38. A negative value means the logo is cut on both sides.
    QCOMPARE(LogoPlacement::topLeft(QSize(300, 100), QSize(399, 176)), QPoint(-49, -38));
    QCOMPARE(LogoPlacement::topLeft(QSize(800, 600), QSize(399, 176)), QPoint(200, 212));
    auto window = loggedInWindow();
    QVERIFY(window);
    QTRY_VERIFY(window->backgroundPaints() >= 1);
    window->resize(300, 260);
    // Waits until the background has been painted again at the new size; the old picture would
    // still be there just after the resize.
    QTRY_VERIFY(window->background().size() == window->mdiArea()->viewport()->size()
                && window->background().width() < 399);
    const QImage bg = window->background();
    const QPoint origin = LogoPlacement::topLeft(bg.size(), window->logo().size());
    QVERIFY(origin.x() < 0);
    const QRgb back = window->backColor().rgb();
    // A sample of points in steps of 7 and 5 pixels covers the whole picture without comparing
    // each one.
    for (int y = 0; y < bg.height(); y += 7) {
        for (int x = 0; x < bg.width(); x += 5) {
            const QPoint inLogo = QPoint(x, y) - origin;
            const bool onLogo = window->logo().rect().contains(inLogo);
            // Outside the logo the plain background is expected, inside it the blend at the
            // matching point of the logo, shifted by the negative offset.
            const QRgb expected = onLogo ? multiplied(window->logo().pixel(inLogo), back) : back;
            QVERIFY2(near(bg.pixel(x, y), expected), qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
        }
    }
}

// Two keys a button handles by itself or a dialog knows, and two ordinary ones: each has to close
// the window.
void TestAdmin::informationWindowShowsVersionAndClosesOnAnyKey_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("letter") << int(Qt::Key_A);
    QTest::newRow("blank") << int(Qt::Key_Space);
}

void TestAdmin::informationWindowShowsVersionAndClosesOnAnyKey()
{
    QFETCH(int, key);
    // The window deletes itself when it closes. QPointer turns null then, which is what the last
    // line waits for.
    QPointer<frmSplash> splash = new frmSplash;
    splash->Form_Load();
    QCOMPARE(splash->lblVersion()->text(), QStringLiteral("Version ") + ProgramInfo::versionText());
    // The version is put together from the build's own numbers, so the test does not need a change
    // with each release.
    QCOMPARE(ProgramInfo::versionText(), QStringLiteral("%1.%2.%3")
                                             .arg(PROJECT_VERSION_MAJOR)
                                             .arg(PROJECT_VERSION_MINOR)
                                             .arg(PROJECT_VERSION_PATCH));
    QCOMPARE(splash->lblProductName()->text(), QStringLiteral("Alarm"));
    QCOMPARE(splash->lblProductName()->font().family(), QStringLiteral("Arial"));
    QVERIFY(splash->windowTitle().isEmpty());
    QCOMPARE(splash->cmdClose()->text(), QStringLiteral("OK"));
    splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(splash.data()));
    // Sent to the button, since it has the focus when a user presses a key; the window has to
    // notice keys the button would otherwise take.
    QTest::keyClick(splash->cmdClose(), Qt::Key(key));
    QTRY_VERIFY(!splash);
}

void TestAdmin::informationWindowOpensOnce()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    window->mnuInfo_Click();
    frmSplash *first = window->splash();
    QVERIFY(first && first->isVisible());
    QVERIFY(!first->parentWidget()); // a window of its own, not a child window
    window->mnuInfo_Click();
    // The second call shows the window that is already there instead of making another.
    QCOMPARE(window->splash(), first);
    QTest::mouseClick(first->Frame1(), Qt::LeftButton);
    QTRY_VERIFY(!window->splash());
    QVERIFY(window->mdiArea()->subWindowList().isEmpty());
}

void TestAdmin::informationWindowStaysOpenWhenItsLinkIsClicked()
{
    auto window = loggedInWindow();
    QVERIFY(window);
    window->mnuInfo_Click();
    QPointer<frmSplash> splash = window->splash();
    QVERIFY(splash);
    QVERIFY(QTest::qWaitForWindowExposed(splash.data()));
    // The link takes the press and opens its address; the release goes on to the frame.
    QTest::mouseClick(splash->URLLink1()->lblURL(), Qt::LeftButton);
    // A close caused by the click would be carried out by the event loop, so it gets the chance
    // before the window is checked.
    QCoreApplication::processEvents();
    // The first half guards the second: splash is null if the window has been deleted.
    QVERIFY(splash && splash->isVisible());
    const auto opened = m_modal->of(ModalRequest::Kind::ShellOpen);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().text, splash->URLLink1()->url());
    // A click elsewhere on the frame still closes it.
    QTest::mouseClick(splash->lblVersion(), Qt::LeftButton);
    QTRY_VERIFY(!splash);
}

void TestAdmin::dialogButtonsHoldTheirCaptions_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("style");
    // The number is given to ArrangeDialog for the error dialog and to the message box as its
    // style; the other dialogs ignore it.
    QTest::newRow("error dialog") << QStringLiteral("ErrPtnr") << 12;
    QTest::newRow("error dialog, exit only") << QStringLiteral("ErrPtnr") << 8;
    QTest::newRow("login") << QStringLiteral("frmLogin") << 0;
    QTest::newRow("information") << QStringLiteral("frmSplash") << 0;
    QTest::newRow("waiting") << QStringLiteral("frmAnimation") << 0;
    QTest::newRow("staff swap") << QStringLiteral("frmPersonaltausch") << 0;
    QTest::newRow("SMS setup") << QStringLiteral("SmsSetupDialog") << 0;
    QTest::newRow("box OK, Cancel") << QStringLiteral("QMessageBox") << int(MsgBoxStyle::OKCancel);
    QTest::newRow("box Yes, No, Cancel") << QStringLiteral("QMessageBox") << int(MsgBoxStyle::YesNoCancel);
    QTest::newRow("box Abort, Retry, Ignore") << QStringLiteral("QMessageBox") << int(MsgBoxStyle::AbortRetryIgnore);
}

void TestAdmin::dialogButtonsHoldTheirCaptions()
{
    QFETCH(QString, dialog);
    QFETCH(int, style);
    // `owned` destroys the dialogs created here, also when a check fails. `shown` only watches,
    // and serves for all kinds, including those that belong to somebody else.
    std::unique_ptr<QWidget> owned;
    QPointer<QWidget> shown;
    if (dialog == QLatin1String("ErrPtnr")) {
        auto *errors = new ErrorDialog;
        // The dialog gets its texts first and is then arranged for the buttons of this style.
        errors->setErrorValues({QStringLiteral("Datei nicht gefunden"), QStringLiteral("frmError"),
                                QStringLiteral("Form_Load"), QStringLiteral("53")});
        errors->ArrangeDialog(style);
        owned.reset(errors);
    } else if (dialog == QLatin1String("frmLogin")) {
        owned = std::make_unique<frmLogin>();
    } else if (dialog == QLatin1String("frmSplash")) {
        auto *splash = new frmSplash;
        splash->Form_Load();
        owned.reset(splash);
    } else if (dialog == QLatin1String("frmPersonaltausch")) {
        owned = std::make_unique<frmPersonaltausch>(databasePath(), [] {});
    } else if (dialog == QLatin1String("SmsSetupDialog")) {
        owned = std::make_unique<SmsSetupDialog>(m_folder->path());
    } else if (dialog == QLatin1String("frmAnimation")) {
        // load() hands out a window this test does not own, so it is not put into `owned` and is
        // released with unload() at the end.
        shown = &frmAnimation::load();
    } else {
        // The style makes the title distinct, so the right box is found among the top-level
        // windows.
        const QString title = QStringLiteral("Buttons %1").arg(style);
        QVERIFY(WidgetModalPresenter().showMessageBox(QStringLiteral("Wollen Sie die Änderungen wirklich verwerfen?"),
                                                      style, title));
        // The presenter returns no pointer to its box, so the box is looked up by type and title.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(w) && w->windowTitle() == title)
                shown = w;
        }
    }
    if (owned)
        shown = owned.get();
    QVERIFY(shown);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.data()));

    QList<QPushButton *> buttons;
    // Buttons hidden for this style are left out; their geometry means nothing.
    for (QPushButton *b : shown->findChildren<QPushButton *>()) {
        if (b->isVisible())
            buttons << b;
    }
    QVERIFY(!buttons.isEmpty());
    for (const QPushButton *b : std::as_const(buttons)) {
        // The mark of the access key is not drawn as a character, so it must not count in the
        // width.
        const QString caption = QString(b->text()).remove(u'&');
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        const QString what = dialog + QStringLiteral(": \"") + caption + u'"';
        // The style's own measure of caption and margins, and never less than a margin beside it.
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(what));
        QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(caption) + margin, qPrintable(what));
        // A button reaching beyond its parent would be cut off even though it is wide enough.
        QVERIFY2(b->parentWidget()->rect().contains(b->geometry()), qPrintable(what));
        for (const QPushButton *other : std::as_const(buttons)) {
            if (other == b)
                continue;
            // Two buttons may sit in different containers, so both rectangles are mapped to the
            // dialog before they are compared.
            const QRect mine(b->mapTo(shown.data(), QPoint()), b->size());
            const QRect theirs(other->mapTo(shown.data(), QPoint()), other->size());
            QVERIFY2(!mine.intersects(theirs), qPrintable(what + QStringLiteral(" overlaps ") + other->text()));
        }
    }
    // The two kinds not held by `owned` are put away here, each in its own way.
    if (dialog == QLatin1String("frmAnimation"))
        frmAnimation::unload();
    else if (!owned && shown)
        shown->close();
}

// Works on the window alone, without the main window or a login. The timer's handler is called
// directly instead of waiting 15 seconds.
void TestAdmin::eventLogShowsNewRowsAtRefresh()
{
    gConnectionString = databasePath();
    frmError events;
    events.Form_Load();
    QCOMPARE(events.grdMess()->rows(), 0);
    QVERIFY(events.tmrErrorRefresh()->isActive());
    QCOMPARE(events.tmrErrorRefresh()->interval(), 15000);
    sql(QStringLiteral("INSERT INTO Meldungsevent (Zeitstempel, Meldungstext, Status, StatusSMS, StatusEMail, GesendetAn) "
                       "VALUES ('2026-12-17 08:00:00', 'alt', 100, 100, 100, 'A'), "
                       "('2026-12-17 09:00:00', 'neu', 0, 0, 0, 'B')"));
    events.tmrErrorRefresh_Timer();
    QCOMPARE(events.grdMess()->rows(), 2);
    // The later event is in row 0, so the newest comes first.
    QCOMPARE(events.grdMess()->cellText(0, 1), QStringLiteral("neu"));
    QCOMPARE(events.grdMess()->cellText(1, 1), QStringLiteral("alt"));
    QVERIFY(events.tmrErrorRefresh()->isActive());
    // A normal refresh is silent: it opens neither a message nor an error dialog.
    QVERIFY(m_modal->requests().isEmpty());
}

void TestAdmin::eventLogKeepsItsRowsWhenARefreshFails()
{
    gConnectionString = databasePath();
    sql(QStringLiteral("INSERT INTO Meldungsevent (Zeitstempel, Meldungstext, Status, StatusSMS, StatusEMail, GesendetAn) "
                       "VALUES ('2026-12-17 08:00:00', 'bleibt', 100, 100, 100, 'A')"));
    frmError events;
    events.Form_Load();
    QCOMPARE(events.grdMess()->rows(), 1);
    // Renaming the table makes the next query fail while the connection itself stays open.
    sql(QStringLiteral("ALTER TABLE Meldungsevent RENAME TO Weg"));
    // A tick that comes while the error dialog of the failed one is open is skipped.
    int nested = 0;
    // Calls the timer's handler a second time from inside the error dialog. If that tick were not
    // skipped, it would fail as well and open another error dialog.
    m_modal->setAnswer([&](const ModalRequest &r) {
        if (r.kind == ModalRequest::Kind::Dialog && r.title == QLatin1String("ErrPtnr")) {
            ++nested;
            events.tmrErrorRefresh_Timer();
            r.dialog->findChild<QPushButton *>(QStringLiteral("cmdContinue2"))->click();
        }
        return 0;
    });
    events.tmrErrorRefresh_Timer();
    // A single error dialog for the failed refresh and the tick inside it. The rows loaded before
    // are still shown, and the timer goes on.
    QCOMPARE(nested, 1);
    QCOMPARE(events.grdMess()->rows(), 1);
    QCOMPARE(events.grdMess()->cellText(0, 1), QStringLiteral("bleibt"));
    QVERIFY(events.tmrErrorRefresh()->isActive());
}

namespace {

// Events `from` to `to`, each with its ID in its text ("Ereignis 7").
void storeEvents(const std::function<void(const QString &)> &sql, int from, int to)
{
    // Stores all events with one statement. arg() replaces both places marked %1, so event 7 gets
    // the ID 7 and the text "Ereignis 7"; equal bounds give a single row.
    QStringList rows;
    for (int n = from; n <= to; ++n)
        rows.append(QStringLiteral("(%1, '2026-12-17 08:00:00', 'Ereignis %1', 0, 0, 0, '')").arg(n));
    sql(QStringLiteral("INSERT INTO Meldungsevent (ID, Zeitstempel, Meldungstext, Status, StatusSMS, StatusEMail, "
                       "GesendetAn) VALUES ")
        + rows.join(QStringLiteral(", ")));
}

QString eventText(const DataGrid &grid, int row)
{
    // Column 1 holds the message text, which names the event wherever its row has moved to.
    return grid.cellText(row, 1);
}

// Opens the event-log window at a size that shows part of its rows.
bool openEventLog(frmError &events)
{
    // Small enough that 40 events or more do not fit, which the scrolling tests need. The rows are
    // loaded before the window is shown.
    events.resize(700, 400);
    events.Form_Load();
    events.show();
    return QTest::qWaitForWindowExposed(&events);
}

}

// The user clicked an event and scrolled down; a new event comes in above them and the status of
// the clicked one changes: the same event stays selected and the same rows stay in view.
void TestAdmin::eventLogRefreshKeepsTheUsersPlace()
{
    gConnectionString = databasePath();
    const auto sqlRun = [this](const QString &statement) { sql(statement); };
    storeEvents(sqlRun, 1, 60);
    frmError events;
    QVERIFY(openEventLog(events));
    DataGrid &grid = *events.grdMess();
    QCOMPARE(grid.rows(), 60);

    grid.verticalScrollBar()->setValue(20);
    // The row at the viewport's upper edge. It must be above 0, otherwise the view would not have
    // been scrolled and the test would show nothing.
    const int topBefore = grid.rowAt(0);
    QVERIFY(topBefore > 0);
    // Texts are remembered and not row numbers, because a new event at the top moves each older
    // one down by a row.
    const QString top = eventText(grid, topBefore);
    // Three rows below the top one, so the click lands on a row that is in view.
    const int clicked = topBefore + 3;
    const QString selected = eventText(grid, clicked);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(clicked, 1)).center());
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(eventText(grid, grid.selectionModel()->selectedRows().first().row()), selected);

    // Two changes at once: a new row above the view and another status in the selected row. Either
    // could make a refresh lose the place.
    storeEvents(sqlRun, 61, 61);
    sql(QStringLiteral("UPDATE Meldungsevent SET StatusSMS = 100 WHERE Meldungstext = '%1'").arg(selected));
    events.tmrErrorRefresh_Timer();

    QCOMPARE(grid.rows(), 61);
    QCOMPARE(eventText(grid, 0), QStringLiteral("Ereignis 61"));
    const QModelIndexList rows = grid.selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(eventText(grid, rows.first().row()), selected);
    QCOMPARE(grid.cellText(rows.first().row(), 2), QStringLiteral("gesendet"));
    // The current cell, which the keyboard moves from, has to follow the event as well as the
    // selection.
    QCOMPARE(eventText(grid, grid.selectionModel()->currentIndex().row()), selected);
    QCOMPARE(eventText(grid, grid.rowAt(0)), top);

    // Scrolled to the top, the user sees the newest event come in.
    grid.verticalScrollBar()->setValue(0);
    storeEvents(sqlRun, 62, 62);
    events.tmrErrorRefresh_Timer();
    QCOMPARE(grid.rowAt(0), 0);
    QCOMPARE(eventText(grid, 0), QStringLiteral("Ereignis 62"));
    QCOMPARE(eventText(grid, grid.selectionModel()->selectedRows().first().row()), selected);
    QVERIFY(m_modal->requests().isEmpty());
}

// A refresh that finds the events as shown touches neither the rows nor the view.
void TestAdmin::eventLogRefreshWithoutChangeLeavesTheScreenAlone()
{
    gConnectionString = databasePath();
    storeEvents([this](const QString &statement) { sql(statement); }, 1, 40);
    frmError events;
    QVERIFY(openEventLog(events));
    DataGrid &grid = *events.grdMess();
    grid.verticalScrollBar()->setValue(10);
    grid.selectRow(15);
    QAbstractItemModel *model = grid.model();
    // The spies watch the announcements of resets, layout changes, insertions and removals as well
    // as changed data. A refresh that rebuilt the same rows would look alike afterwards but be
    // caught here.
    QSignalSpy resets(model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy layouts(model, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // Column widths could change without a signal from the model, so they are compared separately.
    QList<int> widths;
    for (int c = 0; c < grid.columnCount(); ++c)
        widths.append(grid.columnWidth(c));

    events.tmrErrorRefresh_Timer();

    QCOMPARE(resets.count(), 0);
    QCOMPARE(layouts.count(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(grid.verticalScrollBar()->value(), 10);
    // The selection and the scroll position were set by the test before the refresh and must come
    // out exactly as they were.
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(grid.selectionModel()->selectedRows().first().row(), 15);
    for (int c = 0; c < grid.columnCount(); ++c)
        QCOMPARE(grid.columnWidth(c), widths.at(c));
    QVERIFY(m_modal->requests().isEmpty());
}

namespace {

// Rows as users keep them: the longest values the fields typically hold.
void storeTypicalRows(const std::function<void(const QString &)> &sql)
{
    // Fills the staff, message and event tables. The events use many different status values, so
    // that the log shows its various status texts.
    sql(QStringLiteral("INSERT INTO Personal (lfdNr, Vorname, Name, Strasse, PLZ, Ort, fon, SMS_Anbieter, SMSAktiv, "
                       "EMailAdresse, EMailAktiv, ColBed) VALUES ('12', 'Anna-Katharina', 'Schwarzenberger', "
                       "'Friedrichstraße 123a', '60311', 'Frankfurt am Main', '+491701234567', 'Vodafone D2', 1, "
                       "'anna.albers@example.test', 1, 16777215)"));
    sql(QStringLiteral("INSERT INTO Meldung (MeldungsKennzeichen, Meldung, QuelleID, Ausloeser, AktionID, SMS) VALUES "
                       "(3, 'Kühlhaus 2 Temperatur zu hoch', 1, '/var/spool/alarm/kuehlhaus2.flag', 1, -1), "
                       "(4, 'Kühlhaus 2 antwortet nicht', 7, 'kuehlhaus2.example.test', 6, 0)"));
    sql(QStringLiteral("INSERT INTO Meldungsevent (Zeitstempel, Meldungstext, Status, StatusSMS, StatusEMail, GesendetAn) "
                       "VALUES ('2026-12-17 08:00:00', 'Kühlhaus 2 Temperatur zu hoch', 5, 5, 997, 'Albers, Anna '), "
                       "('2026-12-17 08:01:00', 'Kühlhaus 2 antwortet nicht', 999, 999, 999, ''), "
                       "('2026-12-17 08:02:00', 'Datei /var/spool/alarm/kuehlhaus2.flag erschienen', -1, -1, 998, "
                       "'Albers, Anna '), "
                       "('2026-12-17 08:03:00', 'Tür offen', 100, 100, 100, 'Albers, Anna '), "
                       "('2026-12-17 08:04:00', 'Tür zu', 0, 0, 0, ''), "
                       "('2026-12-17 08:05:00', 'Tür zu', 998, 998, -1, '')"));
}

// Finds a column by the caption the user sees and skips hidden ones. Returns -1 if there is none,
// which callers that might miss should check before using it.
int columnOf(const QTableView &grid, const QString &caption)
{
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        if (!grid.isColumnHidden(c) && grid.model()->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

// What a column needs to show a text without "...": the text as the cell lays it out (fractional
// advances, rounded up), the item's text margins on both sides and the grid line.
int cellNeed(const QTableView &grid, const QString &text)
{
    // A text 83.2 wide with a focus margin of 2 needs 84 + 2 * (2 + 1) + 1 = 91 pixels. Rounding
    // the width down would leave a fraction missing and bring the dots.
    return int(std::ceil(QFontMetricsF(grid.font()).horizontalAdvance(text)))
        + 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
}

int captionNeed(const QTableView &grid, const QString &caption)
{
    // The header has a font and margin of its own, so a caption is measured with those and not
    // with the grid's.
    const QHeaderView *header = grid.horizontalHeader();
    return header->fontMetrics().horizontalAdvance(caption)
        + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

QTableView *gridOf(QMdiSubWindow *frame)
{
    // A new window may still have size changes waiting. They are handled first, so the column
    // widths read afterwards are final.
    QCoreApplication::processEvents(); // the resizes the new window posted
    for (QTableView *grid : frame->widget()->findChildren<QTableView *>()) {
        if (grid->isVisible())
            return grid;
    }
    return nullptr;
}

}

// Fills a struct instead of returning one because QVERIFY can only be used in a function returning
// void. It returns early on a failure, so the caller has to stop as well.
void TestAdmin::openGrid(OpenedGrid &opened, const QString &menu, bool stored)
{
    // Rows are stored before the window opens, as the grid loads them and sets its columns while
    // opening.
    if (stored)
        storeTypicalRows([this](const QString &statement) { sql(statement); });
    registerAdminWindows();
    opened.window = loggedInWindow();
    QVERIFY(opened.window);
    opened.frame = openFromMenu(*opened.window, menu);
    QVERIFY(opened.frame);
    opened.grid = gridOf(opened.frame);
    QVERIFY(opened.grid);
}

void TestAdmin::gridColumnsShowTypicalValuesWhole_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typical");
    // Menu entry, caption and a value of the length expected there. A caption may come up several
    // times, once for each text its column has to hold.
    const QList<std::array<const char *, 3>> table{
        {"mnuStaff", "No.", "12"},
        {"mnuStaff", "Vorname", "Anna-Katharina"},
        {"mnuStaff", "Name", "Schwarzenberger"},
        {"mnuStaff", "Strasse", "Friedrichstraße 123a"},
        {"mnuStaff", "PLZ", "60311"},
        {"mnuStaff", "Ort", "Frankfurt am Main"},
        {"mnuStaff", "Telefon", "+491701234567"},
        {"mnuStaff", "SMS Dienst", "Vodafone D2"},
        {"mnuStaff", "E-Mail Adresse", "anna.albers@example.test"},
        {"mnuStaff", "Farbe", "16777215"},
        {"mnuMess", "No", "3"},
        {"mnuMess", "Meldetext", "Kühlhaus 2 Temperatur zu hoch"},
        {"mnuMess", "Quelle", "Datei"},
        {"mnuMess", "Auslöser", "/var/spool/alarm/kuehlhaus2.flag"},
        {"mnuMess", "Aktion", "Rechner antwortet nicht mehr"},
        {"mnuError", "Zeitstempel", "2026-12-17 08:00:00"},
        {"mnuError", "Status SMS", "neu"},
        {"mnuError", "Status SMS", "gesendet"},
        {"mnuError", "Status SMS", "Wiederhlg. 5"},
        {"mnuError", "Status SMS", "keine SMS"},
        {"mnuError", "Status SMS", "keine Bereitschaft"},
        {"mnuError", "Status SMS", "Sendefehler"},
        {"mnuError", "Status E-Mail", "keine SMTP Daten"},
        {"mnuError", "Status E-Mail", "keine EMail"},
        {"mnuError", "Status E-Mail", "keine Bereitschaft"},
        {"mnuError", "Status E-Mail", "Sendefehler"},
    };
    // Each entry is tried with rows and with an empty table. The widths must fit typical values
    // even when there are no rows to measure.
    for (bool stored : {true, false}) {
        for (const auto &[menu, caption, typical] : table) {
            // The row's name is put together from all parts, so a failure names the window, the
            // column and the value.
            QTest::addRow("%s %s %s %s", stored ? "stored" : "empty", menu, caption, typical)
                << stored << QString::fromLatin1(menu) << QString::fromUtf8(caption) << QString::fromUtf8(typical);
        }
    }
}

void TestAdmin::gridColumnsShowTypicalValuesWhole()
{
    QFETCH(bool, stored);
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QString, typical);
    if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1280)
        QSKIP("measured on a screen of 1280 x 1024, as ctest sets it up");
    OpenedGrid opened;
    // Stops this test if the helper failed; otherwise the pointers used below would be null.
    STOP_ON_FAILURE(openGrid(opened, menu, stored));
    const auto &[window, frame, grid] = opened;
    const int column = columnOf(*grid, caption);
    QVERIFY2(column >= 0, qPrintable(caption));
    const int width = grid->columnWidth(column);
    const int need = cellNeed(*grid, typical);
    QVERIFY2(width >= need, qPrintable(QStringLiteral("%1 is %2 wide, \"%3\" needs %4").arg(caption).arg(width).arg(typical).arg(need)));
    QVERIFY(width >= captionNeed(*grid, caption));
    // Every column is seen in the window.
    const int right = grid->horizontalHeader()->sectionViewportPosition(column) + width;
    // The right edge is compared with the viewport, so a wide enough column that lies outside the
    // window still fails.
    QVERIFY2(right <= grid->viewport()->width(), qPrintable(QStringLiteral("%1 ends at %2 of %3").arg(caption).arg(right).arg(grid->viewport()->width())));
    if (stored) {
        // A picture of the window as the user sees it, for a look by eye.
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/grid-screenshots");
        QDir().mkpath(folder);
        // Rows for the same window write the same file, so one picture per window remains in the
        // end.
        frame->grab().save(folder + u'/' + menu + QStringLiteral(".png"));
    }
}

void TestAdmin::checkBoxesSitInTheMiddleOfTheirColumn_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Personal SMS") << QStringLiteral("mnuStaff") << QStringLiteral("SMS");
    QTest::newRow("Personal E-Mail") << QStringLiteral("mnuStaff") << QStringLiteral("E-Mail");
    QTest::newRow("Meldungen senden") << QStringLiteral("mnuMess") << QStringLiteral("senden");
}

void TestAdmin::checkBoxesSitInTheMiddleOfTheirColumn()
{
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    OpenedGrid opened;
    STOP_ON_FAILURE(openGrid(opened, menu));
    auto *grid = qobject_cast<EditGrid *>(opened.grid);
    QVERIFY(grid);
    const int column = columnOf(*grid, caption);
    QVERIFY(column >= 0);
    // Cell and box are both in the viewport's coordinates, so their centres can be compared
    // directly; one pixel is allowed for odd sizes.
    const QRect cell = grid->visualRect(grid->model()->index(0, column));
    const QRect box = grid->checkBoxRect(0, column);
    QVERIFY(qAbs(box.center().x() - cell.center().x()) <= 1);
    QVERIFY(qAbs(box.center().y() - cell.center().y()) <= 1);
    // An empty rectangle in the middle would pass the two checks above, so the box must have a
    // width and begin clear of the cell's left edge.
    QVERIFY(box.width() > 0 && box.left() > cell.left() + 2);

    // The box is where it is clicked: a click in the middle of the cell turns it over, one at the
    // cell's left edge does not.
    const QString before = grid->cellText(0, column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(grid->cellText(0, column) != before);
    const QString after = grid->cellText(0, column);
    // Three pixels from the edge, in the cell but left of the box: the value must stay as the
    // first click left it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 3, cell.center().y()));
    QCOMPARE(grid->cellText(0, column), after);
}

// Each window has columns that take up extra width and columns that keep theirs; the test names
// some of both.
void TestAdmin::widerWindowWidensItsTextColumns_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("textColumns");
    QTest::addColumn<QStringList>("otherColumns");
    QTest::newRow("Personal") << QStringLiteral("mnuStaff")
                              << QStringList{QStringLiteral("Vorname"), QStringLiteral("Name"), QStringLiteral("Strasse"),
                                             QStringLiteral("Ort"), QStringLiteral("E-Mail Adresse")}
                              << QStringList{QStringLiteral("No."), QStringLiteral("Telefon"), QStringLiteral("SMS"),
                                             QStringLiteral("Farbe")};
    QTest::newRow("Meldungen parametrieren") << QStringLiteral("mnuMess")
                                             << QStringList{QStringLiteral("Meldetext"), QStringLiteral("Auslöser")}
                                             << QStringList{QStringLiteral("No"), QStringLiteral("senden")};
    QTest::newRow("Fehlermeldungen anzeigen") << QStringLiteral("mnuError")
                                              << QStringList{QStringLiteral("Meldung"), QStringLiteral("Empfänger")}
                                              << QStringList{QStringLiteral("Zeitstempel"), QStringLiteral("Status SMS"),
                                                             QStringLiteral("Status E-Mail")};
}

void TestAdmin::widerWindowWidensItsTextColumns()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, textColumns);
    QFETCH(QStringList, otherColumns);
    OpenedGrid opened;
    STOP_ON_FAILURE(openGrid(opened, menu));
    QMdiSubWindow *frame = opened.frame;
    const QTableView *grid = opened.grid;
    // The columns fill the grid exactly from the start, so additional width must go into some of
    // them.
    QCOMPARE(grid->horizontalHeader()->length(), grid->viewport()->width());
    QHash<QString, int> before;
    for (const QString &caption : textColumns + otherColumns)
        before.insert(caption, grid->columnWidth(columnOf(*grid, caption)));
    frame->resize(frame->width() + 200, frame->height());
    // The 200 additional pixels are shared among the text columns, less one for rounding: with
    // five columns each grows by at least 200 / 5 - 1 = 39, with two by at least 99.
    for (const QString &caption : textColumns)
        QVERIFY2(grid->columnWidth(columnOf(*grid, caption)) >= before.value(caption) + 200 / int(textColumns.size()) - 1,
                 qPrintable(caption));
    // These have to keep their width to the pixel.
    for (const QString &caption : otherColumns)
        QVERIFY2(grid->columnWidth(columnOf(*grid, caption)) == before.value(caption), qPrintable(caption));
    // The columns fill the grid, no more.
    QCOMPARE(grid->horizontalHeader()->length(), grid->viewport()->width());
}

void TestAdmin::draggedColumnWidthIsKeptWhileTheProgramRuns()
{
    OpenedGrid staff;
    STOP_ON_FAILURE(openGrid(staff, QStringLiteral("mnuStaff")));
    mdiPara *window = staff.window.get();
    QMdiSubWindow *frame = staff.frame;
    const QTableView *grid = staff.grid;
    const int column = columnOf(*grid, QStringLiteral("Telefon"));
    const int opened = grid->columnWidth(column);
    QHeaderView *header = grid->horizontalHeader();
    // Dragged by the edge between "Telefon" and the next column, 60 pixels to the right.
    const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
    // Sends complete mouse events to the header's viewport, so that the moves carry the pressed
    // button; a move without it would not be a drag.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    };
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    send(QEvent::MouseMove, edge + QPoint(30, 0), Qt::LeftButton);
    send(QEvent::MouseMove, edge + QPoint(60, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, edge + QPoint(60, 0), Qt::NoButton);
    // The width follows the pointer exactly: 60 pixels further, 60 pixels wider.
    QCOMPARE(grid->columnWidth(column), opened + 60);

    frame->close();
    QTRY_VERIFY(!window->childWindow(QStringLiteral("mnuStaff")));
    frame = openFromMenu(*window, QStringLiteral("mnuStaff"));
    QVERIFY(frame);
    // The old grid is gone with its window, so the pointer is looked up again before it is used.
    grid = gridOf(frame);
    QCOMPARE(grid->columnWidth(columnOf(*grid, QStringLiteral("Telefon"))), opened + 60);
    // A wider window leaves the dragged width as it is.
    frame->resize(frame->width() + 100, frame->height());
    // A width set by hand counts as fixed: the additional 100 pixels go to other columns.
    QCOMPARE(grid->columnWidth(columnOf(*grid, QStringLiteral("Telefon"))), opened + 60);
}

// Supplies main() with a QApplication, which the widgets need. The generated source is included
// below because TestAdmin declares Q_OBJECT in a source file and not in a header.
QTEST_MAIN(TestAdmin)
#include "tst_admin.moc"

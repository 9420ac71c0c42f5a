/*
 * Asks for the password of one session type and reports whether it was right. Login() runs the
 * whole cycle: Form_Load reads the stored value, the modal dialog runs, Form_Unload drops the
 * connection. cmdOK_Click compares the typed text in BusyWork and, when the stored value was still
 * in clear, replaces it with a hash. While a check runs, m_checking blocks the ways out of the
 * dialog. Success is kept in m_blnOK for the caller and in the global gLoginOK.
 */
#include "frmLogin.h"

#include "AdminArt.h"
#include "AlarmDatabase.h"
#include "BusyWork.h"
#include "DbConnection.h"
#include "ModalSeam.h"
#include "PasswordHash.h"
#include "PasswordStore.h"
#include "Procedure.h"
#include "ProgramFolder.h"
#include "RuntimeError.h"
#include "modAdminGlobal.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The error number thrown when the stored password is null.
constexpr long InvalidUseOfNull = 94;

}

// The user name box is disabled because the caller chooses the session; only the password is
// typed.
frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent)
    , m_lblUser(new QLabel(QStringLiteral("User:"), this))
    , m_txtUserName(new QLineEdit(this))
    , m_lblPassword(new QLabel(QStringLiteral("&Kennwort:"), this))
    , m_txtPassword(new QLineEdit(this))
    , m_cmdOK(new QPushButton(QStringLiteral("OK"), this))
    , m_cmdCancel(new QPushButton(QStringLiteral("Abbrechen"), this))
    , m_Image1(new QLabel(this))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Anmeldung"));
    setWindowIcon(AdminArt::programIcon());
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_lblUser->setObjectName(QStringLiteral("lblLabels0"));
    m_lblPassword->setObjectName(QStringLiteral("lblLabels1"));
    m_txtUserName->setObjectName(QStringLiteral("txtUserName"));
    m_txtUserName->setEnabled(false);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, which replaces the style's own password character.
    m_txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    m_lblUser->setBuddy(m_txtUserName);
    m_lblPassword->setBuddy(m_txtPassword);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Keeps Enter on the OK button even when the focus is on this one.
    m_cmdCancel->setAutoDefault(false);
    m_Image1->setObjectName(QStringLiteral("Image1"));
    m_Image1->setPixmap(AdminArt::toolbarImage(QStringLiteral("Passworte")));
    m_Image1->setCursor(Qt::PointingHandCursor);
    m_Image1->setToolTip(QStringLiteral("Help"));
    m_Image1->setAccessibleName(QStringLiteral("Help"));
    // A QLabel has no clicked signal, so eventFilter() picks the mouse release out of its events.
    m_Image1->installEventFilter(this);

    auto *fields = new QGridLayout;
    fields->addWidget(m_lblUser, 0, 0);
    fields->addWidget(m_txtUserName, 0, 1);
    fields->addWidget(m_lblPassword, 1, 0);
    fields->addWidget(m_txtPassword, 1, 1);
    fields->setColumnMinimumWidth(1, 200);
    auto *top = new QHBoxLayout;
    top->addWidget(m_Image1, 0, Qt::AlignTop);
    top->addLayout(fields, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
}

frmLogin::~frmLogin() = default;

QString frmLogin::wrongPasswordText()
{
    return QStringLiteral("Ungültiges Kennwort. Bitte versuchen Sie es noch einmal!");
}

// The dialog's own result is ignored; only m_blnOK counts. It is reset before the dialog opens, so
// a success from an earlier call cannot carry over.
bool frmLogin::Login(const QString &strSessionType)
{
    Procedure proc("[frmLogin] Public Function Login(strSessionType As String) As Boolean",
                   {{"strSessionType", strSessionType}});
    bool result = false;
    proc.run([&] {
        m_strSession = strSessionType;
        m_blnOK = false;
        Form_Load();
        ModalSeam::execDialog(*this);
        result = m_blnOK;
    });
    // Unloaded before returning, however the dialog ended.
    Form_Unload();
    return result;
}

void frmLogin::Form_Load()
{
    Procedure proc("[frmLogin] Private Sub Form_Load()");
    proc.run([&] {
        m_txtPassword->clear();
        m_txtUserName->setText(m_strSession);
        // The old recordset is let go before the connection it was read from is replaced.
        m_rs = Recordset();
        m_cn = std::make_unique<DbConnection>();
        // At start this is the program's first connection: a file that is no alarm database, or
        // that the program may not write, ends the start here, before anything is written to it.
        m_cn->open(gConnectionString, AlarmDatabase::startRequirements());
        // The session name is passed as a parameter, not built into the statement.
        m_rs = m_cn->openRecordset(PasswordStore::selectLoginWord(), {m_strSession},
                                   Recordset::CursorType::Static);
    });
}

// Clears the typed password and releases in reverse order of the load: first the recordset, then
// its connection. m_cn is null when the load failed before creating it.
void frmLogin::Form_Unload()
{
    Procedure proc("[frmLogin] Private Sub Form_Unload(Cancel As Integer)", {{"Cancel", qint16(0)}});
    proc.run([&] {
        m_txtPassword->clear();
        m_rs = Recordset();
        if (m_cn)
            m_cn->close();
        m_cn.reset();
    });
}

// A second click or Enter during a running check is ignored, so two checks cannot overlap.
void frmLogin::cmdOK_Click()
{
    if (m_checking)
        return;
    Procedure proc("[frmLogin] Private Sub cmdOK_Click()");
    proc.run([&] {
        // A null value is raised as an error and not compared, so it never counts as an empty
        // password.
        const QVariant stored = m_rs.value(QStringLiteral("LoginWord"));
        if (stored.isNull())
            throw RuntimeError(InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
        const QString typed = m_txtPassword->text();
        const QString storedText = stored.toString();
        PasswordHash::Match match = PasswordHash::Match::No;
        QString hashed;
        setChecking(true);
        try {
            // A value in clear is hashed here too: the login stays locked until it is stored.
            BusyWork::run([&] {
                // Three outcomes are possible: no match, a match with a stored hash, or a match
                // with a value in clear. Only the last needs a new hash.
                match = PasswordHash::check(typed, storedText);
                if (match == PasswordHash::Match::YesInClear)
                    hashed = PasswordHash::hash(typed);
            });
        } catch (...) {
            // The controls are unlocked before the error travels on; otherwise the dialog would
            // stay locked, with closing blocked as well.
            setChecking(false);
            m_txtPassword->setFocus(); // disabling the box took the focus away
            throw;
        }
        setChecking(false);
        if (match == PasswordHash::Match::No) {
            ModalSeam::msgBox(wrongPasswordText(), MsgBoxStyle::OKOnly, QStringLiteral("Anmeldung"));
            m_txtPassword->setFocus();
            // Moving to the start and then to the end with selection marks the whole text, so the
            // next key replaces the wrong password.
            m_txtPassword->home(false);
            m_txtPassword->end(true);
            return;
        }
        // The stored value is replaced while m_cn is still open and before the login is marked as
        // successful.
        if (match == PasswordHash::Match::YesInClear)
            StoreHashedPassword(typed, hashed);
        gLoginOK = true;
        m_blnOK = true;
        done(QDialog::Accepted);
    });
}

// Both arguments are passed to Procedure as secrets, unlike the plain parameters of the other
// methods.
void frmLogin::StoreHashedPassword(const QString &strPassword, const QString &strHashed)
{
    Procedure proc("[frmLogin] Private Sub StoreHashedPassword(strPassword As String, strHashed As String)",
                   {CallParam::secret("strPassword"), CallParam::secret("strHashed")});
    proc.run([&] { PasswordStore::replaceClearValue(*m_cn, m_strSession, strPassword, strHashed); });
}

// Disabling the controls does not stop Escape or the close box, so reject() and closeEvent() test
// m_checking themselves.
void frmLogin::setChecking(bool checking)
{
    m_checking = checking;
    m_txtPassword->setEnabled(!checking);
    m_cmdOK->setEnabled(!checking);
    m_cmdCancel->setEnabled(!checking);
}

// Also clears a gLoginOK left from an earlier login. m_blnOK needs no change, as it is false until
// cmdOK_Click succeeds.
void frmLogin::cmdCancel_Click()
{
    Procedure proc("[frmLogin] Private Sub cmdCancel_Click()");
    proc.run([&] {
        gLoginOK = false;
        QDialog::done(QDialog::Rejected);
    });
}

// QDialog calls this for Escape, which therefore behaves like the cancel button.
void frmLogin::reject()
{
    if (m_checking)
        return;
    cmdCancel_Click();
}

void frmLogin::closeEvent(QCloseEvent *event)
{
    // Dropped like the keys and clicks during a check.
    if (m_checking) {
        // Ignoring the event keeps the dialog open until the check has ended.
        event->ignore();
        return;
    }
    // The close box: no login, and the dialog hides instead of closing.
    Procedure proc("[frmLogin] Private Sub Form_QueryUnload(Cancel As Integer, UnloadMode As Integer)",
                   {{"UnloadMode", qint16(0)}, {"Cancel", qint16(0)}});
    proc.run([&] {
        m_blnOK = false;
        // Calls done() directly, so closing does not pass through cmdCancel_Click and leaves
        // gLoginOK as it was.
        QDialog::done(QDialog::Rejected);
    });
    event->accept();
}

// Puts the cursor in the password box each time the dialog is shown.
void frmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_txtPassword->setFocus();
}

// Reacts to the release of the left button on the picture; returning true ends the handling of
// that event. Everything else goes to the base class.
bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_Image1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Image1_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the help page from the program's own folder through ModalSeam.
void frmLogin::Image1_Click()
{
    Procedure proc("[frmLogin] Private Sub Image1_Click()");
    proc.run([&] { ModalSeam::shellOpen(ProgramFolder::path() + QStringLiteral("/help/index.htm")); });
}

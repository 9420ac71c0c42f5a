/*
 * Builds a small modeless window with logo, title, version and link, and closes it on a key, a
 * click or the button. The constructor lays out the controls and sets the event filter on them;
 * Form_Load fills in title and version, so it has to run before the window is shown. The filter
 * turns raw key and mouse events into calls of Form_KeyPress and Frame1_Click, which end in
 * close() just as the button's handler does. Closing also deletes the object, so whoever keeps a
 * pointer to it needs one that notices, such as QPointer.
 */
#include "frmSplash.h"

#include "AdminArt.h"
#include "Procedure.h"
#include "ProgramInfo.h"
#include "PropertyBag.h"
#include "URLLink.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

frmSplash::frmSplash(QWidget *parent)
    : QDialog(parent)
    , m_SSPanel1(new QFrame(this))
    , m_logo(new QLabel(m_SSPanel1))
    , m_lblProductName(new QLabel(this))
    , m_lblVersion(new QLabel(this))
    , m_URLLink1(new URLLink(this))
    , m_Frame1(new QFrame(this))
    , m_cmdClose(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QString());
    setAccessibleName(QStringLiteral("Info"));
    // The deletion is deferred to the event loop, so a handler that called close() can still
    // return through this object.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    m_SSPanel1->setFrameShape(QFrame::Panel);
    m_SSPanel1->setFrameShadow(QFrame::Raised);
    m_logo->setPixmap(QPixmap::fromImage(AdminArt::defaultLogo()).scaledToWidth(200, Qt::SmoothTransformation));
    m_logo->setAccessibleName(QStringLiteral("Logo"));
    auto *panelLayout = new QHBoxLayout(m_SSPanel1);
    panelLayout->addWidget(m_logo);

    m_lblProductName->setObjectName(QStringLiteral("lblProductName"));
    QFont productFont(QStringLiteral("Arial"));
    productFont.setPointSize(18);
    productFont.setBold(true);
    m_lblProductName->setFont(productFont);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_URLLink1->setObjectName(QStringLiteral("URLLink1"));
    m_URLLink1->readProperties(PropertyBag()); // the link's own text and address
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    m_Frame1->setFrameShape(QFrame::Box);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setDefault(true);

    auto *texts = new QVBoxLayout(m_Frame1);
    texts->addWidget(m_lblProductName);
    texts->addWidget(m_lblVersion);
    texts->addWidget(m_URLLink1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_SSPanel1);
    top->addWidget(m_Frame1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The window follows its layout's size hint, so it adapts when Form_Load puts text into the
    // still empty labels.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Keys reach the window before its controls, like clicks on the frame.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // findChildren() does not include the window itself, so it needs its own filter for keys that
    // arrive while no control has the focus.
    installEventFilter(this);

    connect(m_cmdClose, &QPushButton::clicked, this, &frmSplash::cmdClose_Click);
}

void frmSplash::Form_Load()
{
    Procedure proc("[frmSplash] Private Sub Form_Load()");
    proc.run([&] {
        m_lblVersion->setText(QStringLiteral("Version ") + ProgramInfo::versionText());
        m_lblProductName->setText(ProgramInfo::title());
    });
}

void frmSplash::Form_KeyPress(int KeyAscii)
{
    Procedure proc("[frmSplash] Private Sub Form_KeyPress(KeyAscii As Integer)", {{"KeyAscii", KeyAscii}});
    // Which key it was makes no difference here; the filter has already dropped those without a
    // character.
    proc.run([&] { close(); });
}

void frmSplash::cmdClose_Click()
{
    Procedure proc("[frmSplash] Private Sub cmdClose_Click()");
    proc.run([&] { close(); });
}

void frmSplash::Frame1_Click()
{
    Procedure proc("[frmSplash] Private Sub Frame1_Click()");
    proc.run([&] { close(); });
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Character keys, Enter and Escape, as a key press of the window would see them.
        const auto *key = static_cast<QKeyEvent *>(event);
        // Stays 0 for keys that carry no text, such as the arrows, Shift or F1; "a" gives 97.
        int ascii = 0;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            ascii = 13;
        else if (key->key() == Qt::Key_Escape)
            ascii = 27;
        else if (!key->text().isEmpty())
            ascii = key->text().at(0).unicode();
        // Returning true consumes the key: Space on the focused button closes the window here and
        // does not click the button as well.
        if (ascii != 0) {
            Form_KeyPress(ascii);
            return true;
        }
    } else if (watched == m_Frame1 && event->type() == QEvent::MouseButtonPress
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Only noted, not consumed: the press still goes on to the frame.
        m_framePressed = true;
    } else if (watched == m_Frame1 && event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Reads and clears the mark in one step, so one press allows at most one closing release.
        if (!std::exchange(m_framePressed, false))
            return false;
        Frame1_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

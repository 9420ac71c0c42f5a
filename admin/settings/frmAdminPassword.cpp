/*
 * Takes a new administrator password typed twice and hands it to AdminPassword::store. The
 * constructor builds the boxes and buttons, connects them and ends in Form_Load, which attaches
 * the text filters and opens m_cn. That connection has to be open before cmdSave_Click can store
 * through it, and Form_Unload closes it. Form_QueryUnload looks at the boxes themselves, so what
 * they still hold decides whether closing has to be asked about.
 */
#include "frmAdminPassword.h"

#include "AdminPassword.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "clsTextbox.h"
#include "modAdminGlobal.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace SettingsForm;

namespace {

// Hashing takes seconds on purpose: show it.
class BusyPointer
{
public:
    // Qt keeps override cursors on a stack, so this push needs exactly one pop. The destructor
    // does it, also when the guarded call throws.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    // A copy would pop a second time and take away a cursor that other code had set.
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

}

frmAdminPassword::frmAdminPassword(QWidget *parent)
    : SettingsWindow(parent)
{
    setObjectName(QStringLiteral("frmAdminPassword"));
    setWindowTitle(QStringLiteral("Administrator Passwort ändern"));

    txtPassword1 = lineEdit("txtPassword1", this, AdminPassword::MaxLength);
    txtPassword2 = lineEdit("txtPassword2", this, AdminPassword::MaxLength);
    for (QLineEdit *box : {txtPassword1, txtPassword2}) {
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
        // Removes the right-click menu with its clipboard entries; the shortcut keys are not
        // affected by this.
        box->setContextMenuPolicy(Qt::NoContextMenu);
    }
    cmdSave = button("cmdSave", QStringLiteral("Speichern"), this);
    cmdCancel = button("cmdCancel", QStringLiteral("Abbrechen"), this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label("lbl", QStringLiteral("neues Passwort"), txtPassword1, this), 0, 0);
    grid->addWidget(txtPassword1, 0, 1);
    grid->addWidget(label("Label1", QStringLiteral("neues Passwort (wiederholen)"), txtPassword2, this), 1, 0);
    grid->addWidget(txtPassword2, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);

    setTabOrder(txtPassword1, txtPassword2);
    setTabOrder(txtPassword2, cmdSave);
    setTabOrder(cmdSave, cmdCancel);
    txtPassword1->setFocus();

    connectButtons(cmdSave, cmdCancel);

    Form_Load();
}

void frmAdminPassword::Form_Load()
{
    Procedure proc("[frmAdminPassword] Private Sub Form_Load()");
    proc.run([&] {
        // With only two boxes, each is the other's neighbour in both directions, so both neighbour
        // arguments name the same box.
        m_flt1 = filter(txtPassword1, QString(), txtPassword2, txtPassword2);
        m_flt2 = filter(txtPassword2, QString(), txtPassword1, txtPassword1);
        // Set before the connection is opened, so the flag holds even if open throws.
        m_blnAskOnClose = true;
        m_cn.open(gConnectionString);
    });
}

void frmAdminPassword::cmdSave_Click()
{
    Procedure proc("[frmAdminPassword] Private Sub cmdSave_Click()");
    proc.run([&] {
        // Agreement is checked before length, so two different overlong entries get the message
        // about differing input. After that, measuring the first entry is enough.
        const QString first = m_flt1->Text();
        if (!AdminPassword::entriesAgree(first, m_flt2->Text())) {
            ModalSeam::msgBox(QStringLiteral("Passwordeingaben sind unterschiedlich oder leer!"),
                              MsgBoxStyle::OKOnly | MsgBoxStyle::Exclamation);
            txtPassword1->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Typing stops at the limit; a paste or a set-text arrives whole and is refused here
        // rather than cut: a password nobody typed could never be given at the login.
        if (first.size() > AdminPassword::MaxLength) {
            ModalSeam::msgBox(AdminPassword::tooLongText(), MsgBoxStyle::OKOnly | MsgBoxStyle::Exclamation);
            txtPassword1->setFocus(Qt::OtherFocusReason);
            return;
        }
        bool stored = false;
        {
            // The inner block ends the wait cursor as soon as store returns or throws, before the
            // window goes on to close.
            const BusyPointer busy;
            stored = AdminPassword::store(m_cn, first);
        }
        // A failed save keeps the window and its entries; the old password stays in force.
        if (!stored)
            return;
        // Emptied before closing: with both boxes empty, the condition that Form_QueryUnload
        // passes to keepOpen is false.
        txtPassword1->clear();
        txtPassword2->clear();
        closeSaved();
    });
}

void frmAdminPassword::cmdCancel_Click()
{
    Procedure proc("[frmAdminPassword] Private Sub cmdCancel_Click()");
    proc.run([&] { closeFromCode(); });
}

void frmAdminPassword::Form_QueryUnload(qint16 &Cancel, qint16 UnloadMode)
{
    Procedure proc("[frmAdminPassword] Private Sub Form_QueryUnload(Cancel As Integer, UnloadMode As Integer)",
                   {{"UnloadMode", UnloadMode}, {"Cancel", Cancel}});
    proc.run([&] {
        // There is no loaded value to compare with, so a single character in either box counts as
        // unsaved input.
        if (keepOpen(!txtPassword1->text().isEmpty() || !txtPassword2->text().isEmpty()))
            Cancel = 1;
    });
}

void frmAdminPassword::Form_Unload(qint16 &Cancel)
{
    // An exception from the entry record or from close ends here, and Cancel keeps the value it
    // came with.
    try {
        const Procedure entry("[frmAdminPassword] Private Sub Form_Unload(Cancel As Integer)", {{"Cancel", Cancel}});
        m_cn.close();
    } catch (...) {
    }
}

#pragma once

#include "DbConnection.h"
#include "SettingsForm.h"

class QLineEdit;
class clsTextbox;
class QPushButton;

// "Administrator Passwort ändern": sets the password the program's start asks for. The new
// password is stored only hashed and never shown or recorded.
class frmAdminPassword : public SettingsWindow
{
    Q_OBJECT

public:
    explicit frmAdminPassword(QWidget *parent = nullptr);

private:
    void Form_Load();
    void cmdSave_Click() override;
    void cmdCancel_Click() override;
    void Form_QueryUnload(qint16 &Cancel, qint16 UnloadMode) override;
    void Form_Unload(qint16 &Cancel) override;

    DbConnection m_cn;

    QLineEdit *txtPassword1;
    QLineEdit *txtPassword2;
    QPushButton *cmdSave;
    QPushButton *cmdCancel;
    clsTextbox *m_flt1 = nullptr;
    clsTextbox *m_flt2 = nullptr;
};

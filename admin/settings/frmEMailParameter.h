#pragma once

#include "DbConnection.h"
#include "MailSettings.h"
#include "SettingsForm.h"

class QLineEdit;
class clsTextbox;
class QPushButton;

// "E-Mail Parameter": the SMTP server, port, account and sender the watcher sends its e-mail
// with. The watcher reads them at its next start.
class frmEMailParameter : public SettingsWindow
{
    Q_OBJECT

public:
    explicit frmEMailParameter(QWidget *parent = nullptr);

private:
    void Form_Load();
    void cmdSave_Click() override;
    void cmdCancel_Click() override;
    void Form_QueryUnload(qint16 &Cancel, qint16 UnloadMode) override;
    void Form_Unload(qint16 &Cancel) override;

    MailSettings::Texts shownTexts() const;

    DbConnection m_cn;
    MailSettings::Texts m_loaded;

    QPushButton *cmdCancel;
    QPushButton *cmdSave;
    QLineEdit *txtSMTPServer;
    QLineEdit *txtSMTPPort;
    QLineEdit *txtKontoname;
    QLineEdit *txtMailAdresse;
    QLineEdit *txtName;
    clsTextbox *m_fltServer = nullptr;
    clsTextbox *m_fltPort = nullptr;
    clsTextbox *m_fltKontoname = nullptr;
    clsTextbox *m_fltMailAdresse = nullptr;
    clsTextbox *m_fltName = nullptr;
};

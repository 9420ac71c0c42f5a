#pragma once

#include "Recordset.h"

#include <QDialog>

#include <memory>

class DbConnection;
class QLabel;
class QLineEdit;
class QPushButton;

// The password dialog: asks for the password of one name of _PassWord, modal, centred on the
// screen. Login() starts afresh every time and returns True only after a matching password.
class frmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit frmLogin(QWidget *parent = nullptr);
    ~frmLogin() override;

    bool Login(const QString &strSessionType);

    QLabel *lblLabels(int index) const { return index == 0 ? m_lblUser : m_lblPassword; }
    QLineEdit *txtUserName() const { return m_txtUserName; }
    QLineEdit *txtPassword() const { return m_txtPassword; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QLabel *Image1() const { return m_Image1; }

    void cmdOK_Click();
    void cmdCancel_Click();
    void Image1_Click();

    static QString wrongPasswordText();

public slots:
    void reject() override; // Escape

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void StoreHashedPassword(const QString &strPassword, const QString &strHashed);
    // While the password is checked (on a thread of its own, the pointer busy) nothing in the
    // dialog starts another check or ends the dialog: keys and clicks meanwhile are dropped.
    void setChecking(bool checking);

    QLabel *m_lblUser;
    QLineEdit *m_txtUserName;
    QLabel *m_lblPassword;
    QLineEdit *m_txtPassword;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
    QLabel *m_Image1;

    bool m_blnOK = false;
    bool m_checking = false;
    // The name this dialog asks for, its own: a second login opened while this one waits (a tool
    // button clicked meanwhile) asks for another.
    QString m_strSession;
    std::unique_ptr<DbConnection> m_cn;
    Recordset m_rs;
};

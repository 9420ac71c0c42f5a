#pragma once

#include "DbConnection.h"
#include "SettingsForm.h"
#include "TelephoneSettings.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class clsTextbox;
class QPushButton;

// "Telefoneinstellungen": the row lfdNr 1 of Telefon (of which the watcher uses the SMS retry
// limit) and the SMS services' setup. The setup writes SMS.ini only: the administration
// program never starts the SMS component, which would take the watcher's delivery reports.
class frmTelephone : public SettingsWindow
{
    Q_OBJECT

public:
    explicit frmTelephone(QWidget *parent = nullptr);

private:
    void Form_Load();
    void cmdSave_Click() override;
    void cmdCancel_Click() override;
    void Command1_Click();
    void Form_QueryUnload(qint16 &Cancel, qint16 UnloadMode) override;
    void Form_Unload(qint16 &Cancel) override;

    TelephoneSettings::Texts shownTexts() const;

    DbConnection gcnTelephone;
    // The row as loaded stays the reference for the close question, also after a failed save.
    TelephoneSettings::Texts m_loaded;

    QGroupBox *fraTelMisc;
    QCheckBox *chkPrefix;
    QLineEdit *txtPrefix;
    QLineEdit *txtWaveCom;
    QGroupBox *Frame2;
    QLineEdit *txtRedial;
    QLineEdit *txtGap;
    QPushButton *Command1;
    QPushButton *cmdSave;
    QPushButton *cmdCancel;
    clsTextbox *m_fltPrefix = nullptr;
    clsTextbox *m_fltWaveCom = nullptr;
    clsTextbox *m_fltRedial = nullptr;
    clsTextbox *m_fltGap = nullptr;
};

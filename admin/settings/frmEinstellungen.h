#pragma once

#include "DbConnection.h"
#include "IntervalSettings.h"
#include "SettingsForm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// "allgemeine Einstellungen": the periods of the watcher's trigger checks and dispatch, and the
// flag "Sammelmeldungen aktivieren". The watcher reads them at its next start.
class frmEinstellungen : public SettingsWindow
{
    Q_OBJECT

public:
    explicit frmEinstellungen(QWidget *parent = nullptr);

private:
    void Form_Load();
    void cmdSave_Click() override;
    void cmdCancel_Click() override;
    void Form_QueryUnload(qint16 &Cancel, qint16 UnloadMode) override;
    void Form_Unload(qint16 &Cancel) override;

    IntervalSettings::Texts shownTexts() const;

    DbConnection m_cn;
    IntervalSettings::Texts m_loaded;

    QPushButton *cmdCancel;
    QPushButton *cmdSave;
    QLineEdit *txtFehlerintervall;
    QLineEdit *txtMeldungsintervall;
    QCheckBox *chkSammelfehler;
};

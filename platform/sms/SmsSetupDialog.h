#pragma once

#include "SmsSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// The SMS component's own setup dialog: edits the list of services and their spool folders in
// SMS.ini. Problems are shown inside the dialog, never in a box of their own.
// Child widgets carry object names (services, name, type, outgoing, checked, sent, failed, reports,
// report, countryCode, add, remove, problem) for whoever drives the dialog from code.
class SmsSetupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SmsSetupDialog(const QString &settingsFolder, QWidget *parent = nullptr);

    // The services as currently edited.
    QList<SmsService> services();
    // Checks and writes SMS.ini; on failure the reason is shown and returned in problem().
    bool saveSettings();
    QString problem() const;

    void addService();
    void removeCurrentService();

public slots:
    void accept() override;

private:
    void storeForm();
    void showService(int row);
    // Sizes the dialog to show the folders of the service shown whole, within the screen.
    void fitFolders();

    QString m_folder;
    SmsSettings m_settings;
    QList<SmsService> m_services;
    int m_row = -1;
    bool m_sized = false;

    QListWidget *m_list;
    QLineEdit *m_name;
    QComboBox *m_type;
    QLineEdit *m_outgoing;
    QLineEdit *m_checked;
    QLineEdit *m_sent;
    QLineEdit *m_failed;
    QLineEdit *m_reports;
    QCheckBox *m_report;
    QLineEdit *m_countryCode;
    QLabel *m_problem;
};

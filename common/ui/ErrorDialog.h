#pragma once

#include "ProblemReport.h"

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

// The window of ErrPtnr: five frames stacked by ArrangeDialog (sizes in twips, 15 per pixel),
// the four report actions and the continuation buttons. Shown only through ErrPtnr::OnError
// (ErrorWindow.cpp).
class ErrorDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int TwipsPerPixel = 15;
    static constexpr int px(int twips) { return twips / TwipsPerPixel; }

    explicit ErrorDialog(QWidget *parent = nullptr);

    // The error handler's window while it exists: null until the first error, and after the
    // window system closed it.
    static ErrorDialog *current();

    void setErrorValues(const QStringList &values);
    QStringList errorValues() const;
    void setCallStack(const QStringList &lines);

    void ArrangeDialog(int ContBits);
    void BuildProblemReport(QString &Report) const;

    void cmdContinue_Click(int Index);
    void cmdProtocol_Click(int Index);

    // True once the window was closed by the window system instead of a continuation button.
    bool closedBySystem() const { return m_closedBySystem; }

signals:
    void answered(int answer);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void fitErrorDescription();
    ProblemReportData reportData() const;
    void centreOnScreen();
    void printReport(const QString &report);
    void saveReport(const QString &report);
    void mailReport(const QString &report);
    void openSupportPage(const QString &report);

    QGroupBox *m_framComment;
    QGroupBox *m_framFehler;
    QGroupBox *m_framProtocol;
    QGroupBox *m_framCallStack;
    QGroupBox *m_framContinue;
    QLabel *m_lblComment;
    QList<QLabel *> m_lblError;
    QList<QLabel *> m_lblErrTitel;
    QList<QPushButton *> m_cmdProtocol;
    QList<QPushButton *> m_cmdContinue;
    QListWidget *m_lstCallStack;
    bool m_closedBySystem = false;
    bool m_closing = false;
};

#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class URLLink;

// The information window: program title, version and the maker's web link. Modeless, separate
// from the main window; any key, "OK" or a click on the frame closes it.
class frmSplash : public QDialog
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);

    QFrame *SSPanel1() const { return m_SSPanel1; }
    QLabel *lblProductName() const { return m_lblProductName; }
    QLabel *lblVersion() const { return m_lblVersion; }
    URLLink *URLLink1() const { return m_URLLink1; }
    QFrame *Frame1() const { return m_Frame1; }
    QPushButton *cmdClose() const { return m_cmdClose; }

    void Form_Load();
    void Form_KeyPress(int KeyAscii);
    void cmdClose_Click();
    void Frame1_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *m_SSPanel1;
    QLabel *m_logo;
    QLabel *m_lblProductName;
    QLabel *m_lblVersion;
    URLLink *m_URLLink1;
    QFrame *m_Frame1;
    QPushButton *m_cmdClose;
    // A click on the frame is a press and a release there; the link takes its own press, and
    // the release that follows it must not close the window.
    bool m_framePressed = false;
};

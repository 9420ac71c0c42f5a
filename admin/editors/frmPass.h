#pragma once

#include <QWidget>

class EditGrid;
class QFrame;
class QLabel;
class QPushButton;

// Every password of _PassWord in a grid. Stored values are never shown: each row shows the
// same mask, and a row whose password cell still holds the mask (or nothing) keeps its stored
// password. New values are stored hashed. No menu or button opens this window.
class frmPass : public QWidget
{
    Q_OBJECT

public:
    explicit frmPass(QWidget *parent = nullptr);
    ~frmPass() override;

    // What the password cells show in place of every stored value.
    static QString mask() { return QStringLiteral("********"); }

    EditGrid *grdPass() const { return m_grdPass; }
    QPushButton *cmdSave() const { return m_cmdSave; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QFrame *fraGov() const { return m_fraGov; }

    bool Form_Load();
    void cmdSave_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Unload();

    QFrame *m_fraGov;
    QLabel *m_lblPass;
    EditGrid *m_grdPass;
    QPushButton *m_cmdSave;
    QPushButton *m_cmdCancel;
    bool m_loaded = false;
};

#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
class clsTextbox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the settings windows and the password dialog share: their widgets built the same way,
// and the one question before changes are discarded.
namespace SettingsForm {

QLabel *label(const char *objectName, const QString &text, QWidget *buddy, QWidget *parent);
// A box that shows whatever is set into it whole: QLineEdit's own length limit would cut a
// longer stored value on loading, and a later save would store the cut value nobody typed. Its
// size hint holds its text (FittingLineEdit), so the window opens wide enough for its values.
// `typingLimit` (0: none) holds for typed characters only; a save checks the value itself.
QLineEdit *lineEdit(const char *objectName, QWidget *parent, int typingLimit = 0);
QPushButton *button(const char *objectName, const QString &caption, QWidget *parent);
QCheckBox *checkBox(const char *objectName, const QString &caption, QWidget *parent);

// Binds a keystroke filter to `box` the way these windows all do: Enter moves on; `include`
// (when not empty) is the set of allowed characters; cursor Up/Down go to the neighbours given.
clsTextbox *filter(QLineEdit *box, const QString &include = QString(), QWidget *up = nullptr,
                   QWidget *down = nullptr);

// 0 or 1, as a check box value.
int checkValue(const QCheckBox *box);
void setCheckValue(QCheckBox *box, int value);

// "Wollen Sie die Änderungen wirklich verwerfen?" with OK and Cancel, no icon, the program's
// title; true only for OK.
bool confirmDiscard();

// Shows why a value was refused and puts the focus into its box (found by object name).
void refuse(QWidget *window, const QString &field, const QString &message);

}

// The closing protocol of these windows: every way of closing asks Form_QueryUnload first;
// a closing it lets through runs Form_Unload. The window is deleted once closed.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsWindow(QWidget *parent = nullptr);

    // Unload modes as the closing reports them: the close box (or the main window closing its
    // children), or the window's own code.
    enum UnloadMode : qint16 { FormControlMenu = 0, FormCode = 1 };

protected:
    // Closes from code (the window's own buttons).
    bool closeFromCode();
    // After a successful save: closes without the question.
    void closeSaved();
    // The close question, asked only while asking is on and something changed; true keeps the
    // window open.
    bool keepOpen(bool changed);
    // The window's save and cancel buttons run its handlers.
    void connectButtons(QPushButton *save, QPushButton *cancel);
    virtual void cmdSave_Click() = 0;
    virtual void cmdCancel_Click() = 0;
    virtual void Form_QueryUnload(qint16 &Cancel, qint16 UnloadMode) = 0;
    virtual void Form_Unload(qint16 &Cancel) = 0;

    void closeEvent(QCloseEvent *event) override;

    bool m_blnAskOnClose = true;

private:
    bool m_fromCode = false;
};

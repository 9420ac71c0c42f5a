#pragma once

#include "KeystrokeRules.h"

#include <QColor>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QStringList>

class KeyHook;
class QWidget;
struct KeyAsciiArgs;
struct KeyCodeArgs;

// Input rules for one text box: allowed and forbidden characters, forced case, a replace
// table, Enter as a move to the next control, cursor Up/Down to two neighbours, a list of
// allowed whole values checked when the box loses the focus, and the whole text selected
// when it gets the focus. The window makes one per box in its Form_Load, binds the box with
// Item and sets the rules (before or after binding).
//
// The rules hold for every way text enters the box: typed keys, input methods, paste (by key,
// context menu or middle click) and drop. Pasted or dropped text goes in whole or, when any
// character of it is refused, not at all, with one beep. Beeps go through ModalSeam::beep().
class clsTextbox : public QObject
{
    Q_OBJECT

public:
    explicit clsTextbox(QObject *parent = nullptr);
    ~clsTextbox() override;

    // Binds the box (its events arrive here from now on) and keeps its back colour.
    void Item(QLineEdit *PI_txtTextbox);
    void CursorUpCtl(QWidget *PI_ctlValue);
    void CursorDownCtl(QWidget *PI_ctlValue);
    void Include(const QString &PI_szInclude);
    // Stores the text and writes it into the bound box.
    void Text(const QString &PI_strText);
    // The bound box's text (also stored); an error when no box is bound.
    QString Text();
    void Exclude(const QString &PI_szExclude);
    void LeaveOnReturn(bool PI_bLeaveOnReturn);
    void Uppercase(bool PI_bValue);
    void Lowercase(bool PI_bValue);
    // Appends an allowed whole value.
    void Add(const QString &PI_szValue);
    void ReplaceMode(bool PI_fValue);
    void ReplaceIdentifier(const QString &PI_strValue);
    void AddReplaceEntry(qint16 PI_nOriginalAsciiCode, qint16 PI_nReplaceAsciiCode);
    void ClearReplaceEntries();
    // Empties the allowed values; the box keeps its colour.
    void ClearEntries();

    QLineEdit *box() const { return m_TextBox; }
    const KeystrokeRules &rules() const { return m_rules; }

private:
    void m_TextBox_KeyPress(KeyAsciiArgs *args);
    void m_TextBox_GotFocus();
    void m_TextBox_LostFocus();
    void m_TextBox_KeyUp(KeyCodeArgs *args);
    bool insertedText(QString &text, int position);
    void unbind();

    QPointer<QLineEdit> m_TextBox;
    QPointer<KeyHook> m_hook;
    KeystrokeRules m_rules;
    bool m_leaveOnReturn = false;
    QStringList m_entries;
    QColor m_backColor;
    QPointer<QWidget> m_cursorDown;
    QPointer<QWidget> m_cursorUp;
    QString m_text;
};

#pragma once

#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QEvent;
class QInputMethodEvent;
class QKeyEvent;
class QWidget;

// Key codes and shift bits of the key events, with their familiar values.
namespace KeyCodes {
constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Menu = 18;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int F1 = 112;
}

namespace ShiftBits {
constexpr int Shift = 1;
constexpr int Ctrl = 2;
constexpr int Alt = 4;
}

// KeyDown / KeyUp: the key's code and the shift bits. Setting keyCode to 0 in KeyDown
// swallows the key (no KeyPress, the control never sees it).
struct KeyCodeArgs
{
    int keyCode = 0;
    int shift = 0;
};

// KeyPress: the character's code. 0 swallows the key; another code puts that character in
// place of the typed one (8 acts as Backspace, 9 as Tab, 13 as Enter).
struct KeyAsciiArgs
{
    int keyAscii = 0;
};

// The key and focus events of one logical control: a line edit, an editable combo (with its
// edit field) or a grid view. Attach with KeyHook::of(widget); every party (the window, a
// filter class) connects to the same hook, in the order it wants the events.
//
// Per keystroke: KeyDown(keyCode, shift), then KeyPress(keyAscii) when the key gives a
// character, then KeyUp on release (not for auto-repeat). KeyAscii is the character's code;
// Backspace 8, Enter 13, Escape 27 and Ctrl+A..Z 1..26 come from key and modifiers. Delete,
// the arrows, Insert, Home/End, Page keys and F-keys give no KeyPress; neither do Alt or
// other Ctrl combinations. Tab moves the focus without any event unless setTabIsKey(true)
// (grids, which move between their own cells); then it gives KeyPress 9. Text an input
// method commits goes through KeyPress character by character.
//
// Text that enters the edit field in any other way (paste by key or context menu, middle
// click, drop, undo) goes through the insert filter: it may change the text or refuse it, in
// which case the field keeps what it had.
//
// GotFocus / LostFocus fire once per move of the focus into or out of the control within its
// window; its own popups (a combo's list, the context menu), its children and editors, and
// other windows (a message box) do not count.
class KeyHook : public QObject
{
    Q_OBJECT

public:
    // The inserted text and where it went (its position in the new text). Return false to
    // refuse it; change `text` to insert something else instead.
    using InsertFilter = std::function<bool(QString &text, int position)>;

    // The hook of `target`, made on first use. Its edit field is the target itself (a line
    // edit) or an editable combo's line edit.
    static KeyHook *of(QWidget *target);

    QWidget *target() const { return m_target; }
    QLineEdit *editField() const { return m_edit; }

    // A widget that edits for the control (a grid's cell editor): its keys and input-method
    // text count as the control's, a line edit becomes the edit field while it lives, and
    // the focus moving between it and the control is no move out of the control.
    void attachEditor(QWidget *editor);

    void setTabIsKey(bool on) { m_tabIsKey = on; }
    bool tabIsKey() const { return m_tabIsKey; }
    void setInsertFilter(InsertFilter filter) { m_insertFilter = std::move(filter); }

    // Gives the focus back to the control once the current focus change has settled. A
    // control that loses the focus because another one takes it back cannot take it back in
    // turn: two controls never pass the focus to and fro.
    void takeFocusBack();

    // The key code of a Qt key (Windows virtual-key values), 0 for keys without one.
    static int keyCodeOf(int qtKey);
    // KeyAscii of a key event, or -1 when the key gives no KeyPress.
    static int keyAsciiOf(const QKeyEvent &event, bool tabIsKey);
    static int shiftOf(Qt::KeyboardModifiers modifiers);

signals:
    void KeyDown(KeyCodeArgs *args);
    void KeyPress(KeyAsciiArgs *args);
    void KeyUp(KeyCodeArgs *args);
    void GotFocus();
    void LostFocus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyHook(QWidget *target, QLineEdit *edit);

    bool keyPressed(QWidget *receiver, QKeyEvent *event);
    bool inputMethod(QWidget *receiver, QInputMethodEvent *event);
    void deliverCharacter(QWidget *receiver, int keyAscii);
    // Hands the event to the control past this filter; `typing` marks the control's edit as
    // the keystroke's own.
    void deliver(QWidget *receiver, QEvent *event, bool typing = false);
    void setEditField(QLineEdit *edit);
    bool isInside(const QWidget *widget) const;
    void focusChanged(QWidget *old, QWidget *now);
    void textChanged();
    void textEdited(const QString &text);

    QWidget *m_target;
    QPointer<QLineEdit> m_edit;
    QPointer<QLineEdit> m_baseEdit;
    QList<QWidget *> m_editors;
    bool m_tabIsKey = false;
    bool m_hasFocus = false;
    QEvent *m_passing = nullptr; // the event being handed on passes the filter untouched
    int m_typing = 0;          // a keystroke's own edit is under way
    bool m_restoring = false;
    QString m_previousText;
    QString m_currentText;
    InsertFilter m_insertFilter;
};

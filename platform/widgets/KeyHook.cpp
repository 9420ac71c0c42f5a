/*
 * Reports a control's keys, input method text and focus changes as signals, and lets slots change
 * or refuse a character before the control gets it. keyPressed() emits KeyDown, then KeyPress per
 * character, and sends the result on through deliver(), which marks the event in m_passing so that
 * eventFilter() does not handle it twice. Edits that were not typed, such as a paste, are caught
 * afterwards: textChanged() keeps the text before and after, and textEdited() works out what was
 * inserted and asks the insert filter.
 */
#include "KeyHook.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QTimer>
#include <QWidget>

namespace {

// One reclaim of the focus at a time; while it runs, the control it takes the focus from
// cannot reclaim it in turn.
bool s_reclaimPending = false;
bool s_reclaiming = false;

QList<char32_t> codePoints(const QString &text)
{
    QList<char32_t> codes;
    for (char32_t c : text.toUcs4())
        codes << c;
    return codes;
}

bool isTextCode(int code)
{
    return code >= 32 && code != 127;
}

QString textOf(int code)
{
    const char32_t c = static_cast<char32_t>(code);
    return QString::fromUcs4(&c, 1);
}

class PassingEvent
{
public:
    // m_previous reads the slot before the body overwrites it. Putting it back on destruction
    // keeps the outer event marked when one delivery starts inside another.
    PassingEvent(QEvent *&slot, QEvent *event) : m_slot(slot), m_previous(slot) { slot = event; }
    ~PassingEvent() { m_slot = m_previous; }
    PassingEvent(const PassingEvent &) = delete;
    PassingEvent &operator=(const PassingEvent &) = delete;

private:
    QEvent *&m_slot;
    QEvent *m_previous;
};

} // namespace

KeyHook::KeyHook(QWidget *target, QLineEdit *edit) : QObject(target), m_target(target), m_baseEdit(edit)
{
    setObjectName(QStringLiteral("KeyHook"));
    target->installEventFilter(this);
    // A control that already has the focus starts as the current one, so leaving it gives
    // LostFocus without an earlier GotFocus.
    m_hasFocus = isInside(QApplication::focusWidget());
    connect(qApp, &QApplication::focusChanged, this, &KeyHook::focusChanged);
    setEditField(edit);
}

void KeyHook::setEditField(QLineEdit *edit)
{
    if (m_edit)
        disconnect(m_edit, nullptr, this, nullptr);
    m_edit = edit;
    // Both texts start from the new field, so that its first edit is not compared with the text of
    // the field before.
    m_currentText = edit ? edit->text() : QString();
    m_previousText = m_currentText;
    if (edit) {
        connect(edit, &QLineEdit::textChanged, this, &KeyHook::textChanged);
        connect(edit, &QLineEdit::textEdited, this, &KeyHook::textEdited);
    }
}

void KeyHook::attachEditor(QWidget *editor)
{
    if (!editor || m_editors.contains(editor))
        return;
    m_editors << editor;
    editor->installEventFilter(this);
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        setEditField(edit);
    // When an attached line edit goes away, the insert filter returns to the field given at
    // construction. The pointer serves for comparison here, as the editor is already being
    // destroyed.
    connect(editor, &QObject::destroyed, this, [this, editor] {
        m_editors.removeAll(editor);
        if (m_edit == nullptr || m_edit == editor)
            setEditField(m_baseEdit);
    });
}

bool KeyHook::isInside(const QWidget *widget) const
{
    // Across windows too: a combo's list and a context menu are popups of the control.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == m_target || m_editors.contains(const_cast<QWidget *>(w)))
            return true;
    }
    return false;
}

void KeyHook::focusChanged(QWidget *old, QWidget *now)
{
    Q_UNUSED(old)
    if (!now)
        return; // the program lost the focus to another one: the control stays the current one
    if (isInside(now)) {
        if (!m_hasFocus) {
            m_hasFocus = true;
            emit GotFocus();
        }
        return;
    }
    // Another window (a message box, a dialog) leaves the control current in its own window.
    if (m_hasFocus && now->window() == m_target->window()) {
        m_hasFocus = false;
        emit LostFocus();
    }
}

KeyHook *KeyHook::of(QWidget *target)
{
    if (!target)
        return nullptr;
    // Direct children alone are searched: a hook on a nested widget, such as a combo box's line
    // edit, belongs to that widget.
    if (auto *hook = target->findChild<KeyHook *>(QString(), Qt::FindDirectChildrenOnly))
        return hook;
    QLineEdit *edit = qobject_cast<QLineEdit *>(target);
    if (!edit) {
        if (auto *combo = qobject_cast<QComboBox *>(target))
            edit = combo->lineEdit();
    }
    return new KeyHook(target, edit);
}

int KeyHook::shiftOf(Qt::KeyboardModifiers modifiers)
{
    int shift = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        shift |= ShiftBits::Shift;
    if (modifiers.testFlag(Qt::ControlModifier))
        shift |= ShiftBits::Ctrl;
    if (modifiers.testFlag(Qt::AltModifier))
        shift |= ShiftBits::Alt;
    return shift;
}

// Gives 0 for a key without a code here. Backtab gives the same code as Tab, so the direction
// shows in the shift bits alone.
int KeyHook::keyCodeOf(int qtKey)
{
    using namespace KeyCodes;
    switch (qtKey) {
    case Qt::Key_Backspace:
        return Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Return;
    case Qt::Key_Shift:
        return KeyCodes::Shift;
    case Qt::Key_Control:
        return Control;
    case Qt::Key_Alt:
        return Menu;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return Escape;
    case Qt::Key_Space:
        return Space;
    case Qt::Key_PageUp:
        return PageUp;
    case Qt::Key_PageDown:
        return PageDown;
    case Qt::Key_End:
        return End;
    case Qt::Key_Home:
        return Home;
    case Qt::Key_Left:
        return Left;
    case Qt::Key_Up:
        return Up;
    case Qt::Key_Right:
        return Right;
    case Qt::Key_Down:
        return Down;
    case Qt::Key_Insert:
        return Insert;
    case Qt::Key_Delete:
        return KeyCodes::Delete;
    default:
        break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return F1 + (qtKey - Qt::Key_F1);
    // Letters and digits have the same values; punctuation keys the codes of the US layout's
    // keys (never a value of the keys above: a full stop is not Delete).
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    switch (qtKey) {
    case Qt::Key_Semicolon:
        return 186;
    case Qt::Key_Equal:
        return 187;
    case Qt::Key_Comma:
        return 188;
    case Qt::Key_Minus:
        return 189;
    case Qt::Key_Period:
        return 190;
    case Qt::Key_Slash:
        return 191;
    case Qt::Key_QuoteLeft:
        return 192;
    case Qt::Key_BracketLeft:
        return 219;
    case Qt::Key_Backslash:
        return 220;
    case Qt::Key_BracketRight:
        return 221;
    case Qt::Key_Apostrophe:
        return 222;
    default:
        return 0;
    }
}

// Gives the code for KeyPress, or -1 where the key has none and the caller leaves the event to its
// normal path. Where the text has several characters the first decides; the callers then go
// through the whole text.
int KeyHook::keyAsciiOf(const QKeyEvent &event, bool tabIsKey)
{
    const int key = event.key();
    switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return -1;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return -1;
    const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
    const bool alt = event.modifiers().testFlag(Qt::AltModifier);
    switch (key) {
    case Qt::Key_Backspace:
        return ctrl || alt ? -1 : KeyCodes::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return tabIsKey && !ctrl && !alt ? KeyCodes::Tab : -1;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return alt ? -1 : (ctrl ? 10 : KeyCodes::Return);
    case Qt::Key_Escape:
        return KeyCodes::Escape;
    default:
        break;
    }
    // Ctrl+C gives 67 - 65 + 1 = 3. Ctrl and Alt together fall through to the text below, because
    // Windows reports AltGr that way and it types characters such as @ on a German layout.
    if (ctrl && !alt)
        return key >= Qt::Key_A && key <= Qt::Key_Z ? key - Qt::Key_A + 1 : -1;
    if (alt && !ctrl)
        return -1;
    const QList<char32_t> codes = codePoints(event.text());
    if (codes.isEmpty() || !isTextCode(static_cast<int>(codes.first())))
        return -1;
    return static_cast<int>(codes.first());
}

bool KeyHook::eventFilter(QObject *watched, QEvent *event)
{
    if (event == m_passing)
        return false;
    auto *receiver = qobject_cast<QWidget *>(watched);
    if (!receiver || (receiver != m_target && !m_editors.contains(receiver)))
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPressed(receiver, static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat())
            return false;
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !m_tabIsKey)
            return false;
        KeyCodeArgs args{keyCodeOf(key->key()), shiftOf(key->modifiers())};
        emit KeyUp(&args);
        return false;
    }
    case QEvent::InputMethod:
        return inputMethod(receiver, static_cast<QInputMethodEvent *>(event));
    default:
        return false;
    }
}

bool KeyHook::keyPressed(QWidget *receiver, QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && !m_tabIsKey)
        return false;
    const int code = keyCodeOf(event->key());
    KeyCodeArgs down{code, shiftOf(event->modifiers())};
    emit KeyDown(&down);
    // A KeyDown slot that zeroes the code stops the key before any KeyPress. A code that was 0
    // from the start is excepted, or keys unknown to keyCodeOf() would be swallowed.
    if (code != 0 && down.keyCode == 0)
        return true;

    // Read from the event, not from down.keyCode: changing the key code to a value other than 0
    // has no effect on what is typed.
    const int ascii = keyAsciiOf(*event, m_tabIsKey);
    if (ascii < 0)
        return false;
    if (!isTextCode(ascii)) {
        KeyAsciiArgs press{ascii};
        emit KeyPress(&press);
        // Ctrl+V arrives here as 22. It is delivered as not typed, so the pasted text still goes
        // to the insert filter; Backspace counts as typed.
        if (press.keyAscii == ascii)
            deliver(receiver, event, ascii == KeyCodes::Back);
        else if (press.keyAscii != 0)
            deliverCharacter(receiver, press.keyAscii);
        event->accept();
        return true;
    }
    // A key may give more than one character (dead keys, compose): one KeyPress each.
    QString typed;
    bool changed = false;
    for (char32_t c : codePoints(event->text())) {
        KeyAsciiArgs press{static_cast<int>(c)};
        emit KeyPress(&press);
        if (press.keyAscii != static_cast<int>(c))
            changed = true;
        if (press.keyAscii != 0)
            typed += textOf(press.keyAscii);
    }
    // Unchanged text goes on with its original event. If 'a' (97) became 'A' (65), or one
    // character of several was refused, the resulting ones are sent singly as new presses.
    if (!changed) {
        deliver(receiver, event, true);
    } else {
        for (char32_t c : codePoints(typed))
            deliverCharacter(receiver, static_cast<int>(c));
    }
    event->accept();
    return true;
}

// Text still being composed passes by; committed text is checked, and control characters are
// dropped from it. A changed result goes out in a new event with the same preedit text, attributes
// and replacement range, even when no character is left.
bool KeyHook::inputMethod(QWidget *receiver, QInputMethodEvent *event)
{
    if (event->commitString().isEmpty())
        return false;
    QString committed;
    for (char32_t c : codePoints(event->commitString())) {
        KeyAsciiArgs press{static_cast<int>(c)};
        emit KeyPress(&press);
        if (isTextCode(press.keyAscii))
            committed += textOf(press.keyAscii);
    }
    if (committed == event->commitString()) {
        deliver(receiver, event, true);
        return true;
    }
    QInputMethodEvent replaced(event->preeditString(), event->attributes());
    replaced.setCommitString(committed, event->replacementStart(), event->replacementLength());
    deliver(receiver, &replaced, true);
    event->accept();
    return true;
}

void KeyHook::deliverCharacter(QWidget *receiver, int keyAscii)
{
    int key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    switch (keyAscii) {
    case KeyCodes::Back:
        key = Qt::Key_Backspace;
        break;
    case KeyCodes::Tab:
        key = Qt::Key_Tab;
        break;
    case KeyCodes::Return:
        key = Qt::Key_Return;
        break;
    case KeyCodes::Escape:
        key = Qt::Key_Escape;
        break;
    default:
        if (keyAscii >= 1 && keyAscii <= 26) {
            key = Qt::Key_A + keyAscii - 1;
            modifiers = Qt::ControlModifier;
        } else if (isTextCode(keyAscii)) {
            const QString upper = textOf(keyAscii).toUpper();
            key = upper.size() == 1 ? int(upper.at(0).unicode()) : int(Qt::Key_unknown);
        }
        break;
    }
    QKeyEvent press(QEvent::KeyPress, key, modifiers, textOf(keyAscii));
    deliver(receiver, &press, isTextCode(keyAscii) || keyAscii == KeyCodes::Back);
}

// Sends the event past this hook's own filter. m_typing is a count, not a flag, because deliveries
// can nest; while it is above 0, textEdited() leaves the change alone, as its characters have been
// through KeyPress already.
void KeyHook::deliver(QWidget *receiver, QEvent *event, bool typing)
{
    const PassingEvent passing(m_passing, event);
    if (typing)
        ++m_typing;
    event->setAccepted(true);
    QCoreApplication::sendEvent(receiver, event);
    if (typing)
        --m_typing;
    // Delivered (and passed on to the parents if ignored) here: the outer delivery stops.
    event->setAccepted(true);
}

void KeyHook::textChanged()
{
    // The field's own text: a change made while the field reports an earlier one (the insert
    // filter's correction) must not be overwritten by that report.
    const QString now = m_edit ? m_edit->text() : QString();
    // From "ab" to "abc" the pair becomes "ab" and "abc"; a report without a change must not push
    // the earlier text out of m_previousText.
    if (now == m_currentText)
        return;
    m_previousText = m_currentText;
    m_currentText = now;
}

// Finds the insertion by cutting off the common start and end: "1234" turned into "12xy34" has
// prefix 2 and suffix 2, so "xy" was inserted at 2. The filter may refuse it or change it in
// place.
void KeyHook::textEdited(const QString &text)
{
    if (m_typing > 0 || m_restoring || !m_insertFilter || !m_edit)
        return;
    // Whichever of the two signals comes first: the text before the change.
    const QString before = text == m_currentText ? m_previousText : m_currentText;
    qsizetype prefix = 0;
    const qsizetype shorter = qMin(before.size(), text.size());
    while (prefix < shorter && before.at(prefix) == text.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    // The limit keeps the end from overlapping the start: "aa" to "aaa" has prefix 2, suffix 0 and
    // one inserted "a".
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
        ++suffix;
    const QString inserted = text.mid(prefix, text.size() - prefix - suffix);
    if (inserted.isEmpty())
        return;
    QString accepted = inserted;
    const int position = static_cast<int>(prefix);
    m_restoring = true;
    // A refusal brings back the whole earlier text, including selected text the insertion had
    // replaced. If the filter makes "xy" into "x", the text is rebuilt as "12x34" with the cursor
    // at 3.
    if (!m_insertFilter(accepted, position)) {
        const QString restored = before;
        m_edit->setText(restored);
        m_edit->setCursorPosition(position);
    } else if (accepted != inserted) {
        m_edit->setText(text.left(prefix) + accepted + text.right(suffix));
        m_edit->setCursorPosition(position + static_cast<int>(accepted.size()));
    }
    m_restoring = false;
}

// Waits for the event loop, so that the focus change under way is finished first. A request made
// while another is pending or running is dropped; otherwise two controls could keep taking the
// focus from one another.
void KeyHook::takeFocusBack()
{
    if (s_reclaiming || s_reclaimPending)
        return;
    s_reclaimPending = true;
    const QPointer<QWidget> target = m_target;
    QTimer::singleShot(0, [target] {
            // Cleared before the target is tested, so that a target destroyed meanwhile does not
            // block later requests.
            s_reclaimPending = false;
            if (!target)
                return;
            s_reclaiming = true;
            target->setFocus(Qt::OtherFocusReason);
            s_reclaiming = false;
        });
}

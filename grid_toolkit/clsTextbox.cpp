/*
 * Holds a text box to a set of input rules. Item hooks the object to the box's KeyHook; from then
 * on typed keys arrive in the KeyPress handler and inserted text in the insert filter, and both
 * ask the same KeystrokeRules, so the two ways in cannot disagree. The setters only change that
 * shared rule set and the value list, which the next key, insertion or loss of focus reads, so
 * they work before and after binding. Box, hook and neighbour controls are held as QPointer and
 * may be destroyed first; handlers test the pointer before using the box.
 */
#include "clsTextbox.h"

#include "KeyHook.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "RuntimeError.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr int kMaxEntries = 32767; // the counts are 16-bit

const QColor kInvalidColor(255, 0, 0);

QColor backColorOf(const QLineEdit *box)
{
    return box->palette().color(QPalette::Base);
}

void setBackColorOf(QLineEdit *box, const QColor &color)
{
    // Works on a copy of the palette with one role changed, so the box keeps its other colours.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, color);
    box->setPalette(palette);
}

// Left edge of the place where the next character goes. With a selection the cursor may stand at
// either end, so its position will not do: with "bc" selected in "abcd" this gives 1, whether the
// cursor is at 1 or 3.
int selStartOf(const QLineEdit *box)
{
    return box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
}

// What is typed into a password box never reaches the call stack.
bool isSecret(const QLineEdit *box)
{
    return box && box->echoMode() != QLineEdit::Normal;
}

// For a box with any echo mode but Normal the value is not handed on at all, only the parameter's
// name.
CallParam paramOf(const char *name, const QVariant &value, const QLineEdit *box)
{
    return isSecret(box) ? CallParam::secret(name) : CallParam(name, value);
}

// Called before an entry is appended: a list of 32766 still takes one more, a list of 32767 throws
// and stays as it is.
void overflowAt(qsizetype count)
{
    if (count >= kMaxEntries)
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
}

} // namespace

clsTextbox::clsTextbox(QObject *parent) : QObject(parent)
{
}

clsTextbox::~clsTextbox()
{
    unbind();
}

// The insert filter captures this object, so it has to be taken off the hook before the object
// dies or moves to another box. A hook that is already destroyed reads as null and needs nothing.
// Rules and allowed values stay for the next box.
void clsTextbox::unbind()
{
    if (m_hook) {
        disconnect(m_hook, nullptr, this, nullptr);
        m_hook->setInsertFilter({});
    }
    m_hook = nullptr;
    m_TextBox = nullptr;
}

void clsTextbox::Item(QLineEdit *PI_txtTextbox)
{
    Procedure proc("[clsTextbox] Public Property Set Item(PI_txtTextbox As TextBox)",
                   {CallParam::object("PI_txtTextbox")});
    proc.run([&] {
        // Comes first so that the former box keeps no connection or filter; a null argument
        // therefore just unbinds.
        unbind();
        if (!PI_txtTextbox)
            return;
        m_TextBox = PI_txtTextbox;
        m_hook = KeyHook::of(PI_txtTextbox);
        connect(m_hook, &KeyHook::KeyPress, this, &clsTextbox::m_TextBox_KeyPress);
        connect(m_hook, &KeyHook::GotFocus, this, &clsTextbox::m_TextBox_GotFocus);
        connect(m_hook, &KeyHook::LostFocus, this, &clsTextbox::m_TextBox_LostFocus);
        connect(m_hook, &KeyHook::KeyUp, this, &clsTextbox::m_TextBox_KeyUp);
        // The filter may rewrite the text in place; its return value says whether the text may go
        // in.
        m_hook->setInsertFilter([this](QString &text, int position) { return insertedText(text, position); });
        // Read at binding, because LostFocus later paints the box red and needs this colour to
        // undo it.
        m_backColor = backColorOf(PI_txtTextbox);
    });
}

// The control is not owned. Null, or a control destroyed meanwhile, turns the move off.
void clsTextbox::CursorUpCtl(QWidget *PI_ctlValue)
{
    Procedure proc("[clsTextbox] Public Property Set CursorUpCtl(PI_ctlValue As Control)",
                   {CallParam::object("PI_ctlValue")});
    proc.run([&] { m_cursorUp = PI_ctlValue; });
}

void clsTextbox::CursorDownCtl(QWidget *PI_ctlValue)
{
    Procedure proc("[clsTextbox] Public Property Set CursorDownCtl(PI_ctlValue As Control)",
                   {CallParam::object("PI_ctlValue")});
    proc.run([&] { m_cursorDown = PI_ctlValue; });
}

void clsTextbox::Include(const QString &PI_szInclude)
{
    Procedure proc("[clsTextbox] Public Property Let Include(PI_szInclude As String)",
                   {{"PI_szInclude", PI_szInclude}});
    proc.run([&] { m_rules.include = PI_szInclude; });
}

void clsTextbox::Text(const QString &PI_strText)
{
    Procedure proc("[clsTextbox] Public Property Let Text(PI_strText As String)",
                   {paramOf("PI_strText", PI_strText, m_TextBox)});
    proc.run([&] {
        // Stored even while no box is bound; Item does not write it into a box bound later.
        m_text = PI_strText;
        if (m_TextBox)
            m_TextBox->setText(PI_strText);
    });
}

QString clsTextbox::Text()
{
    Procedure proc("[clsTextbox] Public Property Get Text() As String");
    QString result;
    proc.run([&] {
        // Also reached when the bound box has been destroyed, since the pointer then reads null.
        if (!m_TextBox)
            throw RuntimeError(ErrorNumber::ObjectNotSet,
                               QStringLiteral("Object variable or With block variable not set"));
        m_text = m_TextBox->text();
        result = m_text;
    });
    return result;
}

void clsTextbox::Exclude(const QString &PI_szExclude)
{
    Procedure proc("[clsTextbox] Public Property Let Exclude(PI_szExclude As String)",
                   {{"PI_szExclude", PI_szExclude}});
    proc.run([&] { m_rules.exclude = PI_szExclude; });
}

void clsTextbox::LeaveOnReturn(bool PI_bLeaveOnReturn)
{
    Procedure proc("[clsTextbox] Public Property Let LeaveOnReturn(PI_bLeaveOnReturn As Boolean)",
                   {{"PI_bLeaveOnReturn", PI_bLeaveOnReturn}});
    proc.run([&] { m_leaveOnReturn = PI_bLeaveOnReturn; });
}

void clsTextbox::Uppercase(bool PI_bValue)
{
    Procedure proc("[clsTextbox] Public Property Let Uppercase(PI_bValue As Boolean)", {{"PI_bValue", PI_bValue}});
    proc.run([&] { m_rules.setUppercase(PI_bValue); });
}

void clsTextbox::Lowercase(bool PI_bValue)
{
    Procedure proc("[clsTextbox] Public Property Let Lowercase(PI_bValue As Boolean)", {{"PI_bValue", PI_bValue}});
    proc.run([&] { m_rules.setLowercase(PI_bValue); });
}

void clsTextbox::Add(const QString &PI_szValue)
{
    Procedure proc("[clsTextbox] Public Property Let Add(PI_szValue As String)", {{"PI_szValue", PI_szValue}});
    proc.run([&] {
        overflowAt(m_entries.size());
        m_entries << PI_szValue;
    });
}

void clsTextbox::ReplaceMode(bool PI_fValue)
{
    Procedure proc("[clsTextbox] Public Property Let ReplaceMode(PI_fValue As Boolean)", {{"PI_fValue", PI_fValue}});
    proc.run([&] { m_rules.replaceMode = PI_fValue; });
}

void clsTextbox::ReplaceIdentifier(const QString &PI_strValue)
{
    Procedure proc("[clsTextbox] Public Property Let ReplaceIdentifier(PI_strValue As String)",
                   {{"PI_strValue", PI_strValue}});
    proc.run([&] { m_rules.replaceIdentifier = PI_strValue; });
}

void clsTextbox::AddReplaceEntry(qint16 PI_nOriginalAsciiCode, qint16 PI_nReplaceAsciiCode)
{
    Procedure proc("[clsTextbox] Public Sub AddReplaceEntry(ByVal PI_nOriginalAsciiCode As Integer, ByVal "
                   "PI_nReplaceAsciiCode As Integer)",
                   {{"PI_nReplaceAsciiCode", PI_nReplaceAsciiCode}, {"PI_nOriginalAsciiCode", PI_nOriginalAsciiCode}});
    proc.run([&] {
        // Both lists grow together and are paired by index, so the size of one stands for both.
        overflowAt(m_rules.replaceFrom.size());
        m_rules.replaceFrom << PI_nOriginalAsciiCode;
        m_rules.replaceTo << PI_nReplaceAsciiCode;
    });
}

void clsTextbox::ClearReplaceEntries()
{
    Procedure proc("[clsTextbox] Public Sub ClearReplaceEntries()");
    // Both lists are emptied in one step; clearing one alone would break the pairing by index.
    proc.run([&] {
        m_rules.replaceFrom.clear();
        m_rules.replaceTo.clear();
    });
}

void clsTextbox::ClearEntries()
{
    Procedure proc("[clsTextbox] Public Sub ClearEntries()");
    // With no entries the check in LostFocus is off and any text may stay.
    proc.run([&] { m_entries.clear(); });
}

void clsTextbox::m_TextBox_KeyPress(KeyAsciiArgs *args)
{
    Procedure proc("[clsTextbox] Private Sub m_TextBox_KeyPress(KeyAscii As Integer)",
                   {paramOf("KeyAscii", args->keyAscii, m_TextBox)});
    proc.run([&] {
        // Backspace bypasses the rules, so text can be deleted whatever characters are allowed.
        if (args->keyAscii == KeyCodes::Back || !m_TextBox)
            return;
        int code = args->keyAscii;
        if (code == KeyCodes::Return && m_leaveOnReturn) {
            // Enter itself is replaced by code 0 before the rules see it; the move is left to the
            // Tab posted below.
            code = 0;
            // Posted: the focus moves once this key is done with.
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : m_TextBox.data();
            // The event queue takes ownership of the event and deletes it, hence the plain new.
            QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        }
        const int start = selStartOf(m_TextBox);
        const QString text = m_TextBox->text();
        // The character left of the insertion point, 0 at the start of the text: in "ab" with the
        // cursor at 2 it is 98, the code of b.
        const int left = start > 0 && start <= text.size() ? text.at(start - 1).unicode() : 0;
        const KeystrokeRules::Outcome out = m_rules.apply(code, left);
        if (out.beep)
            ModalSeam::beep();
        // The outcome goes back through the argument, so the sender sees the replaced or refused
        // code.
        args->keyAscii = out.code;
    });
}

bool clsTextbox::insertedText(QString &text, int position)
{
    Procedure proc("[clsTextbox] Private Function m_TextBox_InsertedText(Text As String, ByVal Position As Long) "
                   "As Boolean",
                   {{"Position", position}, paramOf("Text", text, m_TextBox)});
    // Turns true only in the last step, after the rules accepted the whole text; on refusal the
    // caller's text is left unchanged.
    bool accepted = false;
    proc.run([&] {
        const QString boxText = m_TextBox ? m_TextBox->text() : QString();
        const int left = position > 0 && position <= boxText.size() ? boxText.at(position - 1).unicode() : 0;
        const std::optional<QString> result = m_rules.applyToText(text, left);
        if (!result) {
            ModalSeam::beep();
            return;
        }
        text = *result;
        accepted = true;
    });
    return accepted;
}

void clsTextbox::m_TextBox_GotFocus()
{
    Procedure proc("[clsTextbox] Private Sub m_TextBox_GotFocus()");
    proc.run([&] {
        if (m_TextBox)
            m_TextBox->setSelection(0, static_cast<int>(m_TextBox->text().size()));
    });
}

void clsTextbox::m_TextBox_LostFocus()
{
    Procedure proc("[clsTextbox] Private Sub m_TextBox_LostFocus()");
    proc.run([&] {
        // Without a value list every text is accepted and the colour is not touched.
        if (m_entries.isEmpty() || !m_TextBox)
            return;
        // The match is exact, letter case included: with only "Red" in the list, "red" is refused.
        // An empty box is refused too unless an empty value was added.
        if (m_entries.contains(m_TextBox->text())) {
            setBackColorOf(m_TextBox, m_backColor);
            return;
        }
        m_hook->takeFocusBack();
        setBackColorOf(m_TextBox, kInvalidColor);
    });
}

void clsTextbox::m_TextBox_KeyUp(KeyCodeArgs *args)
{
    Procedure proc("[clsTextbox] Private Sub m_TextBox_KeyUp(KeyCode As Integer, Shift As Integer)",
                   {{"Shift", args->shift}, {"KeyCode", args->keyCode}});
    proc.run([&] {
        const auto moveTo = [](QWidget *control) {
            // A control that is disabled, or hidden by itself or through a parent, raises an error
            // instead of getting the focus.
            if (!control->isEnabled() || !control->isVisible())
                throw RuntimeError(ErrorNumber::InvalidProcedureCall,
                                   QStringLiteral("Invalid procedure call or argument"));
            control->setFocus(Qt::OtherFocusReason);
        };
        if (m_cursorUp && args->keyCode == KeyCodes::Up)
            moveTo(m_cursorUp);
        if (m_cursorDown && args->keyCode == KeyCodes::Down)
            moveTo(m_cursorDown);
    });
}

/*
 * Completes the text typed into a data combo from the combo's own list and lets the user add and
 * remove entries by key. The key handlers work out the text a key is about to produce and hand it
 * to SearchOn; after a match the completion is already in the combo, so they zero the key to keep
 * it from acting a second time. Insert mode (m_isInsertActive) suspends completion until Return,
 * Escape or the loss of focus ends it through endInsert. Save and Load exchange the list with a
 * file and report failures through m_lastError.
 */
#include "clsSSOleDBIntelliCombo.h"

#include "DataCombo.h"
#include "IgnoreErrors.h"
#include "KeyHook.h"
#include "ListFile.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "TypeAhead.h"

#include <exception>

namespace {

const QColor kInsertColor(255, 0, 0);

// Lets the type-ahead core read the combo's list and write its text without knowing the control.
// It holds a plain reference, so it must not outlive the combo; SearchOn creates one on the stack
// for each search.
class ComboTarget : public TypeAheadTarget
{
public:
    explicit ComboTarget(DataCombo &combo) : m_combo(combo) {}
    int rowCount() const override { return m_combo.rows(); }
    QString rowText(int row) const override { return m_combo.entryText(row); }
    void setCurrentRow(int row) override { m_combo.setRow(row); }
    void clearListSelection() override { m_combo.clearListSelection(); }
    void showCompletion(const QString &text, int selStart, int selLength) override
    {
        // The text goes first because the selection counts in the new text: "Be" completed to
        // "Berlin" selects from 2 for a length of 4, positions the old text does not have.
        m_combo.setText(text);
        m_combo.setSelStart(selStart);
        m_combo.setSelLength(selLength);
    }

private:
    DataCombo &m_combo;
};

// Takes text and selection as they are before the key acts; the type-ahead core derives the coming
// text from them.
TypeAhead::EditState editStateOf(const DataCombo &combo)
{
    return {combo.Text(), combo.SelStart(), combo.SelLength()};
}

} // namespace

clsSSOleDBIntelliCombo::clsSSOleDBIntelliCombo(QObject *parent) : QObject(parent)
{
}

clsSSOleDBIntelliCombo::~clsSSOleDBIntelliCombo()
{
    unbind();
}

void clsSSOleDBIntelliCombo::unbind()
{
    // All three connections made in Combo come from the key hook, so it is the one sender to
    // disconnect.
    if (M_cboCombo && M_cboCombo->keyHook())
        disconnect(M_cboCombo->keyHook(), nullptr, this, nullptr);
    M_cboCombo = nullptr;
}

void clsSSOleDBIntelliCombo::Combo(DataCombo *I_cboData)
{
    Procedure proc("[clsSSOleDBIntelliCombo] Public Property Set Combo(ByVal I_cboData As SSOleDBCombo)",
                   {CallParam::object("I_cboData")});
    proc.run([&] {
        // Must run before M_cboCombo is overwritten, as it finds the old hook through that
        // pointer. A null combo leaves the object unbound.
        unbind();
        m_isInsertActive = false;
        M_cboCombo = I_cboData;
        if (!I_cboData)
            return;
        KeyHook *hook = I_cboData->keyHook();
        connect(hook, &KeyHook::KeyDown, this, &clsSSOleDBIntelliCombo::M_cboCombo_KeyDown);
        connect(hook, &KeyHook::KeyPress, this, &clsSSOleDBIntelliCombo::M_cboCombo_KeyPress);
        connect(hook, &KeyHook::LostFocus, this, &clsSSOleDBIntelliCombo::M_cboCombo_LostFocus);
    });
}

DataCombo *clsSSOleDBIntelliCombo::Combo()
{
    Procedure proc("[clsSSOleDBIntelliCombo] Public Property Get Combo() As SSOleDBCombo");
    DataCombo *result = nullptr;
    proc.run([&] { result = M_cboCombo; });
    return result;
}

void clsSSOleDBIntelliCombo::Enabled(bool I_blnData)
{
    Procedure proc("[clsSSOleDBIntelliCombo] Public Property Let Enabled(ByVal I_blnData As Boolean)",
                   {{"I_blnData", I_blnData}});
    proc.run([&] { m_enabled = I_blnData; });
}

bool clsSSOleDBIntelliCombo::Enabled()
{
    Procedure proc("[clsSSOleDBIntelliCombo] Public Property Get Enabled() As Boolean");
    bool result = false;
    proc.run([&] { result = m_enabled; });
    return result;
}

void clsSSOleDBIntelliCombo::Insert(bool I_blnInsert)
{
    Procedure proc("[clsSSOleDBIntelliCombo] Public Property Let Insert(ByVal I_blnInsert As Boolean)",
                   {{"I_blnInsert", I_blnInsert}});
    proc.run([&] {
        // The flag is kept without a combo, but the tool tip goes to the combo bound at this
        // moment and Combo sets none. Bind first, then call Insert, if the tip is wanted.
        m_insert = I_blnInsert;
        if (M_cboCombo)
            M_cboCombo->setToolTip(I_blnInsert ? QStringLiteral("Insert new Entry with ALT+Ins, Delete Entry with ALT+Del")
                                               : QString());
    });
}

bool clsSSOleDBIntelliCombo::Insert()
{
    Procedure proc("[clsSSOleDBIntelliCombo] Public Property Get Insert() As Boolean");
    bool result = false;
    proc.run([&] { result = m_insert; });
    return result;
}

void clsSSOleDBIntelliCombo::IgnoreCase(bool I_blnIgnoreCase)
{
    Procedure proc("[clsSSOleDBIntelliCombo] Public Property Let IgnoreCase(ByVal I_blnIgnoreCase As Boolean)",
                   {{"I_blnIgnoreCase", I_blnIgnoreCase}});
    proc.run([&] { m_ignoreCase = I_blnIgnoreCase; });
}

bool clsSSOleDBIntelliCombo::IgnoreCase()
{
    Procedure proc("[clsSSOleDBIntelliCombo] Public Property Get IgnoreCase() As Boolean");
    bool result = false;
    proc.run([&] { result = m_ignoreCase; });
    return result;
}

qint32 clsSSOleDBIntelliCombo::LastError()
{
    Procedure proc("[clsSSOleDBIntelliCombo] Public Property Get LastError() As Long");
    qint32 result = 0;
    proc.run([&] { result = m_lastError; });
    return result;
}

bool clsSSOleDBIntelliCombo::IsInsertActive()
{
    Procedure proc("[clsSSOleDBIntelliCombo] Public Property Get IsInsertActive() As Boolean");
    bool result = false;
    proc.run([&] { result = m_isInsertActive; });
    return result;
}

bool clsSSOleDBIntelliCombo::Save(const QString &Filename, bool Append)
{
    Procedure proc("[clsSSOleDBIntelliCombo] Public Function Save(ByVal Filename As String, Optional ByVal Append "
                   "As Boolean = False) As Boolean",
                   {{"Append", Append}, {"Filename", Filename}});
    try {
        QStringList entries;
        if (M_cboCombo) {
            // Takes the text of column 0 in list order; further columns are not saved. With no
            // combo bound an empty list is passed on to be written.
            for (int row = 0; row < M_cboCombo->rows(); ++row)
                entries << M_cboCombo->columnText(row, 0);
        }
        const long error = ListFile::write(Filename, entries, Append);
        if (error != 0) {
            m_lastError = static_cast<qint32>(error);
            return false;
        }
        return true;
    } catch (const std::exception &) {
        // A standard exception is reported like a file error, so the caller has one way to detect
        // failure: false, with the number in LastError.
        m_lastError = static_cast<qint32>(ListFile::PathFileAccessError);
        return false;
    }
}

bool clsSSOleDBIntelliCombo::Load(const QString &Filename, bool Append)
{
    Procedure proc("[clsSSOleDBIntelliCombo] Public Function Load(ByVal Filename As String, Optional ByVal Append "
                   "As Boolean = False) As Boolean",
                   {{"Append", Append}, {"Filename", Filename}});
    try {
        // Read first: a file that cannot be read leaves the list as it was.
        QStringList entries;
        const long error = ListFile::read(Filename, entries);
        if (error != 0) {
            m_lastError = static_cast<qint32>(error);
            return false;
        }
        // With no combo bound the file is still read and the result is true, but the entries go
        // nowhere.
        if (M_cboCombo) {
            if (!Append)
                M_cboCombo->removeAllRows();
            // Entries are not compared with rows already there: loading the same file twice with
            // Append lists its entries twice.
            for (const QString &entry : entries)
                M_cboCombo->addRow(entry);
        }
        return true;
    } catch (const std::exception &) {
        m_lastError = static_cast<qint32>(ListFile::PathFileAccessError);
        return false;
    }
}

bool clsSSOleDBIntelliCombo::SearchOn(const QString &text, int mode)
{
    Procedure proc("[clsSSOleDBIntelliCombo] Private Function SearchOn(ByVal I_strText As String, ByVal I_lngMode "
                   "As Long) As Boolean",
                   {{"I_lngMode", mode}, {"I_strText", text}});
    // Stays false when no combo is bound or the search throws. The key handlers then leave the key
    // alone and it is typed as usual.
    bool result = false;
    ignoringErrors([&] {
        if (!M_cboCombo)
            return;
        ComboTarget target(*M_cboCombo);
        result = TypeAhead::SearchOn(target, text, static_cast<TypeAhead::Mode>(mode), m_ignoreCase);
    });
    return result;
}

int clsSSOleDBIntelliCombo::GetIndex(const QString &text) const
{
    if (!M_cboCombo)
        return -1;
    // Ignores m_ignoreCase, unlike the completion: with "Berlin" listed, "berlin" can still be
    // added as a new entry, and Alt+Del on "berlin" finds nothing. Of several equal entries the
    // first counts.
    for (int row = 0; row < M_cboCombo->rows(); ++row) {
        if (M_cboCombo->entryText(row) == text)
            return row;
    }
    return -1;
}

void clsSSOleDBIntelliCombo::endInsert()
{
    // The flag goes first, so the mode is over even if restoring the colour fails. The combo must
    // be bound; the callers check that.
    m_isInsertActive = false;
    M_cboCombo->setBackColor(m_savedBackColor);
}

// Handles the insert-mode keys, then completion after Delete. The steps sit in separate
// ignoringErrors blocks so that an error in one, such as in a slot connected to a signal, does not
// keep the next from running.
void clsSSOleDBIntelliCombo::M_cboCombo_KeyDown(KeyCodeArgs *args)
{
    Procedure proc("[clsSSOleDBIntelliCombo] Private Sub M_cboCombo_KeyDown(KeyCode As Integer, Shift As Integer)",
                   {{"Shift", args->shift}, {"KeyCode", args->keyCode}});
    if (!M_cboCombo)
        return;
    DataCombo &combo = *M_cboCombo;
    const int code = args->keyCode;
    const int shift = args->shift;
    if (m_insert) {
        if (code == KeyCodes::Return && m_isInsertActive) {
            ignoringErrors([&] {
                const QString text = combo.Text();
                // An empty text is never an entry.
                if (text.isEmpty() || InCombo(text)) {
                    ModalSeam::beep();
                } else {
                    // The row is added before the signal, so a receiver that calls Save already
                    // gets the new entry.
                    combo.addRow(text);
                    emit AfterInsert(text);
                }
            });
            // Runs after a refused text too: an empty or known text beeps and ends insert mode
            // just as a new entry does.
            ignoringErrors([&] { endInsert(); });
            ignoringErrors([&] { combo.update(); });
        } else if (code == KeyCodes::Escape && m_isInsertActive) {
            ignoringErrors([&] { combo.setText(QString()); });
            ignoringErrors([&] { endInsert(); });
        } else if (code == KeyCodes::Insert && shift == ShiftBits::Alt && !m_isInsertActive) {
            // Sent before the flag, the colour and the selection change, so a receiver still sees
            // IsInsertActive as false, and a text it puts into the combo is the one selected
            // below.
            ignoringErrors([&] { emit StartInsert(); });
            m_isInsertActive = true;
            ignoringErrors([&] {
                // Must be read before the red is set, since endInsert restores this value.
                m_savedBackColor = combo.BackColor();
                combo.setBackColor(kInsertColor);
                combo.setSelStart(0);
                combo.setSelLength(static_cast<int>(combo.Text().size()));
            });
        } else if (code == KeyCodes::Delete && shift == ShiftBits::Alt && !m_isInsertActive) {
            // Alt has to be the sole modifier, as shift is compared for equality: Alt+Shift+Del
            // does not remove an entry.
            ignoringErrors([&] {
                const QString text = combo.Text();
                const int row = GetIndex(text);
                if (row >= 0) {
                    // Removes one row, so an equal entry further down stays. The signal carries
                    // the text read beforehand.
                    combo.removeRow(row);
                    emit Delete(text);
                } else {
                    ModalSeam::beep();
                }
            });
        }
    }
    if (m_enabled && code == KeyCodes::Delete && !m_isInsertActive) {
        ignoringErrors([&] {
            // KeyDown comes before the combo changes, so the remaining text is worked out here.
            // The match is Exact because a prefix match would undo the deletion: removing the
            // selected "rlin" from "Berlin" leaves "Be", which would at once be completed to
            // "Berlin" again.
            const QString text = TypeAhead::UpdatedTextAfterDelete(editStateOf(combo));
            if (SearchOn(text, static_cast<int>(TypeAhead::Mode::Exact)))
                args->keyCode = 0;
        });
    }
}

void clsSSOleDBIntelliCombo::M_cboCombo_KeyPress(KeyAsciiArgs *args)
{
    Procedure proc("[clsSSOleDBIntelliCombo] Private Sub M_cboCombo_KeyPress(KeyAscii As Integer)",
                   {{"KeyAscii", args->keyAscii}});
    if (!M_cboCombo || !m_enabled || m_isInsertActive)
        return;
    // Backspace is 8 and so also below 32, but it changes the text and has to pass the test that
    // follows.
    const int code = args->keyAscii;
    // Tab and Enter move on; other control keys (Escape, Ctrl+C, ...) put nothing into the text.
    if (code < 32 && code != KeyCodes::Back)
        return;
    ignoringErrors([&] {
        // With "Berlin" shown and "rlin" selected, typing "l" replaces the selection and gives
        // "Bel", which is then searched as a prefix. Backspace searches Exact, for the same reason
        // as Delete.
        const QString text = TypeAhead::UpdatedText(editStateOf(*M_cboCombo), code);
        const TypeAhead::Mode mode = code == KeyCodes::Back ? TypeAhead::Mode::Exact : TypeAhead::Mode::Prefix;
        if (SearchOn(text, static_cast<int>(mode)))
            args->keyAscii = 0;
    });
}

void clsSSOleDBIntelliCombo::M_cboCombo_LostFocus()
{
    Procedure proc("[clsSSOleDBIntelliCombo] Private Sub M_cboCombo_LostFocus()");
    proc.run([&] {
        if (!M_cboCombo || !m_isInsertActive)
            return;
        // Leaving the combo drops the unconfirmed text, as Escape does; otherwise a value that is
        // not in the list would stay in it.
        M_cboCombo->setText(QString());
        endInsert();
    });
}

/*
 * Filters the keys typed into one column of a bound grid and checks the cell's text when the
 * cursor leaves that column's cell. Grid connects the two events. A key press goes through
 * m_rules, and the resulting code is written back into the event's arguments; a move out of the
 * cell is cancelled when the text is not in m_entries. The setters just store state, so they may
 * be called before or after binding and count from the next key or move on.
 */
#include "clsSSOleDBGridEdit.h"

#include "ActiveCell.h"
#include "EditGrid.h"
#include "GridKeyHook.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "RuntimeError.h"

#include <limits>

clsSSOleDBGridEdit::clsSSOleDBGridEdit(QObject *parent) : QObject(parent)
{
}

clsSSOleDBGridEdit::~clsSSOleDBGridEdit()
{
    // Cuts the connections while the members still exist; QObject's own destructor runs after
    // M_grdGrid, m_rules and m_entries are gone.
    unbind();
}

void clsSSOleDBGridEdit::unbind()
{
    // The QPointer is null once the grid has been destroyed, so a grid that went first is skipped.
    // Keys come from the hook and moves from the grid itself, hence two senders to disconnect.
    if (M_grdGrid) {
        disconnect(M_grdGrid, nullptr, this, nullptr);
        disconnect(GridKeyHook::of(M_grdGrid), nullptr, this, nullptr);
    }
    M_grdGrid = nullptr;
}

void clsSSOleDBGridEdit::Grid(EditGrid *I_grdGrid)
{
    Procedure proc("[clsSSOleDBGridEdit] Public Property Set Grid(I_grdGrid As SSOleDBGrid)",
                   {CallParam::object("I_grdGrid")});
    proc.run([&] {
        // Without this the former grid would keep sending events here, and binding the same grid
        // twice would run the handlers twice per key. A null grid therefore simply unbinds.
        unbind();
        M_grdGrid = I_grdGrid;
        if (!I_grdGrid)
            return;
        // The handlers answer by writing into args, so they depend on the direct call a
        // same-thread connection gives; a queued one would answer too late.
        connect(GridKeyHook::of(I_grdGrid), &GridKeyHook::KeyPress, this, &clsSSOleDBGridEdit::M_grdGrid_KeyPress);
        connect(I_grdGrid, &EditGrid::beforeRowColChange, this, &clsSSOleDBGridEdit::M_grdGrid_BeforeRowColChange);
    });
}

void clsSSOleDBGridEdit::Column(qint32 I_lColumnNumber)
{
    Procedure proc("[clsSSOleDBGridEdit] Public Property Let Column(I_lColumnNumber As Long)",
                   {{"I_lColumnNumber", I_lColumnNumber}});
    proc.run([&] { m_column = I_lColumnNumber; });
}

void clsSSOleDBGridEdit::Include(const QString &I_strInclude)
{
    Procedure proc("[clsSSOleDBGridEdit] Public Property Let Include(I_strInclude As String)",
                   {{"I_strInclude", I_strInclude}});
    proc.run([&] { m_rules.include = I_strInclude; });
}

void clsSSOleDBGridEdit::Exclude(const QString &I_strExclude)
{
    Procedure proc("[clsSSOleDBGridEdit] Public Property Let Exclude(I_strExclude As String)",
                   {{"I_strExclude", I_strExclude}});
    proc.run([&] { m_rules.exclude = I_strExclude; });
}

void clsSSOleDBGridEdit::Uppercase(bool I_blnValue)
{
    Procedure proc("[clsSSOleDBGridEdit] Public Property Let Uppercase(I_blnValue As Boolean)",
                   {{"I_blnValue", I_blnValue}});
    proc.run([&] { m_rules.setUppercase(I_blnValue); });
}

void clsSSOleDBGridEdit::Lowercase(bool I_blnValue)
{
    Procedure proc("[clsSSOleDBGridEdit] Public Property Let Lowercase(I_blnValue As Boolean)",
                   {{"I_blnValue", I_blnValue}});
    proc.run([&] { m_rules.setLowercase(I_blnValue); });
}

void clsSSOleDBGridEdit::Add(const QString &I_strValue)
{
    Procedure proc("[clsSSOleDBGridEdit] Public Property Let Add(I_strValue As String)", {{"I_strValue", I_strValue}});
    // The first entry switches the check on leaving a cell on. Duplicates do no harm, as the list
    // is just asked whether it contains a text.
    proc.run([&] { m_entries << I_strValue; });
}

void clsSSOleDBGridEdit::ReplaceMode(bool I_blnValue)
{
    Procedure proc("[clsSSOleDBGridEdit] Public Property Let ReplaceMode(I_blnValue As Boolean)",
                   {{"I_blnValue", I_blnValue}});
    proc.run([&] { m_rules.replaceMode = I_blnValue; });
}

void clsSSOleDBGridEdit::ReplaceIdentifier(const QString &I_strValue)
{
    Procedure proc("[clsSSOleDBGridEdit] Public Property Let ReplaceIdentifier(I_strValue As String)",
                   {{"I_strValue", I_strValue}});
    proc.run([&] { m_rules.replaceIdentifier = I_strValue; });
}

void clsSSOleDBGridEdit::AddReplaceEntry(qint32 I_lOriginalAsciiCode, qint32 I_lReplaceAsciiCode)
{
    Procedure proc("[clsSSOleDBGridEdit] Public Sub AddReplaceEntry(ByVal I_lOriginalAsciiCode As Long, ByVal "
                   "I_lReplaceAsciiCode As Long)",
                   {{"I_lReplaceAsciiCode", I_lReplaceAsciiCode}, {"I_lOriginalAsciiCode", I_lOriginalAsciiCode}});
    proc.run([&] {
        // Two parallel lists: the code at index i in replaceFrom belongs to index i in replaceTo,
        // so both must grow and be cleared together.
        m_rules.replaceFrom << I_lOriginalAsciiCode;
        m_rules.replaceTo << I_lReplaceAsciiCode;
    });
}

void clsSSOleDBGridEdit::ClearReplaceEntries()
{
    Procedure proc("[clsSSOleDBGridEdit] Public Sub ClearReplaceEntries()");
    proc.run([&] {
        m_rules.replaceFrom.clear();
        m_rules.replaceTo.clear();
    });
}

void clsSSOleDBGridEdit::ClearEntries()
{
    Procedure proc("[clsSSOleDBGridEdit] Public Sub ClearEntries()");
    // With no entries left the cell may be left with whatever text it holds.
    proc.run([&] { m_entries.clear(); });
}

void clsSSOleDBGridEdit::M_grdGrid_KeyPress(KeyAsciiArgs *args)
{
    Procedure proc("[clsSSOleDBGridEdit] Private Sub M_grdGrid_KeyPress(KeyAscii As Integer)",
                   {{"KeyAscii", args->keyAscii}});
    proc.run([&] {
        // m_column starts at 0, so the column with index 0 is filtered until Column is called.
        if (!M_grdGrid || M_grdGrid->col() != m_column)
            return;
        // Tab moves to the next cell; it never enters one.
        if (args->keyAscii == KeyCodes::Back || args->keyAscii == KeyCodes::Tab)
            return;
        const KeystrokeRules::Outcome out = m_rules.apply(args->keyAscii, ActiveCell::leftOfCaret(*M_grdGrid));
        if (out.beep)
            ModalSeam::beep();
        // Checks just codes that the replace table can have produced. The range -32768 to 65535
        // takes in signed and unsigned 16-bit values: an outcome of 70000 from an entry (65,
        // 70000) fails, 8364 passes.
        if (out.code != args->keyAscii && m_rules.replaceTo.contains(out.code)
            && (out.code < std::numeric_limits<qint16>::min() || out.code > std::numeric_limits<quint16>::max())) {
            // The throw skips the assignment below, so without this zero the original key would
            // still be typed.
            args->keyAscii = 0;
            throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
        }
        args->keyAscii = out.code;
    });
}

void clsSSOleDBGridEdit::M_grdGrid_BeforeRowColChange(int newRow, int newCol, GridCancel *args)
{
    Procedure proc("[clsSSOleDBGridEdit] Private Sub M_grdGrid_BeforeRowColChange(Cancel As Integer)",
                   {{"NewCol", newCol}, {"NewRow", newRow}});
    proc.run([&] {
        // The event comes before the move, so col() is still the column being left. A move another
        // handler has already cancelled gets no second beep.
        if (!M_grdGrid || args->cancel || m_entries.isEmpty() || M_grdGrid->col() != m_column)
            return;
        // An add-row nobody typed in is no value yet.
        if (M_grdGrid->isAddRow() && !M_grdGrid->isRowEditing())
            return;
        // Compares the whole text, case-sensitive: with "Yes" and "No" allowed, "yes" holds the
        // cursor.
        if (m_entries.contains(M_grdGrid->activeText()))
            return;
        args->cancel = true;
        ModalSeam::beep();
    });
}

/*
 * Completes the text of a grid cell from the drop-down list attached to its column and lets the
 * user add new entries from the cell. Both key handlers first set m_current to the list of the
 * current column; SearchOn and InDropDown work on that list, so this step has to come before them.
 * While insert mode is on, completion rests, moves to another cell are cancelled and a lost focus
 * is fetched back, until Return or Escape ends it. Its colour sits on the cell's editor, which can
 * be created anew, so an event filter on the viewport paints a new one.
 */
#include "clsSSOleDBIntelliGridDropDown.h"

#include "ActiveCell.h"
#include "EditGrid.h"
#include "GridDropDown.h"
#include "GridKeyHook.h"
#include "IgnoreErrors.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "TypeAhead.h"

#include <QChildEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

// The drop-down's rows and the grid's active cell as the type-ahead core sees them.
class DropDownTarget : public TypeAheadTarget
{
public:
    DropDownTarget(EditGrid &grid, GridDropDown &list) : m_grid(grid), m_list(list) {}
    int rowCount() const override { return m_list.rows(); }
    // Column 0 of the list is what gets matched and written into the cell.
    QString rowText(int row) const override { return m_list.cellText(row, 0); }
    void setCurrentRow(int row) override { m_list.setRow(row); }
    void clearListSelection() override { m_list.setRow(-1); }
    void showCompletion(const QString &text, int selStart, int selLength) override
    {
        m_grid.setActiveText(text); // one change, as typing would
        // Has to follow the text, since start and length count in the completed text.
        ActiveCell::select(m_grid, selStart, selLength);
    }

private:
    EditGrid &m_grid;
    GridDropDown &m_list;
};

QColor rowColorOf(const EditGrid &grid)
{
    // Rows count from 0, so rows 1, 3, 5 take the alternate colour. A row of -1 gives -1 % 2 == -1
    // in C++ and falls to the base colour.
    const bool odd = grid.alternatingRowColors() && grid.row() % 2 == 1;
    return grid.palette().color(odd ? QPalette::AlternateBase : QPalette::Base);
}

void paintEditor(QLineEdit *editor, const QColor &color)
{
    // Callers pass the result of a cast or lookup directly, so a closed or different editor
    // arrives as null and is skipped.
    if (!editor)
        return;
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, color);
    editor->setPalette(palette);
    editor->setAutoFillBackground(true);
}

} // namespace

clsSSOleDBIntelliGridDropDown::clsSSOleDBIntelliGridDropDown(QObject *parent) : QObject(parent)
{
}

clsSSOleDBIntelliGridDropDown::~clsSSOleDBIntelliGridDropDown()
{
    unbind();
    m_dropDowns.clear();
}

// Undoes the three ties made in Grid: the grid's own signals, the key hook's signals and the event
// filter on the viewport.
void clsSSOleDBIntelliGridDropDown::unbind()
{
    if (M_grdGrid) {
        disconnect(M_grdGrid, nullptr, this, nullptr);
        disconnect(GridKeyHook::of(M_grdGrid), nullptr, this, nullptr);
        M_grdGrid->viewport()->removeEventFilter(this);
    }
    M_grdGrid = nullptr;
}

void clsSSOleDBIntelliGridDropDown::Grid(EditGrid *I_grdGrid)
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Public Property Set Grid(ByVal I_grdGrid As SSOleDBGrid)",
                   {CallParam::object("I_grdGrid")});
    proc.run([&] {
        // Must come before unbind, which clears M_grdGrid; markCell would then return at once and
        // the old grid's editor would keep the insert colour.
        if (m_isInsertActive && M_grdGrid)
            markCell(false);
        unbind();
        m_isInsertActive = false;
        M_grdGrid = I_grdGrid;
        if (!I_grdGrid)
            return;
        GridKeyHook *hook = GridKeyHook::of(I_grdGrid);
        connect(hook, &GridKeyHook::KeyDown, this, &clsSSOleDBIntelliGridDropDown::M_grdGrid_KeyDown);
        connect(hook, &GridKeyHook::KeyPress, this, &clsSSOleDBIntelliGridDropDown::M_grdGrid_KeyPress);
        connect(I_grdGrid, &EditGrid::beforeRowColChange, this,
                &clsSSOleDBIntelliGridDropDown::M_grdGrid_BeforeRowColChange);
        connect(I_grdGrid, &EditGrid::lostFocus, this, &clsSSOleDBIntelliGridDropDown::M_grdGrid_LostFocus);
        // The filter goes on the viewport because Qt reports a new child to its parent, and the
        // cell editors are expected there.
        I_grdGrid->viewport()->installEventFilter(this);
    });
}

EditGrid *clsSSOleDBIntelliGridDropDown::Grid()
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Public Property Get Grid() As SSOleDBGrid");
    EditGrid *result = nullptr;
    proc.run([&] { result = M_grdGrid; });
    return result;
}

void clsSSOleDBIntelliGridDropDown::AddDropDown(GridDropDown *I_cboData)
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Public Property Set AddDropDown(ByVal I_cboData As "
                   "SSOleDBDropDown)",
                   {CallParam::object("I_cboData")});
    // Registers the list for completion; attaching it to a grid column is a separate step that
    // currentDropDown also asks for.
    proc.run([&] { m_dropDowns << I_cboData; });
}

void clsSSOleDBIntelliGridDropDown::Enabled(bool I_blnData)
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Public Property Let Enabled(ByVal I_blnData As Boolean)",
                   {{"I_blnData", I_blnData}});
    proc.run([&] { m_enabled = I_blnData; });
}

bool clsSSOleDBIntelliGridDropDown::Enabled()
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Public Property Get Enabled() As Boolean");
    bool result = false;
    proc.run([&] { result = m_enabled; });
    return result;
}

void clsSSOleDBIntelliGridDropDown::Insert(bool I_blnInsert)
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Public Property Let Insert(ByVal I_blnInsert As Boolean)",
                   {{"I_blnInsert", I_blnInsert}});
    proc.run([&] { m_insert = I_blnInsert; });
}

bool clsSSOleDBIntelliGridDropDown::Insert()
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Public Property Get Insert() As Boolean");
    bool result = false;
    proc.run([&] { result = m_insert; });
    return result;
}

void clsSSOleDBIntelliGridDropDown::IgnoreCase(bool I_blnIgnoreCase)
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Public Property Let IgnoreCase(ByVal I_blnIgnoreCase As Boolean)",
                   {{"I_blnIgnoreCase", I_blnIgnoreCase}});
    proc.run([&] { m_ignoreCase = I_blnIgnoreCase; });
}

bool clsSSOleDBIntelliGridDropDown::IgnoreCase()
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Public Property Get IgnoreCase() As Boolean");
    bool result = false;
    proc.run([&] { result = m_ignoreCase; });
    return result;
}

// Gives the list attached to the current column, provided it was registered with AddDropDown. For
// a column without a list, or with an unregistered one, the result is null and the key handlers
// leave the key to the grid.
GridDropDown *clsSSOleDBIntelliGridDropDown::currentDropDown() const
{
    if (!M_grdGrid)
        return nullptr;
    GridDropDown *list = M_grdGrid->columnDropDown(M_grdGrid->col());
    if (!list)
        return nullptr;
    // An entry whose list has been deleted reads as null and cannot match, as list is not null
    // here.
    for (const QPointer<GridDropDown> &registered : m_dropDowns)
        if (registered == list)
            return list;
    return nullptr;
}

bool clsSSOleDBIntelliGridDropDown::SearchOn(const QString &text, int mode)
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Private Function SearchOn(ByVal I_strText As String, ByVal "
                   "I_lngMode As Long) As Boolean",
                   {{"I_lngMode", mode}, {"I_strText", text}});
    // Stays false without a grid or list and after an error, so the key is then typed normally.
    bool result = false;
    ignoringErrors([&] {
        if (!M_grdGrid || !m_current)
            return;
        DropDownTarget target(*M_grdGrid, *m_current);
        result = TypeAhead::SearchOn(target, text, static_cast<TypeAhead::Mode>(mode), m_ignoreCase,
                                     TypeAhead::Failure::Silent);
    });
    return result;
}

// Follows m_ignoreCase: with it on and "Berlin" listed, "berlin" counts as present. The Return
// branch of the KeyDown handler also depends on the list's current row after this search.
bool clsSSOleDBIntelliGridDropDown::InDropDown(const QString &text)
{
    if (!M_grdGrid || !m_current)
        return false;
    DropDownTarget target(*M_grdGrid, *m_current);
    return TypeAhead::MatchingRow(target, text, TypeAhead::Mode::Exact, m_ignoreCase, TypeAhead::Failure::Silent) >= 0;
}

bool clsSSOleDBIntelliGridDropDown::eventFilter(QObject *watched, QEvent *event)
{
    // Paints an editor that opens while insert mode is on. ChildPolished is used because
    // ChildAdded can arrive before the child is fully constructed.
    if (event->type() == QEvent::ChildPolished && m_isInsertActive && M_grdGrid && watched == M_grdGrid->viewport()
        && static_cast<QChildEvent *>(event)->child() == M_grdGrid->cellEditor())
        paintEditor(qobject_cast<QLineEdit *>(M_grdGrid->cellEditor()), insertColor());
    // The event is passed on in every case; the filter just watches.
    return QObject::eventFilter(watched, event);
}

void clsSSOleDBIntelliGridDropDown::markCell(bool on)
{
    if (!M_grdGrid)
        return;
    if (on) {
        paintEditor(ActiveCell::editor(*M_grdGrid), insertColor());
        return;
    }
    // Takes the editor that is open now, if there is one. Without an editor there is no colour to
    // undo, and paintEditor ignores the null.
    paintEditor(qobject_cast<QLineEdit *>(M_grdGrid->cellEditor()), m_savedBackColor);
}

// The caller must have made sure that a grid is bound and that the current column is not locked.
void clsSSOleDBIntelliGridDropDown::startInsert()
{
    // Set before the cell is marked, so that eventFilter already paints an editor that opens
    // during the next steps.
    m_isInsertActive = true;
    // Worked out from the grid's palette and row, not read from the editor, so it does not depend
    // on an editor being open.
    m_savedBackColor = rowColorOf(*M_grdGrid);
    markCell(true);
    // With the whole text selected, the first character typed replaces the old value.
    ActiveCell::select(*M_grdGrid, 0, static_cast<int>(M_grdGrid->activeText().size()));
}

void clsSSOleDBIntelliGridDropDown::endInsert()
{
    // From here on eventFilter stops painting and moves out of the cell are allowed again.
    m_isInsertActive = false;
    markCell(false);
}

void clsSSOleDBIntelliGridDropDown::M_grdGrid_KeyDown(KeyCodeArgs *args)
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Private Sub M_grdGrid_KeyDown(KeyCode As Integer, Shift As "
                   "Integer)",
                   {{"Shift", args->shift}, {"KeyCode", args->keyCode}});
    // Looked up for every key, because the current column may have changed since the last one.
    m_current = currentDropDown();
    if (!m_current || !M_grdGrid)
        return;
    EditGrid &grid = *M_grdGrid;
    const int code = args->keyCode;
    const int shift = args->shift;
    if (m_insert) {
        if (code == KeyCodes::Return && m_isInsertActive) {
            ignoringErrors([&] {
                const QString text = grid.activeText();
                // Comes before the text is judged, so an empty, a known and a new text all leave
                // insert mode.
                endInsert();
                if (text.isEmpty()) {
                    // An empty text is never an entry.
                    ModalSeam::beep();
                } else if (InDropDown(text)) {
                    ModalSeam::beep();
                    // Reads the row the search in InDropDown is relied on to have made current.
                    // Taking the list's spelling turns a typed "berlin" into the listed "Berlin"
                    // when case is ignored.
                    const QString entry = m_current->cellText(m_current->row(), 0);
                    grid.setActiveText(entry);
                    // Length 0 at the end of the text: the caret goes behind the last character
                    // with nothing selected.
                    ActiveCell::select(grid, static_cast<int>(entry.size()), 0);
                } else {
                    m_current->addRow({text});
                    ActiveCell::select(grid, static_cast<int>(text.size()), 0);
                    // Just a new entry uses up the Return. After the two beeps above the key code
                    // is left as it was.
                    args->keyCode = 0;
                }
            });
            ignoringErrors([&] {
                grid.viewport()->update();
                m_current->update();
            });
        } else if (code == KeyCodes::Escape && m_isInsertActive) {
            ignoringErrors([&] { grid.setActiveText(QString()); });
            // A block of its own, so insert mode ends even if clearing the text fails; otherwise
            // the cursor would stay locked in the cell.
            ignoringErrors([&] { endInsert(); });
            // Outside the guarded blocks, so the grid does not get this Escape even after an error
            // in one of them.
            args->keyCode = 0;
        } else if (code == KeyCodes::Insert && shift == ShiftBits::Alt && !m_isInsertActive
                   && !grid.columnLocked(grid.col())) {
            ignoringErrors([&] { startInsert(); });
        }
    }
    // Ctrl+Del deletes the row: no completion for it.
    if (m_enabled && code == KeyCodes::Delete && !(shift & ShiftBits::Ctrl) && !m_isInsertActive) {
        ignoringErrors([&] {
            // Searched as a whole entry, not as a prefix: deleting "ris" from "Paris" leaves "Pa",
            // and a prefix match would put "Paris" straight back.
            const QString text = TypeAhead::UpdatedTextAfterDelete(ActiveCell::state(grid));
            if (SearchOn(text, static_cast<int>(TypeAhead::Mode::Exact)))
                args->keyCode = 0;
        });
    }
}

void clsSSOleDBIntelliGridDropDown::M_grdGrid_KeyPress(KeyAsciiArgs *args)
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Private Sub M_grdGrid_KeyPress(KeyAscii As Integer)",
                   {{"KeyAscii", args->keyAscii}});
    // Found anew instead of reusing the KeyDown value, so the handler does not depend on which
    // event came before it.
    m_current = currentDropDown();
    if (!m_current || !M_grdGrid || !m_enabled || m_isInsertActive)
        return;
    const int code = args->keyAscii;
    // Enter in a drop-down cell moves on to the next cell, as Tab does.
    if (code == KeyCodes::Return || code == KeyCodes::Tab) {
        args->keyAscii = KeyCodes::Tab;
        return;
    }
    // Other control keys (Escape, Ctrl+C, ...) put nothing into the text.
    if (code < 32 && code != KeyCodes::Back)
        return;
    ignoringErrors([&] {
        // The text as it will be after this key: with "Paris" shown and "ris" selected, "l" gives
        // "Pal".
        const QString text = TypeAhead::UpdatedText(ActiveCell::state(*M_grdGrid), code);
        const TypeAhead::Mode mode = code == KeyCodes::Back ? TypeAhead::Mode::Exact : TypeAhead::Mode::Prefix;
        // After a match the cell already shows the completed text; letting the key through would
        // type the character once more over the selection.
        if (SearchOn(text, static_cast<int>(mode)))
            args->keyAscii = 0;
    });
}

void clsSSOleDBIntelliGridDropDown::M_grdGrid_BeforeRowColChange(int newRow, int newCol, GridCancel *args)
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Private Sub M_grdGrid_BeforeRowColChange(Cancel As Integer)",
                   {{"NewCol", newCol}, {"NewRow", newRow}});
    proc.run([&] {
        // Ties insert mode to the cell it began in. The saved colour and the marked editor belong
        // to that cell, so the cursor may not leave before Return or Escape.
        if (m_isInsertActive)
            args->cancel = true;
    });
}

void clsSSOleDBIntelliGridDropDown::M_grdGrid_LostFocus()
{
    Procedure proc("[clsSSOleDBIntelliGridDropDown] Private Sub M_grdGrid_LostFocus()");
    proc.run([&] {
        // Unlike the combo class, which drops the unfinished entry here, the grid keeps insert
        // mode and takes the focus back.
        if (!m_isInsertActive || !M_grdGrid)
            return;
        // Once the focus change has settled; the editor closed with it and opens again.
        const QPointer<clsSSOleDBIntelliGridDropDown> self(this);
        // The call waits for the event loop, and by then things may have changed. With the grid as
        // context it is dropped if the grid is destroyed; self covers the end of this object, and
        // the flag is tested again because insert mode may be over.
        QTimer::singleShot(0, M_grdGrid, [self] {
            if (!self || !self->M_grdGrid || !self->m_isInsertActive)
                return;
            EditGrid &grid = *self->M_grdGrid;
            // The grid gets the focus first, then its editor is marked, and last the focus moves
            // into the editor so that typing goes on there.
            grid.setFocus(Qt::OtherFocusReason);
            self->markCell(true);
            if (QWidget *editor = grid.cellEditor())
                editor->setFocus(Qt::OtherFocusReason);
        });
    });
}

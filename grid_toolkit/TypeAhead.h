#pragma once

#include <QString>

// The shared core of the type-ahead classes (combo and grid drop-down): the text a key will
// leave, the search of the list and the completion. A class adapts its list and edit field
// to TypeAheadTarget and calls these.
namespace TypeAhead {

// The search modes, by the values of the combo-box messages they stand for.
enum class Mode { Prefix = 332 /* CB_FINDSTRING */, Exact = 344 /* CB_FINDSTRINGEXACT */ };

// How MatchingRow reports a failure of the list: a message box with the error's description
// (combo) or not at all (grid drop-down). Either way the result is -1.
enum class Failure { MessageBox, Silent };

// The edit field as the key finds it: text, caret (0-based) and selection length.
struct EditState
{
    QString text;
    int selStart = 0;
    int selLength = 0;
};

// The text after a KeyPress: Backspace (8) removes the selection, or without one the
// character left of the caret; any other code is a typed character that replaces the
// selection.
QString UpdatedText(const EditState &edit, int keyAscii);
// The text after the Delete key: the selection, or without one the character right of the caret.
QString UpdatedTextAfterDelete(const EditState &edit);

// The text without its first / last character; "" stays "".
QString SafeMid(const QString &text);
QString SafeLeft(const QString &text);

// Whether a list entry matches the searched text: begins with it (Prefix) or equals it
// (Exact); with ignoreCase the upper-case forms, one character at a time.
bool Matches(const QString &entry, const QString &searched, Mode mode, bool ignoreCase);

} // namespace TypeAhead

// A list with an edit field, as the type-ahead sees it. Row texts are those of column 0.
class TypeAheadTarget
{
public:
    virtual ~TypeAheadTarget() = default;
    virtual int rowCount() const = 0;
    virtual QString rowText(int row) const = 0;
    // The list's current row; -1 for none.
    virtual void setCurrentRow(int row) = 0;
    // No entry selected in the list (CB_SETCURSEL with -1); the edit field is left alone.
    virtual void clearListSelection() = 0;
    // The completed text in the edit field with the completed tail selected.
    virtual void showCompletion(const QString &text, int selStart, int selLength) = 0;
};

namespace TypeAhead {

// The first row (scanning from row 0) that matches `text`; the list's current row is left on
// it. None: -1, and the current row is -1 too (never the last row scanned).
int MatchingRow(TypeAheadTarget &target, const QString &text, Mode mode, bool ignoreCase,
                Failure failure = Failure::MessageBox);

// Completion: an empty text clears the list's selection and gives false. Otherwise, on a
// match the edit field shows the matching entry with the part beyond `text` selected, and the
// result is true (the key's effect is then in the field: swallow the key); no match changes
// nothing but the current row (-1) and gives false.
bool SearchOn(TypeAheadTarget &target, const QString &text, Mode mode, bool ignoreCase,
              Failure failure = Failure::MessageBox);

} // namespace TypeAhead

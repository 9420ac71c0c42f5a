/*
 * Works out what an edit field will hold after a key and looks that text up in a list. split cuts
 * the field into the parts before and behind the selection, and UpdatedText and
 * UpdatedTextAfterDelete join them again around the key's effect. SearchOn passes a text to
 * MatchingRow and, on a hit, shows the whole entry with its tail selected.
 */
#include "TypeAhead.h"

#include "CaseFold.h"
#include "ModalSeam.h"
#include "RuntimeError.h"

#include <algorithm>
#include <exception>

namespace {

struct Parts
{
    QString left;
    QString right;
    bool selection = false;
};

Parts split(const TypeAhead::EditState &edit)
{
    const qsizetype size = edit.text.size();
    // Clamped so that positions outside the text do no harm: start 9, length 2 on five characters
    // gives all of it as left, an empty right and no selection.
    const qsizetype start = std::clamp(static_cast<qsizetype>(edit.selStart), qsizetype(0), size);
    const qsizetype length = std::clamp(static_cast<qsizetype>(edit.selLength), qsizetype(0), size - start);
    return {edit.text.left(start), edit.text.mid(start + length), length > 0};
}

} // namespace

namespace TypeAhead {

QString SafeMid(const QString &text)
{
    return text.isEmpty() ? text : text.mid(1);
}

QString SafeLeft(const QString &text)
{
    return text.isEmpty() ? text : text.left(text.size() - 1);
}

QString UpdatedText(const EditState &edit, int keyAscii)
{
    const Parts parts = split(edit);
    if (keyAscii == 8)
        return (parts.selection ? parts.left : SafeLeft(parts.left)) + parts.right;
    const char32_t c = static_cast<char32_t>(keyAscii);
    return parts.left + QString::fromUcs4(&c, 1) + parts.right;
}

QString UpdatedTextAfterDelete(const EditState &edit)
{
    const Parts parts = split(edit);
    return parts.left + (parts.selection ? parts.right : SafeMid(parts.right));
}

bool Matches(const QString &entry, const QString &searched, Mode mode, bool ignoreCase)
{
    const QString a = ignoreCase ? CaseFold::upper(entry) : entry;
    const QString b = ignoreCase ? CaseFold::upper(searched) : searched;
    if (mode == Mode::Exact)
        return a == b;
    // Every entry begins with the empty text, which is why SearchOn turns that away before it
    // searches.
    return a.startsWith(b);
}

int MatchingRow(TypeAheadTarget &target, const QString &text, Mode mode, bool ignoreCase, Failure failure)
{
    try {
        const int rows = target.rowCount();
        for (int row = 0; row < rows; ++row) {
            if (Matches(target.rowText(row), text, mode, ignoreCase)) {
                target.setCurrentRow(row);
                return row;
            }
        }
        target.setCurrentRow(-1);
    } catch (const RuntimeError &error) {
        if (failure == Failure::MessageBox)
            ModalSeam::msgBox(error.description(), MsgBoxStyle::OKOnly);
    } catch (const std::exception &error) {
        if (failure == Failure::MessageBox)
            ModalSeam::msgBox(QString::fromLocal8Bit(error.what()), MsgBoxStyle::OKOnly);
    }
    return -1;
}

bool SearchOn(TypeAheadTarget &target, const QString &text, Mode mode, bool ignoreCase, Failure failure)
{
    if (text.isEmpty()) {
        target.clearListSelection();
        return false;
    }
    const int row = MatchingRow(target, text, mode, ignoreCase, failure);
    if (row < 0)
        return false;
    const QString entry = target.rowText(row);
    const int typed = static_cast<int>(text.size());
    // For "Be" and the entry "Berlin" the selection starts at 2 and is 4 long. This holds with
    // ignoreCase too, since the case mapping keeps lengths.
    target.showCompletion(entry, typed, static_cast<int>(entry.size()) - typed);
    return true;
}

} // namespace TypeAhead

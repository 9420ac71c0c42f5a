#pragma once

#include <QString>

// Column styles of the editable grid.
enum class GridColumnStyle {
    Edit,     // text typed into the cell
    CheckBox, // "-1" ticked, "0" unticked
    Button    // text cell whose click raises btnClick
};

// Texts a check-box cell holds.
namespace GridCheck {
inline QString ticked() { return QStringLiteral("-1"); }
inline QString unticked() { return QStringLiteral("0"); }
inline bool isTicked(const QString &text) { return text == ticked(); }
}

// Arguments of an event a handler may refuse. Handlers run in connection order; each sees what
// the previous one decided.
struct GridCancel
{
    bool cancel = false;
};

// BeforeDelete: a handler may refuse the delete, or take over the question (dispPromptMsg false).
struct GridDeleteArgs
{
    bool cancel = false;
    bool dispPromptMsg = true;
};

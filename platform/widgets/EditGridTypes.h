#pragma once

#include <QString>

// Column styles of the editable grid.
enum class GridColumnStyle {
    Edit,     // text typed into the cell
    CheckBox, // "-1" ticked, "0" unticked
    Button,   // text cell whose click raises btnClick
    Password  // text cell shown and edited masked; its text reaches neither screen nor readers
};

// What a Password cell shows for its text.
namespace GridMask {
inline QString of(const QString &text) { return QString(text.size(), QChar(0x25CF)); }
}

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

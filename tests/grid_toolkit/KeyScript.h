/*
 * Turns a short text script into key events for grid tests. type() walks through the script,
 * namedKey() translates what stands in braces, and receiver() picks the target afresh for every
 * key. That matters because a key can open a cell editor or move the focus, and the next key has
 * to go to the new place.
 */
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <QtTest>

// Types a script into the widget that has the focus (or `fallback`), as a user would:
// characters as they are, keys in braces: {BS} {DEL} {ENTER} {ESC} {TAB} {UP} {DOWN} {LEFT}
// {RIGHT} {HOME} {END} {INS}, with prefixes CTRL+, ALT+, SHIFT+ ({CTRL+V}, {ALT+INS}).
namespace KeyScript {

// Names are matched in capitals only. A single character, such as the V left over from {CTRL+V},
// becomes its own key; other names give Key_unknown.
inline Qt::Key namedKey(const QString &name)
{
    static const QHash<QString, Qt::Key> keys{
        {QStringLiteral("BS"), Qt::Key_Backspace}, {QStringLiteral("DEL"), Qt::Key_Delete},
        {QStringLiteral("ENTER"), Qt::Key_Return}, {QStringLiteral("ESC"), Qt::Key_Escape},
        {QStringLiteral("TAB"), Qt::Key_Tab},      {QStringLiteral("UP"), Qt::Key_Up},
        {QStringLiteral("DOWN"), Qt::Key_Down},    {QStringLiteral("LEFT"), Qt::Key_Left},
        {QStringLiteral("RIGHT"), Qt::Key_Right},  {QStringLiteral("HOME"), Qt::Key_Home},
        {QStringLiteral("END"), Qt::Key_End},      {QStringLiteral("INS"), Qt::Key_Insert},
    };
    if (keys.contains(name))
        return keys.value(name);
    if (name.size() == 1)
        return static_cast<Qt::Key>(name.at(0).toUpper().unicode());
    return Qt::Key_unknown;
}

inline QWidget *receiver(QWidget *fallback)
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus : fallback;
}

inline void type(QWidget *fallback, const QString &script)
{
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (c == u'{') {
            const qsizetype end = script.indexOf(u'}', i);
            QString name = script.mid(i + 1, end - i - 1);
            // Continues at the closing brace; the loop's own increment then steps past it.
            i = end;
            Qt::KeyboardModifiers modifiers;
            // Strips one prefix per round, so prefixes combine in either order: CTRL+SHIFT+END
            // leaves END with both modifiers.
            for (;;) {
                if (name.startsWith(QStringLiteral("CTRL+"))) {
                    modifiers |= Qt::ControlModifier;
                    name = name.mid(5);
                } else if (name.startsWith(QStringLiteral("ALT+"))) {
                    modifiers |= Qt::AltModifier;
                    name = name.mid(4);
                } else if (name.startsWith(QStringLiteral("SHIFT+"))) {
                    modifiers |= Qt::ShiftModifier;
                    name = name.mid(6);
                } else {
                    break;
                }
            }
            const Qt::Key key = namedKey(name);
            // A filter that looks at the event's text needs the control character too. Ctrl with a
            // letter gives 1 to 26, so {CTRL+V} carries 22, but only when Ctrl is the sole
            // modifier. Delete, Insert and the arrows stay without text.
            QString text;
            if (key == Qt::Key_Backspace)
                text = QStringLiteral("\b");
            else if (key == Qt::Key_Return)
                text = QStringLiteral("\r");
            else if (key == Qt::Key_Escape)
                text = QString(QChar(27));
            else if (key == Qt::Key_Tab)
                text = QStringLiteral("\t");
            else if (modifiers == Qt::ControlModifier && key >= Qt::Key_A && key <= Qt::Key_Z)
                text = QString(QChar(key - Qt::Key_A + 1));
            QTest::sendKeyEvent(QTest::Click, receiver(fallback), key, text, modifiers);
        } else {
            const Qt::Key key = static_cast<Qt::Key>(c.toUpper().unicode());
            // Only capital letters get Shift. The text keeps the case of the script, while the key
            // code is the same for "a" and "A".
            const Qt::KeyboardModifiers modifiers = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
            QTest::sendKeyEvent(QTest::Click, receiver(fallback), key, QString(c), modifiers);
        }
    }
}

} // namespace KeyScript

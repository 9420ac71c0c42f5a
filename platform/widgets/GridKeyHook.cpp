/*
 * Turns the key presses and releases that reach a grid's key filter into KeyDown, KeyPress and
 * KeyUp, with codes the slots may alter. A press whose characters stay as they were goes on to its
 * receiver; otherwise keyPressed() stops it and deliverCharacter() sends the new characters as
 * fresh key events, marked in m_passing so that the hook lets them through.
 */
#include "GridKeyHook.h"

#include "EditGrid.h"

#include <QApplication>
#include <QKeyEvent>

GridKeyHook::GridKeyHook(EditGrid *grid) : QObject(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("GridKeyHook"));
    grid->addKeyFilter(this);
}

GridKeyHook *GridKeyHook::of(EditGrid *grid)
{
    if (!grid)
        return nullptr;
    if (auto *hook = grid->findChild<GridKeyHook *>(QString(), Qt::FindDirectChildrenOnly))
        return hook;
    return new GridKeyHook(grid);
}

bool GridKeyHook::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grid || event == m_passing)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPressed(static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat()) {
            KeyCodeArgs args{KeyHook::keyCodeOf(key->key()), KeyHook::shiftOf(key->modifiers())};
            emit KeyUp(&args);
        }
        return false;
    }
    default:
        return false;
    }
}

bool GridKeyHook::keyPressed(QKeyEvent *event)
{
    const int code = KeyHook::keyCodeOf(event->key());
    KeyCodeArgs down{code, KeyHook::shiftOf(event->modifiers())};
    emit KeyDown(&down);
    // A key without a code starts at 0 already, so it cannot count as zeroed by a slot.
    if (code != 0 && down.keyCode == 0)
        return true;
    const int ascii = KeyHook::keyAsciiOf(*event, true);
    if (ascii < 0)
        return false;
    // A key may give more than one character (dead keys, compose): one KeyPress each.
    QList<int> codes;
    if (ascii >= 32 && ascii != 127) {
        for (char32_t c : event->text().toUcs4())
            codes << static_cast<int>(c);
    } else {
        codes << ascii;
    }
    QList<int> typed;
    bool changed = false;
    for (int c : std::as_const(codes)) {
        KeyAsciiArgs press{c};
        emit KeyPress(&press);
        changed = changed || press.keyAscii != c;
        if (press.keyAscii != 0)
            typed << press.keyAscii;
    }
    // If a slot turns 'a' (97) into 'A' (65), typed holds 65 and the original press is stopped. A
    // character set to 0 counts as changed but is not sent.
    if (!changed)
        return false; // the key goes its own way: into the editor or to the grid
    for (int c : std::as_const(typed))
        deliverCharacter(c);
    event->accept();
    return true;
}

void GridKeyHook::deliverCharacter(int keyAscii)
{
    QWidget *editor = m_grid->cellEditor();
    QWidget *receiver = editor && QApplication::focusWidget() == editor ? editor : static_cast<QWidget *>(m_grid);
    const auto [key, modifiers] = KeyHook::keyOfCharacter(keyAscii);
    const char32_t c = static_cast<char32_t>(keyAscii);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString::fromUcs4(&c, 1));
    // The outer mark is put back afterwards, because another character may be sent while this one
    // is still being handled.
    QEvent *const outer = m_passing;
    m_passing = &press;
    QCoreApplication::sendEvent(receiver, &press);
    m_passing = outer;
}

#pragma once

#include "KeyHook.h"

#include <QObject>

class EditGrid;
class QKeyEvent;

// The key events of an editable grid in the form of KeyHook (KeyDown, KeyPress, KeyUp, with the
// same arguments and the same meaning of a changed or zeroed code), for the grid and its cell
// editor as one control. Tab is a key here: the grid moves between its cells with it, so it
// gives KeyDown 9 and KeyPress 9. Focus comes from the grid's gotFocus/lostFocus.
//
// Attach with GridKeyHook::of(grid); every party connects to the same hook, in the order it
// wants the events (direct connections). A character put in place of the typed one goes to
// the cell editor when it has the focus, else to the grid (which opens the editor with it).
class GridKeyHook : public QObject
{
    Q_OBJECT

public:
    static GridKeyHook *of(EditGrid *grid);

    EditGrid *grid() const { return m_grid; }

signals:
    void KeyDown(KeyCodeArgs *args);
    void KeyPress(KeyAsciiArgs *args);
    void KeyUp(KeyCodeArgs *args);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit GridKeyHook(EditGrid *grid);

    bool keyPressed(QKeyEvent *event);
    void deliverCharacter(int keyAscii);

    EditGrid *m_grid;
    QEvent *m_passing = nullptr; // a character put in by the hook passes it untouched
};

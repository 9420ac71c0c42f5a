#!/usr/bin/python3
"""The editors' grids worked with the mouse in the real Alarm program.

Outer run: starts itself again on an X display of its own (Xvfb) inside dbus-run-session, all under
one time limit.
Inner run, on a throw-away program folder with a fresh database and three persons:
  1. "Personal": a right click on a cell of a person's row opens the row's context menu; a click
     on "Zeile löschen" asks "Delete selected Row ?"; after OK the row is gone from the grid and
     "Speichern" removes the person from the table;
  2. "Meldungen parametrieren": a click on the add row's "Quelle" cell, then on the button at its
     right end, opens the list (it takes the focus); a click on "Ping" puts it into the cell;
     "Abbrechen" refuses the incomplete row, then asks before dropping it.
Clicks are real pointer events of the X server (through the accessibility bus's mouse events).
Exit 77 (skipped) when the display, the session bus or the accessibility bus is not there.
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402
from e2e_roster import STAFF as PERSONS  # noqa: E402
from e2e_windows import DISCARD_TEXT, logged_in_walk, row  # noqa: E402

TOTAL_LIMIT_S = 200
DELETE_QUESTION = "Delete selected Row ?"
DOWN = 0xff54
INCOMPLETE_TEXT = "Bitte Ereignisdaten komplett ausfüllen"


def click(pyatspi, acc, button="b1c"):
    """A pointer click in the middle of what `acc` covers on the screen; returns the point."""
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    point = (box.x + box.width // 2, box.y + box.height // 2)
    pyatspi.Registry.generateMouseEvent(point[0], point[1], button)
    return point


class FocusListener:
    """Records what gains the focus in the program that `part` belongs to; the events arrive while
    the GLib loop runs.

    Qt sends only the kinds of events somebody listens for. It hears of a new listener by the
    registry's signal, which may reach it after the key whose focus change it should report: that
    event is then never sent. The program handles the signal and the calls to it in the order they
    came, so a call answered after the registration means the events are sent from then on.
    A listener is made for its step alone: while anybody listens, Qt hands every key to the
    registry before it handles it, which breaks the menu bar's access keys and lets clicks
    overtake keys."""

    EVENT = "object:state-changed:focused"

    def __init__(self, pyatspi, part):
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.focused = []
        pyatspi.Registry.registerEventListener(self.seen, self.EVENT)
        part.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)

    def seen(self, event):
        if event.detail1:
            self.focused.append(event.source)

    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def wait_for(self, what, predicate, limit_s):
        def pumped():
            self.pump()
            return predicate()
        return e2e.wait_for(what, pumped, limit_s)

    def stop(self):
        try:
            self.pyatspi.Registry.deregisterEventListener(self.seen, self.EVENT)
        except Exception:
            pass


def showing(pyatspi, acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def grid(pyatspi, window, name):
    found = e2e.find(window, lambda n: n.getRole() == pyatspi.ROLE_TABLE and e2e.name_of(n) == name)
    assert found is not None, "no grid '%s'" % name
    return found


def cell_showing(pyatspi, within, text):
    return e2e.find(within, lambda n: n.getRole() == pyatspi.ROLE_TABLE_CELL and e2e.name_of(n) == text
                    and showing(pyatspi, n))


def row_deleted_by_its_menu(pyatspi, session, program, db):
    window = session.open("p", "Personal", password="alarm")
    staff = grid(pyatspi, window, "Personaldaten")
    cell = e2e.wait_for("the cell 'Bert'", lambda: cell_showing(pyatspi, staff, "Bert"), 10)
    popups = e2e.Popups()
    at = click(pyatspi, cell, "b3c")
    # The key below is the menu's: it goes once the menu is on the screen, its corner at the pointer.
    popups.wait_opened("the row's menu", at)
    # A pop-up menu is no child of the application on the bus; it is announced by its events. The
    # first key down makes its first entry current, which tells the bus where the entry is.
    listener = FocusListener(pyatspi, staff)
    try:
        session.keys.key(DOWN)
        entry = listener.wait_for("the menu entry 'Zeile löschen' on the bus", lambda: next(
            (n for n in listener.focused if n.getRole() == pyatspi.ROLE_MENU_ITEM
             and e2e.name_of(n) == "Zeile löschen"), None), 10)
    finally:
        listener.stop()
    click(pyatspi, entry)
    session.answer(DELETE_QUESTION, "OK")
    e2e.wait_for("the row of 'Bert' to go", lambda: cell_showing(pyatspi, staff, "Bert") is None, 10)
    assert cell_showing(pyatspi, staff, "Anna") is not None, "another row went as well"
    assert row(db, "SELECT count(*) FROM Personal WHERE lfdNr = '2'") == (1,), "deleted before the save"
    program.press_button(window, "Speichern")
    session.gone("Personal")
    assert row(db, "SELECT count(*) FROM Personal WHERE lfdNr = '2'") == (0,), "the person is still stored"
    assert row(db, "SELECT count(*) FROM Personal") == (len(PERSONS) - 1,), "other persons went as well"
    print("Personal: a row deleted through its context menu", flush=True)


def column(table, caption):
    for c in range(table.nColumns):
        if table.getColumnDescription(c) == caption:
            return c
    raise AssertionError("no column '%s'" % caption)


def source_picked_with_the_button(pyatspi, session, program):
    window = session.open(["m", e2e.RETURN], "Meldungen parametrieren", password="alarm")
    messages = grid(pyatspi, window, "Meldungsereignisse")
    table = messages.queryTable()
    add_row, quelle = table.nRows - 1, column(table, "Quelle")
    cell = table.getAccessibleAt(add_row, quelle)
    click(pyatspi, cell)
    # The button stands over the current cell alone.
    e2e.wait_for("the 'Quelle' cell current", lambda: cell.getState().contains(pyatspi.STATE_FOCUSED), 10)
    # The button stands at the cell's right end, as wide as the cell is high; the bus lists a
    # grid's cells, not what is drawn over them, so it is found where a user sees it.
    box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    popups = e2e.Popups()
    listener = FocusListener(pyatspi, messages)
    try:
        pyatspi.Registry.generateMouseEvent(box.x + box.width - box.height // 2, box.y + box.height // 2, "b1c")
        # The open list takes the focus; a pop-up is no child of the application on the bus.
        shown = listener.wait_for("the open list on the bus", lambda: next(
            (n for n in listener.focused if e2e.find(n, lambda c: e2e.name_of(c) == "Ping")
             or e2e.find(n.parent, lambda c: e2e.name_of(c) == "Ping")), None), 10)
    finally:
        listener.stop()
    within = shown if e2e.find(shown, lambda c: e2e.name_of(c) == "Ping") else shown.parent
    entry = e2e.find(within, lambda c: c.getRole() == pyatspi.ROLE_TABLE_CELL and e2e.name_of(c) == "Ping")
    assert entry is not None, "no entry 'Ping' in the list"
    box = entry.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    popups.wait_opened("the list", (box.x + box.width // 2, box.y + box.height // 2))
    click(pyatspi, entry)
    e2e.wait_for("'Ping' in the cell", lambda: e2e.name_of(table.getAccessibleAt(add_row, quelle)) == "Ping", 10)
    shot = e2e.screenshot("source_picked_with_the_button")
    if shot:
        print("screenshot: " + shot, flush=True)
    # The begun row lacks its other cells: it is refused, then dropped with the other changes.
    program.press_button(window, "Abbrechen")
    session.answer(INCOMPLETE_TEXT, "OK")
    session.answer(DISCARD_TEXT, "OK")
    session.gone("Meldungen parametrieren")
    print("Meldungen parametrieren: 'Ping' picked with the list's button", flush=True)


def walk(pyatspi, program, session, db, _):
    row_deleted_by_its_menu(pyatspi, session, program, db)
    source_picked_with_the_button(pyatspi, session, program)


def inner(args):
    return logged_in_walk(args, "alarm-e2e-grid-mouse-", walk, persons=PERSONS, failure_shot="grid_mouse_failure")


if __name__ == "__main__":
    sys.exit(e2e.main(__file__, inner, TOTAL_LIMIT_S))

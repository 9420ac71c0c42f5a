#!/usr/bin/python3
"""The "Fenster" menu of the real Alarm program, opened with the mouse on its menu bar.

Outer run: starts itself again on an X display of its own (Xvfb) inside dbus-run-session, all under
one time limit.
Inner run, on a throw-away program folder with a fresh database: after the login "Fenster" is
opened with no child window (it shows its disabled entry "Kein Fenster geöffnet") and closed
with Escape; then "allgemeine Einstellungen" opens, and "Fenster" opened again, twice, shows its
list on the screen: the entry showing on the bus, inside a mapped popup window.
Exit 77 (skipped) when the display, the session bus or the accessibility bus is not there.
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402
from e2e_usability import click, extents, inside  # noqa: E402
from e2e_windows import logged_in_walk  # noqa: E402

TOTAL_LIMIT_S = 150
NO_WINDOW = "Kein Fenster geöffnet"


def mapped_windows():
    """(x, y, width, height) of every viewable top-level X window."""
    return [tuple(box) for _, *box in e2e.viewable_top_levels()]


def on_a_popup(box, main):
    """True when a mapped X window other than the main window holds the whole box."""
    return any(inside(box, window) for window in mapped_windows() if window != main)


def window_menu(pyatspi, session):
    menu = e2e.find(session.main, lambda n: n.getRole() == pyatspi.ROLE_MENU_ITEM and e2e.name_of(n) == "Fenster")
    if menu is None:
        menu = e2e.find(session.main, lambda n: n.getRole() == pyatspi.ROLE_MENU and e2e.name_of(n) == "Fenster")
    assert menu is not None, "no menu 'Fenster'"
    return menu


def list_entries(pyatspi, program):
    """The window list's entries as the bus has them: (name, enabled, showing, extents)."""
    entries = []
    for node in e2e.descendants(program.app()):
        try:
            name = e2e.name_of(node)
            if node.getRole() != pyatspi.ROLE_MENU_ITEM or not (name[:1].isdigit() or name == NO_WINDOW):
                continue
            state = node.getState()
            entries.append((name, state.contains(pyatspi.STATE_ENABLED), state.contains(pyatspi.STATE_SHOWING),
                            extents(pyatspi, node)))
        except Exception:
            continue
    return entries


def shown_entries(pyatspi, program, session):
    """The entries on the screen: showing on the bus and inside a mapped popup window."""
    main = extents(pyatspi, session.main)
    return [(name, enabled) for name, enabled, showing, box in list_entries(pyatspi, program)
            if showing and box[2] > 0 and box[3] > 0 and on_a_popup(box, main)]


def shown_list(pyatspi, program, session, expected):
    """Clicks "Fenster" and waits until its list shows `expected`; Escape closes it again."""
    popups = e2e.Popups()
    click(pyatspi, window_menu(pyatspi, session))
    try:
        e2e.wait_for("the window list %r on the screen" % (expected,),
                     lambda: shown_entries(pyatspi, program, session) == expected, 10)
    except TimeoutError as e:
        raise AssertionError("%s; the bus has %r, mapped X windows %r" % (
            e, list_entries(pyatspi, program), mapped_windows()))
    print("\"Fenster\" shows %r" % (expected,), flush=True)
    session.keys.key(e2e.ESCAPE)
    session.keys.key(e2e.ESCAPE)
    popups.wait_closed("the window list")


def walk(pyatspi, program, session, db, prepared):
    session.focus_main()
    shown_list(pyatspi, program, session, [(NO_WINDOW, False)])
    session.open(["s"], "allgemeine Einstellungen")
    for _ in range(2):
        shown_list(pyatspi, program, session, [("1 allgemeine Einstellungen", True)])


def inner(args):
    return logged_in_walk(args, "alarm-e2e-window-list-", walk, failure_shot="window-list-failure")


if __name__ == "__main__":
    sys.exit(e2e.main(__file__, inner, TOTAL_LIMIT_S))

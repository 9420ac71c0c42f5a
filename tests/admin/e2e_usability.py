#!/usr/bin/python3
"""Opens every window of the real Alarm program as a new user would and checks it is usable.

Outer run: starts itself again on an X display of its own (Xvfb) inside dbus-run-session, all under
one time limit.
Inner run, on a throw-away program folder with a fresh database and the screen of 1280 x 1024:
  1. the main window starts on the whole screen; every child window opens from its menu entry
     (after its own password where it has one) inside the client area, and every column of its
     grid lies within the visible grid; the month window fills the client area;
  2. a click on the information window's web link hands the address to the desktop (a stand-in
     xdg-open that only records it) and leaves the window open; a click beside it closes it;
  3. a password row that is missing brings up the error dialog, whose buttons hold their
     captions; "Exit Procedure" leads back to the login;
  4. the month window worked by keyboard alone (the walk of e2e_roster): fields reached by their
     labels, a date and times typed, a person chosen, "Wiederholung" ticked through its
     accessibility action, "Setzen", and the slots appear.
Every window is saved as a picture (e2e-screenshots/usability-*.png) to be looked at.
Exit 77 (skipped) when the display, the session bus or the accessibility bus is not there.
"""
import os
import sqlite3
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402
from e2e_roster import STAFF, month_by_keyboard  # noqa: E402
from e2e_windows import logged_in_walk  # noqa: E402

TOTAL_LIMIT_S = 220
SCREEN = (1280, 1024)
LONG_TEXT = "Datei /var/lib/alarm/protokolle/tagesbericht.txt ist seit 10 Minuten nicht erschienen"

# Menu keys after Alt+M, window title, password, the buttons that close it.
CHILD_WINDOWS = [
    (["f"], "Fehlermeldungen anzeigen", "alarm", ("Schließen",)),
    (["e"], "Einsatzplan", "alarm", ("Schließen",)),
    (["p"], "Personal", "alarm", ("Abbrechen",)),
    (["m", e2e.RETURN], "Meldungen parametrieren", "alarm", ("Abbrechen",)),
    (["m", "m", e2e.RETURN], "E-Mail Parameter", None, ("Abbrechen",)),
    (["t"], "Telefoneinstellungen", "alarm", ("Abbrechen",)),
    (["s"], "allgemeine Einstellungen", None, ("Abbrechen",)),
    (["a"], "Administrator Passwort ändern", "alarm", ("Abbrechen",)),
]


def extents(pyatspi, acc):
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def inside(inner_box, outer_box):
    x, y, w, h = inner_box
    ox, oy, ow, oh = outer_box
    return x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def client_area(pyatspi, session, frame):
    """The MDI area: the frame's nearest ancestor that is not a frame of its own."""
    node = frame.parent
    while node is not None and node.getRole() == pyatspi.ROLE_INTERNAL_FRAME:
        node = node.parent
    return extents(pyatspi, node)


def frame_of(pyatspi, window):
    """The child window's frame (the window as the MDI area holds it)."""
    node = window
    while node is not None and node.getRole() != pyatspi.ROLE_INTERNAL_FRAME:
        node = node.parent
    return node if node is not None else window


def column_headers(pyatspi, grid):
    """The grid's shown column headers with their extents."""
    roles = (pyatspi.ROLE_COLUMN_HEADER, pyatspi.ROLE_TABLE_COLUMN_HEADER)
    shown = []
    for node in e2e.children(grid):
        if node is None or node.getRole() not in roles:
            continue
        try:
            box = extents(pyatspi, node)
        except NotImplementedError:  # a header cell without a place on the screen
            continue
        if box[2] > 0 and box[3] > 0 and node.getState().contains(pyatspi.STATE_VISIBLE):
            shown.append((e2e.name_of(node), box))
    return shown


def check_child_window(pyatspi, session, title):
    window = session.child_window(title)
    frame = frame_of(pyatspi, window)
    area = client_area(pyatspi, session, frame)
    box = extents(pyatspi, frame)
    assert inside(box, area), "'%s' at %r is not inside the client area %r" % (title, box, area)
    grids = [n for n in e2e.descendants(window) if n.getRole() == pyatspi.ROLE_TABLE
             and n.getState().contains(pyatspi.STATE_SHOWING)]
    for grid in grids:
        visible = extents(pyatspi, grid)
        headers = column_headers(pyatspi, grid)
        assert headers, "no column headers in '%s'" % title
        if title == "Einsatzplan" and not all(inside(header, visible) for _, header in headers):
            # The 49 half-hour columns may scroll sideways when the window takes the whole width.
            assert box[0] == area[0] and box[2] == area[2], "the month window %r does not fill %r" % (box, area)
            return "fills the client area's width, %dx%d" % (box[2], box[3])
        for name, header in headers:
            assert inside(header, visible), "column '%s' of '%s' at %r is outside the grid %r" % (
                name, title, header, visible)
            assert inside(header, box), "column '%s' of '%s' is outside the window" % (name, title)
    return "%dx%d, %d grid(s), all columns shown" % (box[2], box[3], len(grids))


def layout(pyatspi, window):
    """A measure of where the window, its grids and their column headers are: a grid may place its
    headers only once the program runs its loop again after opening the window."""
    frame = frame_of(pyatspi, window)
    grids = [n for n in e2e.descendants(window) if n.getRole() == pyatspi.ROLE_TABLE]

    def header(table, column):
        try:
            return extents(pyatspi, table.getColumnHeader(column))
        except Exception:  # a header cell without a place on the screen
            return None

    def measure():
        boxes = [extents(pyatspi, frame)]
        for grid in grids:
            table = grid.queryTable()
            boxes.append(extents(pyatspi, grid))
            boxes.extend(header(table, column) for column in range(table.nColumns))
        return boxes
    return measure


def child_windows(pyatspi, program, session):
    for keys, title, password, closers in CHILD_WINDOWS:
        window = session.open(keys, title, password=password)
        e2e.settled("the layout of '%s'" % title, layout(pyatspi, window))
        print("%s: %s" % (title, check_child_window(pyatspi, session, title)), flush=True)
        e2e.screenshot("usability-" + title.split()[0].lower().replace("-", ""))
        program.press_button(window, *closers)
        session.gone(title)


def splash_window(program):
    for w in program.windows():
        if e2e.find(w, lambda n: e2e.name_of(n).startswith("Version ")):
            return w
    return None


def centre(pyatspi, acc):
    x, y, w, h = extents(pyatspi, acc)
    return x + w // 2, y + h // 2


def click(pyatspi, acc):
    pyatspi.Registry.generateMouseEvent(*centre(pyatspi, acc), "b1c")


def information_window(pyatspi, program, session, opened_log):
    info = e2e.find(session.main, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and e2e.name_of(n) == "Info")
    assert info is not None, "no toolbar button 'Info'"
    shown = e2e.Popups(pop_ups_only=False)
    e2e.press(info)
    splash = e2e.wait_for("the information window", lambda: splash_window(program), 30)
    link = e2e.find(splash, lambda n: n.getRole() == pyatspi.ROLE_LABEL and "." in e2e.name_of(n)
                    and not e2e.name_of(n).startswith("Version "))
    assert link is not None, "no web link in the information window"
    # The bus may list the window before the X server shows it; a click then would reach the main
    # window behind.
    shown.wait_opened("the information window", centre(pyatspi, link))
    e2e.screenshot("usability-info")
    click(pyatspi, link)
    opened = e2e.wait_for("the address at xdg-open", lambda: open(opened_log).read().strip()
                          if os.path.exists(opened_log) else None, 15)
    time.sleep(1)  # a window the click closes would be gone by then
    assert splash_window(program) is not None, "the information window closed when its link was clicked"
    print("the link opened %r; the information window stays open" % opened, flush=True)
    version = e2e.find(splash, lambda n: e2e.name_of(n).startswith("Version "))
    click(pyatspi, version)
    e2e.wait_for("the information window to close", lambda: splash_window(program) is None, 15)


def error_dialog(pyatspi, program, session, db):
    """A login whose password row is missing is an error the error dialog reports."""
    with sqlite3.connect(db) as cn:
        cn.execute("DELETE FROM _PassWord WHERE Menue = 'Telefon'")
    dialog = session.choose("t", "login dialog", program.login_dialog)
    program.type_password(dialog, "alarm")
    program.press_button(dialog, "OK")
    errors = e2e.wait_for("the error dialog", lambda: program.window_with_text("Exit Application")
                          or program.window_with_text("Exit Procedure"), 30)
    e2e.screenshot("usability-error")
    dialog_box = extents(pyatspi, errors)
    for caption in ("Exit Procedure", "Exit Application"):
        button = program.button(errors, caption)
        assert button is not None, "no button '%s'" % caption
        assert inside(extents(pyatspi, button), dialog_box), "button '%s' is outside the dialog" % caption
    program.press_button(errors, "Exit Procedure")
    dialog = e2e.wait_for("login dialog", program.login_dialog, 30)
    program.press_button(dialog, "Abbrechen")
    e2e.wait_for("login dialog to close", lambda: program.login_dialog() is None, 30)


def fake_opener(work):
    """xdg-open that only writes down what it was given: no browser is started."""
    folder = os.path.join(work, "fakebin")
    os.makedirs(folder)
    log = os.path.join(work, "xdg-open.log")
    script = os.path.join(folder, "xdg-open")
    with open(script, "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$*\" >> '%s'\n" % log)
    os.chmod(script, 0o755)
    os.environ["PATH"] = folder + os.pathsep + os.environ.get("PATH", "")
    return log


def prepare(work, db):
    with sqlite3.connect(db) as cn:
        cn.execute("INSERT INTO Meldungsevent (Zeitstempel, Meldungstext, Status, StatusSMS, StatusEMail, GesendetAn) "
                   "VALUES ('2026-12-17 08:00:00', ?, 100, 100, 998, 'Erika Musterfrau')", (LONG_TEXT,))
    return fake_opener(work)


def walk(pyatspi, program, session, db, opened_log):
    main = extents(pyatspi, session.main)
    assert main[2:] == SCREEN, "the main window starts at %r, not on the whole screen" % (main,)
    time.sleep(0.5)  # the logo is painted 100 ms after the last resize
    e2e.screenshot("usability-main")
    child_windows(pyatspi, program, session)
    information_window(pyatspi, program, session, opened_log)
    error_dialog(pyatspi, program, session, db)
    month_by_keyboard(pyatspi, session, program, db)


def inner(args):
    return logged_in_walk(args, "alarm-e2e-usability-", walk, persons=STAFF, prepare=prepare,
                          failure_shot="usability-failure")

if __name__ == "__main__":
    sys.exit(e2e.main(__file__, inner, TOTAL_LIMIT_S))

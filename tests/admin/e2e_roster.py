#!/usr/bin/python3
"""Drives the roster's month window and its staff swap in the real Alarm program.

Outer run: starts itself again on an X display of its own (Xvfb) inside dbus-run-session, all under
one time limit.
Inner run, on a throw-away program folder with a fresh database and three persons:
  1. the month window worked by keyboard: each field reached by its label's access key, a
     weekend's dates and times typed, the person chosen by typing the start of the surname,
     "Wiederholung" ticked through its accessibility action (which enables "täglich"),
     "Setzen" pressed by Space; the slots are stored and the grid shows the person's number;
  2. the swap dialog: a person chosen by typing, then "Zehnx" set into the combo through the
     accessibility interface; "Tauschen" refuses with a message and no roster row changes.
Screenshots of both windows go to e2e-screenshots/ beside the test's working folder.
Exit 77 (skipped) when the display, the session bus or the accessibility bus is not there.
"""
import datetime
import os
import sqlite3
import sys

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402
from e2e_windows import logged_in_walk, row  # noqa: E402

TOTAL_LIMIT_S = 170
REFUSAL = "Bitte wählen Sie beide Personen aus der Liste aus!"
MONTHS = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec")
STAFF = (("1", "Anna", "Roth", 0x0000FF), ("10", "Zoe", "Zehn", 0xFF0000), ("2", "Bert", "Zwei", 0x00FF00))


def picker_text(day):
    """A date as the pickers show it: "6 Dec 2026" in the C locale, "06.12.2026" in German."""
    if e2e.LOCALE.startswith("de"):
        return "%02d.%02d.%d" % (day.day, day.month, day.year)
    return "%d %s %d" % (day.day, MONTHS[day.month - 1], day.year)


def roster(db):
    with sqlite3.connect(db) as cn:
        return cn.execute("SELECT Datum, Uhrzeit, Bediener FROM Einsatz ORDER BY Datum, Uhrzeit").fetchall()


def node(pyatspi, window, role, name):
    found = e2e.find(window, lambda n: n.getRole() == role and e2e.name_of(n) == name)
    if found is None:
        raise AssertionError("no %s '%s'" % (pyatspi.Role(role) if hasattr(pyatspi, "Role") else role, name))
    return found


def focused(pyatspi, acc):
    state = acc.getState()
    return state.contains(pyatspi.STATE_FOCUSED)


def month_by_keyboard(pyatspi, session, program, db):
    window = session.open("e", "Einsatzplan", password="alarm")
    keys = session.keys
    today = datetime.date.today()
    saturday = next(today.replace(day=d) for d in range(1, 8) if today.replace(day=d).weekday() == 5)
    sunday = saturday + datetime.timedelta(days=1)
    text_roles = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)

    def field(name):
        found = e2e.find(window, lambda n: n.getRole() in text_roles and e2e.name_of(n) == name)
        if found is None:
            raise AssertionError("no field '%s'" % name)
        return found

    assert session.focus_main(), "the main window is not active: its access keys reach nothing"
    expected = {"Von": picker_text(saturday), "Bis": picker_text(sunday), "Von Uhrzeit": "8:00",
                "Bis Uhrzeit": "16:00", "Person": "Zehn"}
    # Each label's access key selects its field's text, so typing replaces it.
    for letter, name, typed in (("v", "Von", picker_text(saturday)), ("b", "Bis", picker_text(sunday)),
                                ("u", "Von Uhrzeit", "8:00"), ("z", "Bis Uhrzeit", "16:00"),
                                ("p", "Person", "ze")):
        target = field(name)
        keys.alt(letter)
        e2e.wait_for("focus in '%s' by Alt+%s" % (name, letter.upper()), lambda: focused(pyatspi, target), 10)
        keys.type(typed)
        # Read below; the check box and the button are worked through the bus, which may overtake keys.
        e2e.holds_within(lambda: e2e.text_of(target) == expected[name], 10)
    shown = {name: e2e.text_of(field(name)) for name in ("Von", "Bis", "Von Uhrzeit", "Bis Uhrzeit", "Person")}
    assert shown == expected, "the fields show %r" % (shown,)

    repetition = node(pyatspi, window, pyatspi.ROLE_CHECK_BOX, "Wiederholung")
    actions = repetition.queryAction()
    names = [actions.getName(i).lower() for i in range(actions.nActions)]
    actions.doAction(names.index("toggle") if "toggle" in names else 0)
    daily = node(pyatspi, window, pyatspi.ROLE_RADIO_BUTTON, "täglich")
    e2e.wait_for("'täglich' enabled by the ticked box",
                 lambda: daily.getState().contains(pyatspi.STATE_ENABLED), 10)

    setzen = program.button(window, "Setzen")
    setzen.queryComponent().grabFocus()
    e2e.wait_for("focus on 'Setzen'", lambda: focused(pyatspi, setzen), 10)
    keys.key(e2e.SPACE)
    count = "SELECT COUNT(*) FROM Einsatz WHERE Bediener = '10' AND Datum IN (?, ?) AND Uhrzeit BETWEEN '08:00' AND '16:00'"
    stored = e2e.wait_for("the assigned slots", lambda: (lambda n: n if n == 34 else None)(
        row(db, count, (saturday.isoformat(), sunday.isoformat()))[0]), 15)
    assert row(db, "SELECT COUNT(*) FROM Einsatz WHERE Bediener <> '0'")[0] == stored, "other slots changed"

    grid = node(pyatspi, window, pyatspi.ROLE_TABLE, "Einsatzplan")
    table = grid.queryTable()
    for day in (saturday, sunday):
        for column, wanted in ((15, ""), (16, "10"), (32, "10"), (33, "")):
            cell = e2e.name_of(table.getAccessibleAt(day.day - 1, column)).strip()
            assert cell == wanted, "grid day %d column %d shows %r" % (day.day, column, cell)
    e2e.screenshot("roster_month")
    print("month window: %d slots of Zehn on %s and %s" % (stored, saturday, sunday), flush=True)
    return window


def swap_refuses(pyatspi, session, program, db, window):
    program.press_button(window, "Personal tauschen")
    dialog = e2e.wait_for("the swap dialog", lambda: next(
        (w for w in program.windows() if e2e.name_of(w) == "Personal tauschen"), None), 30)
    keys = session.keys
    text_roles = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
    old = e2e.find(dialog, lambda n: n.getRole() in text_roles and e2e.name_of(n) == "tausche")
    new = e2e.find(dialog, lambda n: n.getRole() in text_roles and e2e.name_of(n) == "gegen")
    assert old is not None and new is not None, "no fields 'tausche' and 'gegen'"
    for field, typed, completed in ((old, "ze", "Zehn"), (new, "ro", "Roth")):
        field.queryComponent().grabFocus()
        e2e.wait_for("focus in a swap combo", lambda: focused(pyatspi, field), 10)
        keys.type(typed)
        e2e.wait_for("'%s' completed" % completed, lambda: e2e.text_of(field) == completed, 10)
    # Text that arrives without keys: the combo's earlier choice (Zehn) must not count.
    old.queryEditableText().setTextContents("Zehnx")
    e2e.wait_for("'Zehnx' shown", lambda: e2e.text_of(old) == "Zehnx", 10)
    e2e.screenshot("roster_swap")
    before = roster(db)
    program.press_button(dialog, "Tauschen")
    box = e2e.wait_for("the refusal", lambda: program.window_with_text(REFUSAL), 30)
    e2e.screenshot("roster_swap_refused")
    program.press_button(box, "OK")
    e2e.wait_for("the refusal to close", lambda: program.window_with_text(REFUSAL) is None, 30)
    assert roster(db) == before, "a refused swap changed the roster"
    program.press_button(dialog, "Schliessen")
    # The dialog stays loaded for the next swap: hidden, not gone.
    e2e.wait_for("the swap dialog to close", lambda: not any(
        e2e.name_of(w) == "Personal tauschen" and w.getState().contains(pyatspi.STATE_SHOWING)
        for w in program.windows()), 30)
    print("swap dialog: 'Zehnx' refused, roster unchanged", flush=True)


def walk(pyatspi, program, session, db, _):
    window = month_by_keyboard(pyatspi, session, program, db)
    swap_refuses(pyatspi, session, program, db, window)


def inner(args):
    return logged_in_walk(args, "alarm-e2e-roster-", walk, persons=STAFF, failure_shot="roster_failure")

if __name__ == "__main__":
    sys.exit(e2e.main(__file__, inner, TOTAL_LIMIT_S))

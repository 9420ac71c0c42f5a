#!/usr/bin/python3
"""Input that would reach the wrong row or store what nobody typed, refused by the real Alarm.

Outer run: starts itself again on an X display of its own (Xvfb) inside dbus-run-session, all under
one time limit.
Inner run, on a throw-away program folder with a fresh database and three persons: in
"Personal" a new person with the number "0" (the roster's "nobody") is typed into the add row
and saved; the save is refused with the message that names the column "No.", the window stays
open with the row, and nothing reaches the table. The other refused input is walked where its
window is: a stored interval of 123456 in e2e_windows, "Zehnx" in the swap dialog in e2e_roster
(there with slots that a wrong swap would change).
The picture goes to e2e-screenshots/staff_number_0.png.
Exit 77 (skipped) when the display, the session bus or the accessibility bus is not there.
"""
import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402
from e2e_roster import STAFF as PERSONS  # noqa: E402
from e2e_windows import logged_in_walk, row  # noqa: E402

TOTAL_LIMIT_S = 180
BAD_NUMBER_TEXT = "Bitte in der Spalte No. eine ganze Zahl ab 1 eintragen, nur aus Ziffern und ohne führende 0!"
STAFF = "SELECT count(*) FROM Personal"


def number_zero_refused(pyatspi, session, program, db):
    before = row(db, STAFF)
    window = session.open("p", "Personal", password="alarm")
    grid, add_row, first = session.to_add_row(window, "Personaldaten")
    # No., Vorname, Name, Strasse, PLZ, Ort
    texts = ("0", "Erika", "Muster", "Hauptstr 1", "12345", "Hier")
    for text in texts:
        session.keys.type(text)
        session.keys.key(e2e.TAB)
    session.row_typed(grid, add_row, first, texts)
    program.press_button(window, "Speichern")
    box = e2e.wait_for("message '%s'" % BAD_NUMBER_TEXT, lambda: program.window_with_text(BAD_NUMBER_TEXT), 30)
    e2e.wait_for("the message's OK button", lambda: program.button(box, "OK"), 10)
    time.sleep(0.5)  # let the box paint
    shot = e2e.screenshot("staff_number_0")
    if shot:
        print("screenshot: " + shot, flush=True)
    assert row(db, STAFF) == before, "a person numbered 0 was stored"
    program.press_button(box, "OK")
    e2e.wait_for("message to close", lambda: program.window_with_text(BAD_NUMBER_TEXT) is None, 30)
    assert session.child_window("Personal") is not None, "the window closed after the refusal"
    grid = e2e.find(session.child_window("Personal"),
                    lambda n: n.getRole() == pyatspi.ROLE_TABLE and e2e.name_of(n) == "Personaldaten")
    assert e2e.find(grid, lambda n: e2e.name_of(n) == "Erika" or e2e.text_of(n) == "Erika") is not None, \
        "the refused row is no longer in the grid"
    assert row(db, STAFF) == before, "a person numbered 0 was stored"


def walk(pyatspi, program, session, db, _):
    number_zero_refused(pyatspi, session, program, db)


def inner(args):
    return logged_in_walk(args, "alarm-e2e-input-", walk, persons=PERSONS, failure_shot="input_failure")

if __name__ == "__main__":
    sys.exit(e2e.main(__file__, inner, TOTAL_LIMIT_S))

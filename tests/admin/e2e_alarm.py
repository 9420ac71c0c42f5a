#!/usr/bin/python3
"""Drives the real Alarm program under a virtual X display through the accessibility bus.

Outer run: starts itself again on an X display of its own (Xvfb) inside dbus-run-session, all under
one time limit.
Inner run: makes a throw-away program folder (the program, its help page, a fresh database),
then starts Alarm three times:
  1. the delivered password in clear: a wrong one is refused, the right one accepted and stored
     hashed; the event-log window opens after its own password and shows the event rows;
  2. the hashed password: a wrong one is refused, the right one accepted;
  3. Escape at the login ends the program, with a failure status, within 3 s.
Exit 77 (skipped) when the display, the session bus or the accessibility bus is not there.
"""
import os
import sqlite3
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402
from e2e_windows import Session  # noqa: E402

TOTAL_LIMIT_S = 420


def login_word(db, menue):
    with sqlite3.connect(db) as cn:
        row = cn.execute("SELECT LoginWord FROM _PassWord WHERE Menue = ?", (menue,)).fetchone()
    return row[0] if row else None


def menu_login(pyatspi, program, session, item_letter, user):
    """The item chosen from the menu as a user would; then the window's own password."""
    dialog = session.choose([item_letter], "login dialog for " + user, program.login_dialog)
    field = e2e.find(dialog, lambda n: n.getRole() == pyatspi.ROLE_TEXT)
    assert field is not None and user in e2e.text_of(field)
    program.type_password(dialog, "alarm")
    program.press_button(dialog, "OK")


def walk(run):
    pyatspi, db = run.pyatspi, run.db
    with sqlite3.connect(db) as cn:
        cn.execute("INSERT INTO Meldungsevent (Zeitstempel, Meldungstext, Status, StatusSMS, StatusEMail, GesendetAn) "
                   "VALUES ('2026-12-17 08:00:00', 'Ereignis aus dem Test', 100, 100, 998, 'Muster')")
    hash_limit_s = 120
    # 1. First start on the delivered password in clear.
    program = run.start()
    e2e.wait_for("Alarm on the accessibility bus", program.app, 60)
    program.refused_then_accepted("Alarm", "alarm", hash_limit_s)
    session = Session(pyatspi, program, run.title)
    stored = login_word(db, "Administrator")
    assert stored.startswith("$pbkdf2-sha256$600000$"), "the password was not stored hashed"
    assert "alarm" not in stored
    assert program.process.poll() is None, "Alarm ended after a successful login"

    # The event-log window, after its own password.
    app = program.app()
    item = e2e.find(app, lambda n: n.getRole() == pyatspi.ROLE_MENU_ITEM
                    and e2e.name_of(n) == "Fehlermeldungen anzeigen")
    assert item is not None, "no menu item 'Fehlermeldungen anzeigen'"
    menu_login(pyatspi, program, session, "f", "Fehlermeldungen")
    not_a_control = (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)
    events = e2e.wait_for("window 'Fehlermeldungen anzeigen'",
                          lambda: e2e.find(program.app(), lambda n: e2e.name_of(n) == "Fehlermeldungen anzeigen"
                                           and n.getRole() not in not_a_control), hash_limit_s)
    e2e.wait_for("the event row in the grid",
                 lambda: e2e.find(events, lambda n: n.getRole() == pyatspi.ROLE_TABLE_CELL
                                  and e2e.name_of(n) == "Ereignis aus dem Test"), 30)

    # The roster's month window, after its own password.
    menu_login(pyatspi, program, session, "e", "Einsatzplan")
    plan = e2e.wait_for("window 'Einsatzplan'",
                        lambda: e2e.find(program.app(), lambda n: e2e.name_of(n) == "Einsatzplan"
                                         and n.getRole() not in not_a_control + (pyatspi.ROLE_TABLE,)),
                        hash_limit_s)
    e2e.wait_for("the month grid's cells",
                 lambda: e2e.find(plan, lambda n: n.getRole() == pyatspi.ROLE_TABLE_CELL), 30)
    assert program.button(plan, "Setzen") is not None
    program.stop()

    # 2. Second start: the hashed password.
    program = run.start()
    e2e.wait_for("Alarm on the accessibility bus", program.app, 60)
    program.refused_then_accepted("alarm2", "alarm", hash_limit_s)
    program.main_window(run.title)
    assert program.process.poll() is None
    program.stop()

    # 3. Escape at the login ends the program.
    before = login_word(db, "Administrator")
    program = run.start()
    dialog = e2e.wait_for("login dialog", program.login_dialog, 60)
    program.type_password(dialog, "alarm")
    field = e2e.find(dialog, lambda n: n.getRole() == pyatspi.ROLE_PASSWORD_TEXT)
    field.queryComponent().grabFocus()
    # Focus in the field means the dialog has the keyboard, so Escape reaches it.
    e2e.wait_for("focus in the password field", lambda: field.getState().contains(pyatspi.STATE_FOCUSED), 10)
    pressed = time.monotonic()
    pyatspi.Registry.generateKeyboardEvent(e2e.ESCAPE, None, pyatspi.KEY_SYM)
    try:
        rc = program.process.wait(10)
    except subprocess.TimeoutExpired:
        raise AssertionError("Alarm still runs 10 s after Escape")
    took = time.monotonic() - pressed
    assert took <= 3.0, "Escape took %.1f s to end the program" % took
    assert rc != 0, "a cancelled login ended with status 0"
    assert login_word(db, "Administrator") == before


def inner(args):
    return e2e.throwaway_run(args, "alarm-e2e-", walk)


if __name__ == "__main__":
    sys.exit(e2e.main(__file__, inner, TOTAL_LIMIT_S))

#!/usr/bin/python3
"""Drives the settings windows and the editors of the real Alarm program, then the watcher.

Outer run: starts itself again on an X display of its own (Xvfb) inside dbus-run-session, all under
one time limit.
Inner run, on a throw-away program folder with a fresh database:
  1. every settings window opens from its menu entry (the telephone and password windows after
     their own password); the interval window stores a filtered entry, refuses a zero interval
     without writing, asks before discarding a change, and shows a stored 123456 whole (a save
     refuses it); a new administrator password replaces the old one on the next start;
  2. a person and a file trigger, typed by keyboard into the staff and message-definition grids
     (each window after its own password), are stored; with that person on duty now, a loopback
     mail server and 1 s intervals, Sentivo turns the appearing file into an event row and mails
     it to that person.
Exit 77 (skipped) when the display, the session bus or the accessibility bus is not there.
"""
import os
import sqlite3
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402
from e2e_smtp import SmtpSink  # noqa: E402

TOTAL_LIMIT_S = 280
LOGIN_LIMIT_S = 60
DISCARD_TEXT = "Wollen Sie die Änderungen wirklich verwerfen?"
RANGE_TEXT = "\"Fehlerabfrageintervall\" muss eine ganze Zahl von 1 bis 99999 sein."
NEW_PASSWORD = "Neu-4711"
INTERVALS = "SELECT Meldungsintervall, Fehlerintervall FROM Einstellungen"
EVENT_TEXT = "Testdatei ist da"
MAIL_TO = "bereitschaft@example.org"


def row(db, sql, params=()):
    with sqlite3.connect(db) as cn:
        return cn.execute(sql, params).fetchone()


class Session:
    def __init__(self, pyatspi, program, title):
        self.pyatspi = pyatspi
        self.program = program
        self.keys = e2e.Keyboard(pyatspi)
        self.main = program.main_window(title)
        e2e.wait_for("the main window on the screen", lambda: e2e.on_screen(self.main, pyatspi), 30)

    def focus_main(self, limit_s=10):
        """True once the main window is the active one, which its access keys need. Without a
        window manager a closed message box may leave it inactive for good."""
        try:
            self.main.queryComponent().grabFocus()
        except Exception:
            pass
        return e2e.holds_within(lambda: self.main.getState().contains(self.pyatspi.STATE_ACTIVE), limit_s)

    def module_menu(self):
        menu = e2e.find(self.main, lambda n: n.getRole() == self.pyatspi.ROLE_MENU_ITEM
                        and e2e.name_of(n) == "Module")
        if menu is None:
            raise AssertionError("no menu 'Module'")
        return menu

    def open_module_menu(self):
        """Opens the menu "Module" as a user would: Alt+M, or a click on it where the main window
        does not have the keyboard. Returns how, once the menu is on the screen to take the item's keys."""
        box = self.module_menu().queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        below = (box.x, box.y + box.height)
        # Only picks the way: just after a dialog closes, the main window may be a moment late.
        if self.focus_main(1):
            popups = e2e.Popups()
            self.keys.alt("m")
            try:
                popups.wait_opened("the menu 'Module' by Alt+M", below)
                return "by Alt+M"
            except TimeoutError:
                self.keys.key(e2e.ESCAPE)
                self.keys.key(e2e.ESCAPE)
        popups = e2e.Popups()
        self.pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")
        popups.wait_opened("the menu 'Module' by a click", below)
        return "by a click"

    def child_window(self, title):
        """An MDI child with this title (not a menu entry or a window-list entry)."""
        not_a_window = (self.pyatspi.ROLE_MENU_ITEM, self.pyatspi.ROLE_PUSH_BUTTON,
                        self.pyatspi.ROLE_TOGGLE_BUTTON, self.pyatspi.ROLE_MENU, self.pyatspi.ROLE_LABEL)
        return e2e.find(self.program.app(), lambda n: e2e.name_of(n) == title
                        and n.getRole() not in not_a_window
                        and e2e.find(n, lambda b: b.getRole() == self.pyatspi.ROLE_PUSH_BUTTON) is not None)

    def choose(self, item_keys, what, arrived):
        """The menu "Module" opened, then the item's keys (a letter two items share selects only:
        Return chooses); returns what `arrived()` gives then."""
        opened = self.open_module_menu()
        for key in item_keys:
            self.keys.key(key if isinstance(key, int) else ord(key))
        try:
            return e2e.wait_for(what, arrived, 30)
        except TimeoutError as e:
            shown = [e2e.name_of(w) for w in self.program.windows()]
            raise TimeoutError("%s (the menu opened %s; top-level windows: %r)" % (e, opened, shown))

    def open(self, item_keys, title, password=None):
        """The child window chosen from the menu, after its own password where it has one."""
        what = "window '%s'" % title
        if password is None:
            return self.choose(item_keys, what, lambda: self.child_window(title))
        self.choose(item_keys, what, self.program.login_dialog)
        self.program.login(password, LOGIN_LIMIT_S)
        return e2e.wait_for(what, lambda: self.child_window(title), 30)

    def field(self, window, label):
        roles = (self.pyatspi.ROLE_TEXT, self.pyatspi.ROLE_PASSWORD_TEXT, self.pyatspi.ROLE_ENTRY)
        field = e2e.find(window, lambda n: n.getRole() in roles and e2e.name_of(n) == label)
        if field is None:
            raise AssertionError("no field '%s'" % label)
        return field

    def type_into(self, window, label, keys, shows=None):
        """Empties the field, then types as a user would, so the field's filter sees every key.
        Returns what the field shows once it shows `shows` (the keys unless given; a password
        field as many characters), or after 10 s: what the bus does next may overtake keys still
        on their way."""
        field = self.field(window, label)
        field.queryEditableText().setTextContents("")
        field.queryComponent().grabFocus()
        e2e.wait_for("focus in '%s'" % label,
                     lambda: field.getState().contains(self.pyatspi.STATE_FOCUSED), 10)
        self.keys.type(keys)
        shows = keys if shows is None else shows
        if field.getRole() == self.pyatspi.ROLE_PASSWORD_TEXT:
            e2e.holds_within(lambda: field.queryText().characterCount == len(shows), 10)
        else:
            e2e.holds_within(lambda: e2e.text_of(field) == shows, 10)
        return e2e.text_of(field)

    def answer(self, text, *captions):
        box = e2e.wait_for("message '%s'" % text, lambda: self.program.window_with_text(text), 30)
        self.program.press_button(box, *captions)
        e2e.wait_for("message to close", lambda: self.program.window_with_text(text) is None, 30)

    def gone(self, title):
        e2e.wait_for("window '%s' to close" % title, lambda: self.child_window(title) is None, 30)

    def close(self, program, title):
        """Cancels the window if saving left it open, and waits until it is gone."""
        window = self.child_window(title)
        if window is not None:
            program.press_button(window, "Abbrechen")
        self.gone(title)

    def to_add_row(self, window, name):
        """Focuses the named grid, then Ctrl+End, Home: the first cell of its add row. Returns the
        grid and where the cursor then is, the add row and its first shown column."""
        grid = e2e.find(window, lambda n: n.getRole() == self.pyatspi.ROLE_TABLE and e2e.name_of(n) == name)
        assert grid is not None, "no grid '%s'" % name
        grid.queryComponent().grabFocus()
        focused = self.pyatspi.STATE_FOCUSED
        e2e.wait_for("focus in the grid '%s'" % name, lambda: grid.getState().contains(focused)
                     or e2e.find(grid, lambda n: n.getState().contains(focused)), 10)
        self.keys.generate(e2e.CONTROL_L, None, self.pyatspi.KEY_PRESS)
        self.keys.key(e2e.END)
        self.keys.generate(e2e.CONTROL_L, None, self.pyatspi.KEY_RELEASE)
        self.keys.key(e2e.HOME)
        table = grid.queryTable()
        row = table.nRows - 1

        def at_first_cell():
            shown = [c for c in range(table.nColumns)
                     if table.getAccessibleAt(row, c).getState().contains(self.pyatspi.STATE_SHOWING)]
            return shown and table.getAccessibleAt(row, shown[0]).getState().contains(focused) and (row, shown[0])
        return (grid,) + e2e.wait_for("the cursor in the first cell of the add row of '%s'" % name,
                                      at_first_cell, 10)

    def row_typed(self, grid, row, first, texts, ticked=False):
        """Waits until the grid's row shows the texts typed cell by cell from its column `first`
        (Tab passes the hidden columns; the empty texts aside) and, where `ticked`, the check box
        after them ticked: the buttons are pressed through the bus, which would overtake keys
        still on their way."""
        table = grid.queryTable()
        showing = self.pyatspi.STATE_SHOWING
        columns = [c for c in range(first, table.nColumns)
                   if table.getAccessibleAt(row, c).getState().contains(showing)]

        def shown():
            return [e2e.name_of(table.getAccessibleAt(row, column)) for column in columns[:len(texts)]]

        def arrived():
            if any(text and text != name for text, name in zip(texts, shown())):
                return False
            return not ticked or table.getAccessibleAt(row, columns[len(texts)]).getState().contains(
                self.pyatspi.STATE_CHECKED)
        if not e2e.holds_within(arrived, 15):
            raise AssertionError("typed %r%s into the grid's row %d, which shows %r" % (
                texts, " and ticked" if ticked else "", row, shown()))


def logged_in_walk(args, prefix, walk, persons=(), prepare=None, failure_shot=None):
    """The frame of a script that works the logged-in Alarm on a throw-away program folder:
    `persons` (lfdNr, Vorname, Name, ColBed) in Personal and `prepare(work, db)` before the start,
    the login, then `walk(pyatspi, program, session, db, prepared)` with what `prepare` returned."""
    def body(run):
        with sqlite3.connect(run.db) as cn:
            cn.executemany("INSERT INTO Personal (lfdNr, Vorname, Name, ColBed) VALUES (?, ?, ?, ?)", persons)
        prepared = prepare(run.work, run.db) if prepare else None
        program = run.start()
        e2e.wait_for("Alarm on the accessibility bus", program.app, 60)
        program.login("alarm", LOGIN_LIMIT_S)
        walk(run.pyatspi, program, Session(run.pyatspi, program, run.title), run.db, prepared)
    return e2e.throwaway_run(args, prefix, body, whole=True, failure_shot=failure_shot)


def stored_interval_shown_whole(program, session, db):
    """A stored value longer than the box's typing limit is shown whole, and a save refuses it."""
    with sqlite3.connect(db) as cn:
        kept = cn.execute("SELECT Fehlerintervall FROM Einstellungen").fetchone()[0]
        cn.execute("UPDATE Einstellungen SET Fehlerintervall = 123456")
    long_stored = row(db, INTERVALS)
    window = session.open("s", "allgemeine Einstellungen")
    shown = e2e.text_of(session.field(window, "Fehlerabfrageintervall"))
    assert shown == "123456", "the stored interval 123456 is shown as '%s'" % shown
    e2e.screenshot("interval-123456")
    program.press_button(window, "Speichern")
    session.answer(RANGE_TEXT, "OK")
    assert row(db, INTERVALS) == long_stored, "a refused value was written"
    program.press_button(window, "Abbrechen")  # unchanged: closes without the question
    session.gone("allgemeine Einstellungen")
    with sqlite3.connect(db) as cn:
        cn.execute("UPDATE Einstellungen SET Fehlerintervall = ?", (kept,))
    print("interval window: the stored 123456 shown whole, its save refused", flush=True)


def settings_windows(pyatspi, program, session, db):
    # "E-&Mail Parameter" shares its access key with "&Meldungen parametrieren" (first in the menu).
    window = session.open(["m", "m", e2e.RETURN], "E-Mail Parameter")
    program.press_button(window, "Abbrechen")
    session.gone("E-Mail Parameter")

    before = row(db, INTERVALS)

    # A filtered entry is stored as the number the user meant.
    window = session.open("s", "allgemeine Einstellungen")
    shown = session.type_into(window, "Meldungsintervall", "a0x30", shows="030")
    assert shown == "030", "the digits-only field shows '%s'" % shown
    program.press_button(window, "Speichern")
    session.gone("allgemeine Einstellungen")
    stored = row(db, INTERVALS)
    assert stored == (30, before[1]), "stored intervals %r" % (stored,)

    # A zero interval is refused with a message and nothing is written.
    window = session.open("s", "allgemeine Einstellungen")
    session.type_into(window, "Fehlerabfrageintervall", "0")
    program.press_button(window, "Speichern")
    session.answer(RANGE_TEXT, "OK")
    assert session.child_window("allgemeine Einstellungen") is not None
    assert row(db, INTERVALS) == stored, "a refused value was written"

    # Closing with the change asks first: Cancel keeps the window, OK discards.
    program.press_button(window, "Abbrechen")
    session.answer(DISCARD_TEXT, "Cancel", "Abbrechen")
    window = session.child_window("allgemeine Einstellungen")
    assert window is not None, "the window closed although discarding was cancelled"
    program.press_button(window, "Abbrechen")
    session.answer(DISCARD_TEXT, "OK")
    session.gone("allgemeine Einstellungen")
    assert row(db, INTERVALS) == stored, "a discarded change was written"

    stored_interval_shown_whole(program, session, db)

    window = session.open("t", "Telefoneinstellungen", password="alarm")
    program.press_button(window, "Abbrechen")
    session.gone("Telefoneinstellungen")

    # The new administrator password.
    old = row(db, "SELECT LoginWord FROM _PassWord WHERE Menue = ?", ("Administrator",))[0]
    window = session.open("a", "Administrator Passwort ändern", password="alarm")
    session.type_into(window, "neues Passwort", NEW_PASSWORD)
    session.type_into(window, "neues Passwort (wiederholen)", NEW_PASSWORD)
    program.press_button(window, "Speichern")
    session.gone("Administrator Passwort ändern")
    new = e2e.wait_for("the new password in the database",
                       lambda: (lambda w: w if w != old else None)(
                           row(db, "SELECT LoginWord FROM _PassWord WHERE Menue = ?", ("Administrator",))[0]), 30)
    assert NEW_PASSWORD not in new, "the new password was stored in clear"


def staff_entered(pyatspi, session, program, db):
    """A new person typed into the staff grid's add row, cell by cell, and saved."""
    window = session.open("p", "Personal", password="alarm")
    grid, add_row, first = session.to_add_row(window, "Personaldaten")
    keys = session.keys
    # No., Vorname, Name, Strasse, PLZ, Ort, Telefon, SMS Dienst, SMS, E-Mail Adresse, then E-Mail ticked
    texts = ("7", "Erika", "Muster", "Hauptstr 1", "12345", "Hier", "", "", "", MAIL_TO)
    for text in texts:
        keys.type(text)
        keys.key(e2e.TAB)
    keys.key(e2e.SPACE)
    session.row_typed(grid, add_row, first, texts, ticked=True)
    program.press_button(window, "Speichern")
    stored = e2e.wait_for("the person in Personal", lambda: row(
        db, "SELECT Vorname, Name, EMailAdresse, EMailAktiv FROM Personal WHERE lfdNr = '7'"), 15)
    assert stored == ("Erika", "Muster", MAIL_TO, 1), "stored person %r" % (stored,)
    session.close(program, "Personal")


def trigger_entered(pyatspi, session, program, db, watched):
    """A file trigger typed into the message-definition grid's add row and saved."""
    window = session.open(["m", e2e.RETURN], "Meldungen parametrieren", password="alarm")
    grid, add_row, first = session.to_add_row(window, "Meldungsereignisse")
    keys = session.keys
    # No, Meldetext, Quelle, Auslöser, Aktion, then senden ticked
    texts = ("1", EVENT_TEXT, "Datei", watched, "Datei erschienen")
    for text in texts:
        keys.type(text)
        keys.key(e2e.TAB)
    keys.key(e2e.SPACE)
    session.row_typed(grid, add_row, first, texts, ticked=True)
    program.press_button(window, "Speichern")
    stored = e2e.wait_for("the trigger in Meldung", lambda: row(
        db, "SELECT Meldung, QuelleID, Ausloeser, AktionID, SMS FROM Meldung WHERE MeldungsKennzeichen = 1"), 15)
    assert stored == (EVENT_TEXT, 1, watched, 1, 1), "stored trigger %r" % (stored,)
    session.close(program, "Meldungen parametrieren")


def editors_open(pyatspi, session, program, db, watched):
    staff_entered(pyatspi, session, program, db)
    trigger_entered(pyatspi, session, program, db, watched)


def duty_and_mail_server(db, smtp_port):
    """The roster around now names the person; short intervals; the loopback mail server."""
    import datetime
    now = datetime.datetime.now()
    with sqlite3.connect(db) as cn:
        # This slot and the next: the run may cross a half hour.
        for offset in (0, 30):
            at = now + datetime.timedelta(minutes=offset)
            slot = "%02d:%s" % (at.hour, "30" if at.minute >= 30 else "00")
            cn.execute("INSERT OR REPLACE INTO Einsatz (Datum, Uhrzeit, Bediener) VALUES (?, ?, '7')",
                       (at.strftime("%Y-%m-%d"), slot))
        cn.execute("UPDATE Einstellungen SET Meldungsintervall = 1, Fehlerintervall = 1")
        cn.execute("UPDATE SMTPParameter SET Server = '127.0.0.1', Port = ?", (str(smtp_port),))


def watcher_sends(run, watched):
    sink = SmtpSink()
    try:
        duty_and_mail_server(run.db, sink.port)
        watcher = run.start("Sentivo", "sentivo.log")
        time.sleep(3)  # the start-up walk sees the file missing
        assert watcher.process.poll() is None, "Sentivo ended at its start"
        with open(watched, "w") as f:
            f.write("da\n")
        db = run.db
        event = e2e.wait_for("an event row", lambda: row(
            db, "SELECT ID FROM Meldungsevent WHERE Meldungstext = ?", (EVENT_TEXT,)), 60)
        status = e2e.wait_for("e-mail status 100", lambda: row(
            db, "SELECT StatusEMail, GesendetAn FROM Meldungsevent WHERE ID = ? AND StatusEMail = 100",
            (event[0],)), 60)
        mail = e2e.wait_for("the mail at the server", lambda: next(
            (m for m in sink.mails if EVENT_TEXT in m["data"]), None), 30)
        assert mail["to"] == ["<%s>" % MAIL_TO], "mail went to %r" % (mail["to"],)
        assert MAIL_TO in mail["data"]
        print("event %d mailed to %s (GesendetAn %r)" % (event[0], MAIL_TO, status[1]), flush=True)
        watcher.stop()
    finally:
        sink.close()


def walk(run):
    program = run.start()
    e2e.wait_for("Alarm on the accessibility bus", program.app, 60)
    program.login("alarm", LOGIN_LIMIT_S)
    settings_windows(run.pyatspi, program, Session(run.pyatspi, program, run.title), run.db)
    program.stop()

    # Only the new password opens the program now.
    program = run.start()
    e2e.wait_for("Alarm on the accessibility bus", program.app, 60)
    program.refused_then_accepted("alarm", NEW_PASSWORD, LOGIN_LIMIT_S)
    watched = os.path.join(run.work, "watched.txt")
    editors_open(run.pyatspi, Session(run.pyatspi, program, run.title), program, run.db, watched)
    program.stop()

    watcher_sends(run, watched)


def inner(args):
    return e2e.throwaway_run(args, "alarm-e2e-windows-", walk, whole=True)


if __name__ == "__main__":
    sys.exit(e2e.main(__file__, inner, TOTAL_LIMIT_S))

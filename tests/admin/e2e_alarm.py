#!/usr/bin/python3
"""Drives the real Alarm program under a virtual X display through the accessibility bus.

Outer run: starts itself again inside xvfb-run and dbus-run-session, all under one time limit.
Inner run: makes a throw-away program folder (the program, its help page, a fresh database),
then starts Alarm three times:
  1. the delivered password in clear: a wrong one is refused, the right one accepted and stored
     hashed; the event-log window opens after its own password and shows the event rows;
  2. the hashed password: a wrong one is refused, the right one accepted;
  3. Escape at the login ends the program, with a failure status, within 3 s.
Exit 77 (skipped) when the display, the session bus or the accessibility bus is not there.
"""
import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOTAL_LIMIT_S = 420
WRONG_TEXT = "Ungültiges Kennwort"


def skip(reason):
    print("SKIP: " + reason, flush=True)
    return SKIP


def outer(args):
    for tool in ("xvfb-run", "Xvfb", "dbus-run-session", "xauth"):
        if shutil.which(tool) is None:
            return skip(tool + " is not installed")
    probe = subprocess.run([sys.executable, "-c", "import pyatspi"], capture_output=True)
    if probe.returncode != 0:
        return skip("python3-pyatspi is not installed")
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env["ALARM_E2E_INNER"] = "1"
    command = ["timeout", "-k", "10", str(TOTAL_LIMIT_S),
               "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp",
               "dbus-run-session", "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
    rc = subprocess.call(command, env=env, start_new_session=True)
    if rc == 124:
        print("FAIL: the run exceeded %d s" % TOTAL_LIMIT_S, flush=True)
        return 1
    return rc


# ---------------------------------------------------------------- inner run

def wait_for(what, predicate, limit_s):
    deadline = time.monotonic() + limit_s
    while True:
        try:
            result = predicate()
        except Exception:  # objects vanish while we look
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError("no " + what + " within %d s" % limit_s)
        time.sleep(0.2)


def children(acc):
    try:
        return [acc.getChildAtIndex(i) for i in range(acc.childCount)]
    except Exception:
        return []


def descendants(acc, depth=0):
    if acc is None or depth > 40:
        return
    yield acc
    for child in children(acc):
        if child is not None:
            yield from descendants(child, depth + 1)


def name_of(acc):
    try:
        return acc.name or ""
    except Exception:
        return ""


def find(acc, predicate):
    for node in descendants(acc):
        try:
            if predicate(node):
                return node
        except Exception:
            continue
    return None


def press(acc):
    action = acc.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    index = next((i for i, n in enumerate(names) if n in ("press", "click", "activate")), 0)
    action.doAction(index)


class Program:
    def __init__(self, pyatspi, folder, log):
        self.pyatspi = pyatspi
        self.log = open(log, "ab")
        env = dict(os.environ)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_ACCESSIBILITY"] = "1"
        env.pop("QT_QPA_PLATFORM", None)
        self.process = subprocess.Popen([os.path.join(folder, "Alarm")], cwd=folder, env=env,
                                        stdout=self.log, stderr=self.log)

    def app(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app is None:
                continue
            try:
                if app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                pass
            if name_of(app) == "Alarm":
                return app
        return None

    def windows(self):
        app = self.app()
        return children(app) if app else []

    def login_dialog(self):
        """The password dialog (not the message box that has the same title)."""
        role = self.pyatspi.ROLE_PASSWORD_TEXT
        for w in self.windows():
            if name_of(w) == "Anmeldung" and find(w, lambda n: n.getRole() == role):
                return w
        return None

    def message_box(self):
        for w in self.windows():
            if find(w, lambda n: WRONG_TEXT in name_of(n)):
                return w
        return None

    def type_password(self, dialog, text):
        field = find(dialog, lambda n: n.getRole() == self.pyatspi.ROLE_PASSWORD_TEXT)
        editable = field.queryEditableText()
        editable.setTextContents(text)

    def press_button(self, window, caption):
        button = find(window, lambda n: n.getRole() == self.pyatspi.ROLE_PUSH_BUTTON and name_of(n) == caption)
        if button is None:
            raise AssertionError("no button " + caption)
        press(button)

    def refused_then_accepted(self, wrong, right, hash_limit_s):
        dialog = wait_for("login dialog", self.login_dialog, 60)
        self.type_password(dialog, wrong)
        self.press_button(dialog, "OK")
        box = wait_for("refusal message", self.message_box, hash_limit_s)
        self.press_button(box, "OK")
        wait_for("refusal message to close", lambda: self.message_box() is None, 30)
        dialog = wait_for("login dialog", self.login_dialog, 30)
        self.type_password(dialog, right)
        self.press_button(dialog, "OK")
        wait_for("login dialog to close", lambda: self.login_dialog() is None, hash_limit_s)

    def main_window(self, title):
        return wait_for("main window '%s'" % title,
                        lambda: next((w for w in self.windows() if name_of(w) == title), None), 30)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)
        self.log.close()


def login_word(db, menue):
    with sqlite3.connect(db) as cn:
        row = cn.execute("SELECT LoginWord FROM _PassWord WHERE Menue = ?", (menue,)).fetchone()
    return row[0] if row else None


def inner(args):
    # The bindings abort the whole process when the bus is missing: ask in a child first.
    try:
        probe = subprocess.run([sys.executable, "-c",
                                "import pyatspi; print(pyatspi.Registry.getDesktop(0).childCount)"],
                               capture_output=True, timeout=30)
        reachable = probe.returncode == 0
    except subprocess.TimeoutExpired:
        reachable = False
    if not reachable:
        return skip("the accessibility bus cannot be reached")
    import pyatspi

    work = tempfile.mkdtemp(prefix="alarm-e2e-")
    folder = os.path.join(work, "bin")
    os.makedirs(os.path.join(folder, "database"))
    shutil.copy2(args.program, folder)
    shutil.copytree(os.path.join(os.path.dirname(args.program), "help"), os.path.join(folder, "help"))
    db = os.path.join(folder, "database", "alarm.db")
    subprocess.run([args.cmake, "-DSQLITE3=" + args.sqlite3, "-DSCHEMA=" + args.schema, "-DSEED=" + args.seed,
                    "-DOUT=" + db, "-P", args.make_database], check=True, capture_output=True)
    with sqlite3.connect(db) as cn:
        cn.execute("INSERT INTO Meldungsevent (Zeitstempel, Meldungstext, Status, StatusSMS, StatusEMail, GesendetAn) "
                   "VALUES ('2026-12-17 08:00:00', 'Ereignis aus dem Test', 100, 100, 998, 'Muster')")
    log = os.path.join(work, "alarm.log")
    title = "Alarm  Version " + args.version
    hash_limit_s = 120
    program = None
    try:
        # 1. First start on the delivered password in clear.
        program = Program(pyatspi, folder, log)
        wait_for("Alarm on the accessibility bus", program.app, 60)
        program.refused_then_accepted("Alarm", "alarm", hash_limit_s)
        main_window = program.main_window(title)
        stored = login_word(db, "Administrator")
        assert stored.startswith("$pbkdf2-sha256$600000$"), "the password was not stored hashed"
        assert "alarm" not in stored
        assert program.process.poll() is None, "Alarm ended after a successful login"

        # The event-log window, after its own password.
        app = program.app()
        item = find(app, lambda n: n.getRole() == pyatspi.ROLE_MENU_ITEM
                    and name_of(n) == "Fehlermeldungen anzeigen")
        assert item is not None, "no menu item 'Fehlermeldungen anzeigen'"
        # Alt+M, then F, as a user would choose it.
        try:
            main_window.queryComponent().grabFocus()
        except Exception:
            pass
        time.sleep(0.5)
        keyboard = pyatspi.Registry.generateKeyboardEvent
        alt_l = 64  # key code of the left Alt key in the X server's standard key map
        keyboard(alt_l, None, pyatspi.KEY_PRESS)
        keyboard(ord("m"), None, pyatspi.KEY_SYM)
        keyboard(alt_l, None, pyatspi.KEY_RELEASE)
        time.sleep(0.5)
        keyboard(ord("f"), None, pyatspi.KEY_SYM)
        dialog = wait_for("login dialog for Fehlermeldungen", program.login_dialog, 30)
        user = find(dialog, lambda n: n.getRole() == pyatspi.ROLE_TEXT)
        assert user is not None and "Fehlermeldungen" in user.queryText().getText(0, -1)
        program.type_password(dialog, "alarm")
        program.press_button(dialog, "OK")
        not_a_control = (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)
        events = wait_for("window 'Fehlermeldungen anzeigen'",
                          lambda: find(program.app(), lambda n: name_of(n) == "Fehlermeldungen anzeigen"
                                       and n.getRole() not in not_a_control), hash_limit_s)
        wait_for("the event row in the grid",
                 lambda: find(events, lambda n: n.getRole() == pyatspi.ROLE_TABLE_CELL
                              and name_of(n) == "Ereignis aus dem Test"), 30)

        # The roster's month window, after its own password: Alt+M, then E.
        try:
            main_window.queryComponent().grabFocus()
        except Exception:
            pass
        time.sleep(0.5)
        keyboard(alt_l, None, pyatspi.KEY_PRESS)
        keyboard(ord("m"), None, pyatspi.KEY_SYM)
        keyboard(alt_l, None, pyatspi.KEY_RELEASE)
        time.sleep(0.5)
        keyboard(ord("e"), None, pyatspi.KEY_SYM)
        dialog = wait_for("login dialog for Einsatzplan", program.login_dialog, 30)
        user = find(dialog, lambda n: n.getRole() == pyatspi.ROLE_TEXT)
        assert user is not None and "Einsatzplan" in user.queryText().getText(0, -1)
        program.type_password(dialog, "alarm")
        program.press_button(dialog, "OK")
        plan = wait_for("window 'Einsatzplan'",
                        lambda: find(program.app(), lambda n: name_of(n) == "Einsatzplan"
                                     and n.getRole() not in not_a_control + (pyatspi.ROLE_TABLE,)),
                        hash_limit_s)
        wait_for("the month grid's cells",
                 lambda: find(plan, lambda n: n.getRole() == pyatspi.ROLE_TABLE_CELL), 30)
        assert find(plan, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and name_of(n) == "Setzen") is not None
        program.stop()

        # 2. Second start: the hashed password.
        program = Program(pyatspi, folder, log)
        wait_for("Alarm on the accessibility bus", program.app, 60)
        program.refused_then_accepted("alarm2", "alarm", hash_limit_s)
        program.main_window(title)
        assert program.process.poll() is None
        program.stop()

        # 3. Escape at the login ends the program.
        before = login_word(db, "Administrator")
        program = Program(pyatspi, folder, log)
        dialog = wait_for("login dialog", program.login_dialog, 60)
        field = find(dialog, lambda n: n.getRole() == pyatspi.ROLE_PASSWORD_TEXT)
        field.queryEditableText().setTextContents("alarm")
        try:
            field.queryComponent().grabFocus()
        except Exception:
            pass
        time.sleep(0.3)
        pressed = time.monotonic()
        pyatspi.Registry.generateKeyboardEvent(0xff1b, None, pyatspi.KEY_SYM)  # Escape
        try:
            rc = program.process.wait(10)
        except subprocess.TimeoutExpired:
            raise AssertionError("Alarm still runs 10 s after Escape")
        took = time.monotonic() - pressed
        assert took <= 3.0, "Escape took %.1f s to end the program" % took
        assert rc != 0, "a cancelled login ended with status 0"
        assert login_word(db, "Administrator") == before
        program.stop()
        program = None
        print("PASS", flush=True)
        return 0
    except (AssertionError, TimeoutError) as e:
        print("FAIL: %s" % e, flush=True)
        try:
            with open(log, "rb") as f:
                sys.stdout.write(f.read().decode("utf-8", "replace")[-4000:])
        except OSError:
            pass
        return 1
    finally:
        if program is not None:
            program.stop()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    for option in ("program", "version", "cmake", "sqlite3", "schema", "seed", "make-database"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    if os.environ.get("ALARM_E2E_INNER") == "1":
        return inner(args)
    return outer(args)


if __name__ == "__main__":
    sys.exit(main())

"""Helpers shared by the scripts that drive the real programs through the accessibility bus."""
import argparse
import datetime
import os
import re
import secrets
import select
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

SKIP = 77
ALT_L = 64  # key code of the left Alt key in the X server's standard key map
CONTROL_L = 37  # key code of the left Control key in the X server's standard key map
ESCAPE = 0xff1b
RETURN = 0xff0d
TAB = 0xff09
HOME = 0xff50
END = 0xff57
SPACE = 0x20
PASSWORD_REFUSAL = "Ungültiges Kennwort"
# The programs run in the C locale unless the run asks for another (ALARM_E2E_LOCALE=de_DE.UTF-8
# shows the windows as a German user sees them); the dates typed into their pickers follow it.
LOCALE = os.environ.get("ALARM_E2E_LOCALE") or "C.UTF-8"


def skip(reason):
    print("SKIP: " + reason, flush=True)
    return SKIP


def outer(script, limit_s):
    """Starts the script again on a virtual X display of its own, inside dbus-run-session, all
    under one time limit."""
    for tool in ("Xvfb", "xauth", "xwininfo", "dbus-run-session"):
        if shutil.which(tool) is None:
            return skip(tool + " is not installed")
    probe = subprocess.run([sys.executable, "-c", "import pyatspi"], capture_output=True)
    if probe.returncode != 0:
        return skip("python3-pyatspi is not installed")
    deadline = time.monotonic() + limit_s
    work = tempfile.mkdtemp(prefix="alarm-e2e-display-")
    server = run = None
    signal.signal(signal.SIGTERM, _exit_on_signal)
    try:
        server, display, auth = start_display(work, deadline)
        env = dict(os.environ, DISPLAY=display, XAUTHORITY=auth, ALARM_E2E_INNER="1")
        env.pop("QT_QPA_PLATFORM", None)
        # A desktop's own session must not be found in place of this run's display and buses.
        for name in ("WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"):
            env.pop(name, None)
        run = subprocess.Popen(["dbus-run-session", "--", sys.executable, os.path.abspath(script)] + sys.argv[1:],
                               env=env, start_new_session=True)
        try:
            rc = run.wait(max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            print("FAIL: the run exceeded %d s" % limit_s, flush=True)
            rc = 1
        if rc not in (0, SKIP):
            display_report(server, display, work)
        return rc
    except DisplayError as e:
        print("FAIL: %s" % e, flush=True)
        return 1
    finally:
        if run is not None:
            end_session(run)
        if server is not None:
            end_process(server)
        shutil.rmtree(work, ignore_errors=True)


class DisplayError(Exception):
    pass


def _exit_on_signal(signum, _frame):
    sys.exit(128 + signum)  # through the finally blocks, which end what the run started


def start_display(work, deadline, screen="1280x1024"):
    """Xvfb on a display number the server picks itself: -displayfd takes the first free one
    atomically (a number guessed from the lock files may be taken by a run starting beside this
    one) and writes it once the server accepts connections. Only clients holding this run's
    random cookie get in. Returns the server, the display and the clients' authority file."""
    cookie = secrets.token_hex(16)
    server_auth, client_auth = os.path.join(work, "server.auth"), os.path.join(work, "client.auth")
    # The server takes every cookie of its file whatever display an entry names; the clients'
    # entry must name the display, known only once the server has chosen it.
    _add_cookie(server_auth, ":0", cookie)
    log_path = os.path.join(work, "xvfb.log")
    ready, ready_w = os.pipe()
    try:
        with open(log_path, "wb") as log:
            server = subprocess.Popen(["Xvfb", "-displayfd", str(ready_w), "-auth", server_auth,
                                       "-screen", "0", screen + "x24", "-nolisten", "tcp"],
                                      pass_fds=(ready_w,), stdout=log, stderr=log, start_new_session=True)
    except BaseException:
        os.close(ready)
        raise
    finally:
        os.close(ready_w)
    try:
        number = b""
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            chunk = os.read(ready, 16) if left > 0 and select.select([ready], [], [], left)[0] else None
            if not chunk:
                end_process(server)
                with open(log_path, "rb") as f:
                    raise DisplayError("Xvfb did not start%s: %s" % (" in time" if chunk is None else "",
                                                                    f.read().decode("utf-8", "replace")[-2000:]))
            number += chunk
        display = ":" + number.decode("ascii").strip()
        _add_cookie(client_auth, display, cookie)
        return server, display, client_auth
    except BaseException:
        end_process(server)
        raise
    finally:
        os.close(ready)


def display_report(server, display, work):
    """What the X server of a failed run said, and whether it ended before the run did."""
    if server.poll() is not None:
        print("the X server of %s ended with status %s during the run" % (display, server.returncode), flush=True)
    with open(os.path.join(work, "xvfb.log"), "rb") as f:
        said = f.read().decode("utf-8", "replace").strip()
    if said:
        print("the X server of %s said: %s" % (display, said[-2000:]), flush=True)


def _add_cookie(path, display, cookie):
    subprocess.run(["xauth", "-q", "-f", path, "add", display, "MIT-MAGIC-COOKIE-1", cookie],
                   check=True, capture_output=True)


def end_session(process):
    """Ends a process started in a session of its own, with whatever its group still runs: asked
    first, killed after 10 s. Its leader is reaped last, so the group's number cannot have passed
    to another process while it is signalled."""
    if process.returncode is not None:
        return
    os.killpg(process.pid, signal.SIGTERM)
    deadline = time.monotonic() + 10
    while _group_alive(process.pid) and time.monotonic() < deadline:
        time.sleep(0.1)
    if _group_alive(process.pid):
        os.killpg(process.pid, signal.SIGKILL)
    process.wait()


def _group_alive(group):
    """True while a process of the group runs (an exited, unreaped one does not count)."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        state, _, pgrp = stat[stat.rindex(")") + 2:].split()[:3]
        if state != "Z" and int(pgrp) == group:
            return True
    return False


def bus_reachable():
    # The bindings abort the whole process when the bus is missing: ask in a child first.
    try:
        probe = subprocess.run([sys.executable, "-c",
                                "import pyatspi; print(pyatspi.Registry.getDesktop(0).childCount)"],
                               capture_output=True, timeout=30)
        return probe.returncode == 0
    except subprocess.TimeoutExpired:
        return False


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


def holds_within(predicate, limit_s):
    """True once `predicate()` holds, False if it does not within the limit: for a caller that
    checks what is there then and says what it found."""
    try:
        wait_for("", predicate, limit_s)
        return True
    except TimeoutError:
        return False


def settled(what, measure, limit_s=20):
    """The value `measure()` keeps for a second: the program, and a window manager where there is
    one, are done moving and laying out what it measures."""
    last, since = None, time.monotonic()
    deadline = since + limit_s
    while time.monotonic() < deadline:
        value = measure()
        if value != last:
            last, since = value, time.monotonic()
        elif time.monotonic() - since >= 1.0:
            return value
        time.sleep(0.2)
    raise TimeoutError("%s kept changing: %r" % (what, last))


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


def caption(acc):
    return name_of(acc).replace("&", "").strip().lower()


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


def text_of(acc):
    try:
        return acc.queryText().getText(0, -1)
    except Exception:
        return ""


class Program:
    """One run of an accessible program from the throw-away folder."""

    def __init__(self, pyatspi, folder, log, executable="Alarm", arguments=()):
        self.pyatspi = pyatspi
        self.executable = executable
        self.log = open(log, "ab")
        env = dict(os.environ)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_ACCESSIBILITY"] = "1"
        env["LC_ALL"] = LOCALE
        env.pop("QT_QPA_PLATFORM", None)
        self.process = subprocess.Popen([os.path.join(folder, executable)] + list(arguments), cwd=folder,
                                        env=env, stdout=self.log, stderr=self.log, start_new_session=True)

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
            if name_of(app) == self.executable:
                return app
        return None

    def windows(self):
        app = self.app()
        return children(app) if app else []

    def login_dialog(self):
        """The password dialog (not a message box that has the same title)."""
        role = self.pyatspi.ROLE_PASSWORD_TEXT
        for w in self.windows():
            if name_of(w) == "Anmeldung" and find(w, lambda n: n.getRole() == role):
                return w
        return None

    def window_with_text(self, text):
        """A top-level window (message box) showing the text."""
        for w in self.windows():
            if find(w, lambda n: text in name_of(n) or text in text_of(n)):
                return w
        return None

    def type_password(self, dialog, text):
        field = find(dialog, lambda n: n.getRole() == self.pyatspi.ROLE_PASSWORD_TEXT)
        field.queryEditableText().setTextContents(text)

    def button(self, window, *captions):
        wanted = [c.lower() for c in captions]
        return find(window, lambda n: n.getRole() == self.pyatspi.ROLE_PUSH_BUTTON and caption(n) in wanted)

    def press_button(self, window, *captions):
        button = self.button(window, *captions)
        if button is None:
            raise AssertionError("no button " + "/".join(captions))
        press(button)

    def login(self, password, limit_s):
        dialog = wait_for("login dialog", self.login_dialog, 60)
        self.type_password(dialog, password)
        self.press_button(dialog, "OK")
        wait_for("login dialog to close", lambda: self.login_dialog() is None, limit_s)

    def refused_then_accepted(self, wrong, right, limit_s, refusal=PASSWORD_REFUSAL):
        dialog = wait_for("login dialog", self.login_dialog, 60)
        self.type_password(dialog, wrong)
        self.press_button(dialog, "OK")
        box = wait_for("refusal message", lambda: self.window_with_text(refusal), limit_s)
        self.press_button(box, "OK")
        wait_for("refusal message to close", lambda: self.window_with_text(refusal) is None, 30)
        self.login(right, limit_s)

    def main_window(self, title):
        return wait_for("main window '%s'" % title,
                        lambda: next((w for w in self.windows() if name_of(w) == title), None), 30)

    def stop(self):
        end_process(self.process)
        self.log.close()


class Keyboard:
    def __init__(self, pyatspi):
        self.pyatspi = pyatspi
        self.generate = pyatspi.Registry.generateKeyboardEvent

    def key(self, keysym):
        self.generate(keysym, None, self.pyatspi.KEY_SYM)
        time.sleep(0.05)

    def type(self, text):
        for c in text:
            self.key(ord(c))

    def alt(self, letter):
        self.generate(ALT_L, None, self.pyatspi.KEY_PRESS)
        self.generate(ord(letter), None, self.pyatspi.KEY_SYM)
        self.generate(ALT_L, None, self.pyatspi.KEY_RELEASE)


class Popups:
    """The pop-ups (or, not `pop_ups_only`, any top-level X windows) mapped since it was made: the
    menus and lists a step opens. The program maps a pop-up as it opens it, so once it is mapped
    the pop-up takes the keys and clicks meant for it."""

    def __init__(self, pop_ups_only=True):
        self.pop_ups_only = pop_ups_only
        self.before = {window for window, *_ in viewable_top_levels(pop_ups_only)}

    def opened(self, at=None):
        """(id, x, y, width, height) of the windows mapped since, those touching the point `at` alone
        (a menu opens with a corner at the pointer or below its title, a tooltip elsewhere)."""
        found = [w for w in viewable_top_levels(self.pop_ups_only) if w[0] not in self.before]
        if at is not None:
            found = [w for w in found if _touches(w[1:], at)]
        return found

    def wait_opened(self, what, at=None, limit_s=10):
        return wait_for("%s open on the screen" % what, lambda: self.opened(at), limit_s)

    def wait_closed(self, what, limit_s=10):
        wait_for("%s closed" % what, lambda: not self.opened(), limit_s)


def on_screen(acc, pyatspi):
    """True when a mapped top-level X window holds what `acc` covers: the bus may list a window
    before the X server shows it, and a click or key sent then reaches the window behind."""
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return any(x <= box.x and y <= box.y and box.x + box.width <= x + width and box.y + box.height <= y + height
               for _, x, y, width, height in viewable_top_levels())


def _touches(box, point, slack=4):
    x, y, width, height = box
    return x - slack <= point[0] <= x + width + slack and y - slack <= point[1] <= y + height + slack


def viewable_top_levels(pop_ups_only=False):
    """(id, x, y, width, height) of the mapped children of the root window, topmost first: the
    program's windows and popups, or the window manager's frames around them. Pop-ups alone: the
    windows that bypass a window manager (menus, lists, tooltips)."""
    listing = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    found = []
    for line in listing.splitlines():
        match = re.match(r"\s+(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$", line)
        if match:
            info = subprocess.run(["xwininfo", "-id", match.group(1)], capture_output=True, text=True).stdout
            if "IsViewable" in info and (not pop_ups_only or "Override Redirect State: yes" in info):
                found.append((match.group(1), int(match.group(4)), int(match.group(5)),
                              int(match.group(2)), int(match.group(3))))
    return found


def _top_level_windows():
    """(id, x, y) of the viewable top-level windows, lowest first."""
    return [(window, x, y) for window, x, y, _, _ in reversed(viewable_top_levels())]


def screenshot(name):
    """Saves the whole virtual screen as <build>/e2e-screenshots/<name>.png to be looked at.
    Quietly does nothing where the tools are missing: a picture is evidence, not a check.
    Under Xvfb a picture of the root alone shows a message box opened later as a black area,
    so every top-level window is taken on its own and pasted over it, lowest first."""
    folder = os.environ.get("ALARM_E2E_SCREENSHOTS") or os.path.join(os.getcwd(), "e2e-screenshots")
    tools = ("xwd", "xwdtopnm", "pnmtopng", "xwininfo", "pnmpaste")
    if any(shutil.which(tool) is None for tool in tools):
        return None
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name + ".png")
    time.sleep(0.3)  # let the last repaint reach the server
    with tempfile.TemporaryDirectory() as work:
        screen = os.path.join(work, "screen.pnm")
        if subprocess.run("xwd -root -silent | xwdtopnm > '%s' 2>/dev/null" % screen, shell=True).returncode != 0:
            return None
        for window, x, y in _top_level_windows():
            part, pasted = os.path.join(work, "window.pnm"), os.path.join(work, "pasted.pnm")
            taken = subprocess.run("xwd -id %s -silent | xwdtopnm > '%s' 2>/dev/null" % (window, part), shell=True)
            if taken.returncode == 0 and subprocess.run("pnmpaste '%s' %d %d '%s' > '%s' 2>/dev/null"
                                                        % (part, x, y, screen, pasted), shell=True).returncode == 0:
                os.replace(pasted, screen)
        with open(path, "wb") as out:
            shot = subprocess.run("pnmtopng < '%s' 2>/dev/null" % screen, shell=True, stdout=out)
    return path if shot.returncode == 0 else None


def end_process(process):
    """Ends a program the test started: asked first, killed after 5 s."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(5)


def on_duty_for_an_hour(cn, person):
    """Gives `person` (Personal.lfdNr) the roster slots from now on for an hour: a run may cross
    a half hour."""
    now = datetime.datetime.now()
    for offset in (0, 30, 60):
        at = now + datetime.timedelta(minutes=offset)
        cn.execute("INSERT OR REPLACE INTO Einsatz (Datum, Uhrzeit, Bediener) VALUES (?, ?, ?)",
                   (at.strftime("%Y-%m-%d"), "%02d:%s" % (at.hour, "30" if at.minute >= 30 else "00"), person))


def program_folder(args, work, whole=False):
    """A throw-away program folder below `work` with a fresh database; returns it and the
    database's path. Alarm and its help alone, or (whole) every file of the program folder, which
    the watcher needs for its registrations and components."""
    folder = os.path.join(work, "bin")
    if whole:
        shutil.copytree(os.path.dirname(args.program), folder, ignore=shutil.ignore_patterns("database"))
        os.makedirs(os.path.join(folder, "database"))
    else:
        os.makedirs(os.path.join(folder, "database"))
        shutil.copy2(args.program, folder)
        shutil.copytree(os.path.join(os.path.dirname(args.program), "help"), os.path.join(folder, "help"))
    db = os.path.join(folder, "database", "alarm.db")
    subprocess.run([args.cmake, "-DSQLITE3=" + args.sqlite3, "-DSCHEMA=" + args.schema, "-DSEED=" + args.seed,
                    "-DOUT=" + db, "-P", args.make_database], check=True, capture_output=True)
    return folder, db


def watcher_site(db, folder, work, smtp_port, triggers, dispatch_s, mail_to, mail_from=None):
    """Readies a program folder for the built watcher: an SMS service on a spool of its own below
    `work` that no daemon empties, Anna Albers on duty for an hour (SMS, and e-mail to `mail_to`),
    one file trigger with SMS per (text, path) of `triggers`, dispatch every `dispatch_s` seconds
    and the mail server on loopback at `smtp_port`. Returns the Outgoing folder."""
    spool = {name: os.path.join(work, "spool", name) for name in ("outgoing", "checked", "sent", "failed", "report")}
    for path in spool.values():
        os.makedirs(path)
    with open(os.path.join(folder, "SMS.ini"), "w") as f:
        f.write("[Services]\n1=D1\n\n[D1]\nType=smstools\nOutgoing=%(outgoing)s\nSent=%(sent)s\n"
                "Failed=%(failed)s\nReports=%(report)s\nReport=yes\nCountryCode=49\n" % spool)
    with sqlite3.connect(db) as cn:
        cn.execute("INSERT INTO Personal (lfdNr, Vorname, Name, fon, SMS_Anbieter, SMSAktiv, EMailAdresse, "
                   "EMailAktiv) VALUES ('7', 'Anna', 'Albers', '0170 1234567', 'D1', 1, ?, 1)", (mail_to,))
        on_duty_for_an_hour(cn, '7')
        for number, (text, path) in enumerate(triggers, start=1):
            cn.execute("INSERT INTO Meldung (MeldungsKennzeichen, Meldung, QuelleID, Ausloeser, AktionID, SMS) "
                       "VALUES (?, ?, 1, ?, 1, 1)", (number, text, path))
        cn.execute("UPDATE Einstellungen SET Meldungsintervall = ?, Fehlerintervall = 1", (dispatch_s,))
        cn.execute("UPDATE SMTPParameter SET Server = '127.0.0.1', Port = ?", (str(smtp_port),))
        if mail_from:
            cn.execute("UPDATE SMTPParameter SET MailAdresse = ?", (mail_from,))
    return spool["outgoing"]


def start_watcher(folder, work):
    """The built watcher started headless from `folder`, its output in <work>/sentivo.log; returns
    the process and the log's path."""
    log_path = os.path.join(work, "sentivo.log")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
    with open(log_path, "ab") as log:
        watcher = subprocess.Popen([os.path.join(folder, "Sentivo")], cwd=folder, env=env, stdout=log, stderr=log,
                                   start_new_session=True)
    return watcher, log_path


class Run:
    """One inner run: its throw-away program folder and the programs started from it."""

    def __init__(self, pyatspi, args, work):
        self.pyatspi = pyatspi
        self.work = work
        self.title = "Alarm  Version " + args.version
        self.running = []
        self.logs = []

    def start(self, executable="Alarm", log="alarm.log"):
        """The program started from the folder, its output appended to <work>/<log>."""
        path = os.path.join(self.work, log)
        if path not in self.logs:
            self.logs.append(path)
        program = Program(self.pyatspi, self.folder, path, executable)
        self.running.append(program)
        return program


def throwaway_run(args, prefix, body, whole=False, failure_shot=None):
    """The frame of every inner run: skipped without the accessibility bus; a throw-away program
    folder (see program_folder) in a new temporary folder named `prefix`...; then `body(run)`.
    PASS, or FAIL with a picture and the output of every program started; the programs are
    stopped and the folder removed in every case."""
    if not bus_reachable():
        return skip("the accessibility bus cannot be reached")
    import pyatspi

    run = Run(pyatspi, args, tempfile.mkdtemp(prefix=prefix))
    try:
        run.folder, run.db = program_folder(args, run.work, whole)
        body(run)
        print("PASS", flush=True)
        return 0
    except (AssertionError, TimeoutError) as e:
        print("FAIL: %s" % e, flush=True)
        if failure_shot:
            screenshot(failure_shot)
        for log in run.logs:
            print_log(log)
        return 1
    finally:
        for program in run.running:
            program.stop()
        shutil.rmtree(run.work, ignore_errors=True)


def print_log(log):
    try:
        with open(log, "rb") as f:
            sys.stdout.write(f.read().decode("utf-8", "replace")[-4000:])
    except OSError:
        pass


def options():
    """The options every script takes."""
    parser = argparse.ArgumentParser()
    for option in ("program", "version", "cmake", "sqlite3", "schema", "seed", "make-database"):
        parser.add_argument("--" + option, required=True)
    return parser.parse_args()


def headless_main(prefix, walk, log):
    """A run of the built programs without the accessibility bus: `walk(args, work)` in a new
    temporary folder named `prefix`...; PASS, or FAIL with the end of <work>/<log>; the folder
    removed in every case."""
    args = options()
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        walk(args, work)
        print("PASS", flush=True)
        return 0
    except (AssertionError, TimeoutError) as e:
        print("FAIL: %s" % e, flush=True)
        print_log(os.path.join(work, log))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main(script, inner, limit_s):
    """The inner run inside the virtual display, else the outer."""
    args = options()
    if os.environ.get("ALARM_E2E_INNER") == "1":
        signal.signal(signal.SIGTERM, _exit_on_signal)
        return inner(args)
    return outer(script, limit_s)

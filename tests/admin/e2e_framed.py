#!/usr/bin/python3
"""The real programs under a window manager that frames their windows (openbox).

Outer run: starts itself again on an X display of its own (Xvfb) inside dbus-run-session, all under
one time limit.
Inner run, on a throw-away program folder with a fresh database and the screen of 1280 x 1024,
with openbox framing the windows: Alarm's main window, its frame included, lies on the screen;
the month window and then "Personal" beside it open wholly inside the part of the client area
that is on the screen, with their buttons there. Then Sentivo on a display of its own of
1024 x 768, its log holding an event longer than the screen is wide: the window widens to the
screen, its frame included, and no further.
Exit 77 (skipped) when the display, the buses, openbox or xprop are not there.
"""
import contextlib
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402
from e2e_windows import LOGIN_LIMIT_S, Session  # noqa: E402
from e2e_usability import client_area, extents, frame_of, inside  # noqa: E402

TOTAL_LIMIT_S = 150
SCREEN = (0, 0, 1280, 1024)
WATCHER_SCREEN = (0, 0, 1024, 768)


def frame_around(box):
    """The smallest top-level window that holds `box`."""
    holding = [tuple(f) for _, *f in e2e.viewable_top_levels() if inside(box, f)]
    return min(holding, key=lambda f: f[2] * f[3]) if holding else None


def check_framed(pyatspi, what, window, screen):
    """`window`, once settled, lies on `screen` with the frame openbox put around it; returns the
    frame."""
    client = e2e.settled(what, lambda: extents(pyatspi, window))
    frame = frame_around(client)
    assert frame is not None, "no frame around %s %r" % (what, client)
    assert frame != client, "%s %r has no frame: is openbox running?" % (what, client)
    assert inside(frame, screen), "the frame %r of %s is not on the screen %r" % (frame, what, screen)
    print("%s %r in its frame %r" % (what, client, frame), flush=True)
    return frame


def check_main(pyatspi, session):
    check_framed(pyatspi, "the main window", session.main, SCREEN)


def visible_area(pyatspi, frame):
    x, y, w, h = client_area(pyatspi, None, frame)
    right, bottom = min(x + w, SCREEN[2]), min(y + h, SCREEN[3])
    return x, y, right - x, bottom - y


def check_child(pyatspi, program, session, title):
    window = session.child_window(title)
    frame = frame_of(pyatspi, window)
    box = e2e.settled("'%s'" % title, lambda: extents(pyatspi, frame))
    area = visible_area(pyatspi, frame)
    assert inside(box, area), "'%s' at %r is not inside the visible client area %r" % (title, box, area)
    for caption in ("Speichern", "Abbrechen", "Schließen"):
        button = program.button(window, caption)
        if button is not None:
            assert inside(extents(pyatspi, button), area), "'%s' of '%s' is off the screen" % (caption, title)
    print("'%s' at %r inside %r" % (title, box, area), flush=True)


def walk(run):
    program = run.start()
    e2e.wait_for("Alarm on the accessibility bus", program.app, 60)
    program.login("alarm", LOGIN_LIMIT_S)
    session = Session(run.pyatspi, program, run.title)
    check_main(run.pyatspi, session)
    session.open(["e"], "Einsatzplan", password="alarm")
    check_child(run.pyatspi, program, session, "Einsatzplan")
    session.open(["p"], "Personal", password="alarm")
    check_child(run.pyatspi, program, session, "Personal")
    check_main(run.pyatspi, session)
    program.stop()
    with display_of(WATCHER_SCREEN), framing():
        check_watcher(run)


def check_watcher(run):
    # Nothing goes out: the event is done and the dispatch waits an hour.
    e2e.watcher_site(run.db, run.folder, run.work, smtp_port=9, triggers=(), dispatch_s=3600,
                     mail_to="bereitschaft@example.org")
    with sqlite3.connect(run.db) as cn:
        cn.execute("INSERT INTO Meldungsevent (Meldungstext, Zeitstempel, StatusSMS, StatusEMail, GesendetAn) "
                   "VALUES (?, '2026-12-17 08:00:00', 100, 100, 'Albers, Anna ')",
                   ("Pumpwerk Nord, Druckleitung 3: Druck seit 10 Minuten unter 2,5 bar " * 4,))
    program = run.start("Sentivo", "sentivo.log")
    e2e.wait_for("Sentivo on the accessibility bus", program.app, 60)
    window = e2e.wait_for("Sentivo's window", lambda: next(
        (w for w in program.windows() if e2e.name_of(w).startswith("Sentivo")), None), 30)
    frame = check_framed(run.pyatspi, "Sentivo's window", window, WATCHER_SCREEN)
    assert frame[2] == WATCHER_SCREEN[2], "Sentivo's frame %r is not as wide as the screen: the log fits" % (frame,)


@contextlib.contextmanager
def display_of(screen):
    """A virtual display of its own of the size of `screen`, named by DISPLAY and XAUTHORITY while
    it lasts, for what needs another screen than the outer run's."""
    work = tempfile.mkdtemp(prefix="alarm-e2e-display-")
    outer = {name: os.environ.get(name) for name in ("DISPLAY", "XAUTHORITY")}
    server = None
    try:
        server, display, auth = e2e.start_display(work, time.monotonic() + 30, "%dx%d" % screen[2:])
        os.environ.update(DISPLAY=display, XAUTHORITY=auth)
        yield
    finally:
        for name, value in outer.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        if server is not None:
            e2e.end_process(server)
        shutil.rmtree(work, ignore_errors=True)


@contextlib.contextmanager
def framing():
    """openbox on the display DISPLAY names, once it manages the display's windows."""
    manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        e2e.wait_for("openbox to manage the display", lambda: manager.poll() is None and "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout, 30)
        yield
    finally:
        e2e.end_process(manager)


def inner(args):
    for tool in ("openbox", "xprop"):
        if shutil.which(tool) is None:
            return e2e.skip(tool + " is not installed")
    with framing():
        return e2e.throwaway_run(args, "alarm-e2e-framed-", walk, whole=True, failure_shot="framed-failure")


if __name__ == "__main__":
    sys.exit(e2e.main(__file__, inner, TOTAL_LIMIT_S))

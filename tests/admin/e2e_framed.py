#!/usr/bin/python3
"""The real Alarm program under a window manager that frames its windows (openbox).

Outer run: starts itself again on an X display of its own (Xvfb) inside dbus-run-session, all under
one time limit.
Inner run, on a throw-away program folder with a fresh database and the screen of 1280 x 1024,
with openbox framing the windows: the main window, its frame included, lies on the screen; the
month window and then "Personal" beside it open wholly inside the part of the client area that
is on the screen, with their buttons there.
Exit 77 (skipped) when the display, the buses or openbox are not there.
"""
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402
from e2e_windows import LOGIN_LIMIT_S, Session  # noqa: E402
from e2e_usability import client_area, extents, frame_of, inside  # noqa: E402

TOTAL_LIMIT_S = 150
SCREEN = (0, 0, 1280, 1024)


def frame_around(box):
    """The smallest top-level window that holds `box`."""
    holding = [tuple(f) for _, *f in e2e.viewable_top_levels() if inside(box, f)]
    return min(holding, key=lambda f: f[2] * f[3]) if holding else None


def check_main(pyatspi, session):
    client = e2e.settled("the main window", lambda: extents(pyatspi, session.main))
    frame = frame_around(client)
    assert frame is not None, "no frame around the main window %r" % (client,)
    assert frame != client, "the main window %r has no frame: is openbox running?" % (client,)
    assert inside(frame, SCREEN), "the main window's frame %r is not on the screen %r" % (frame, SCREEN)
    print("main window %r in its frame %r" % (client, frame), flush=True)
    return client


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


def managing():
    """True once a window manager has taken the screen: openbox names its check window on the
    root only after it has claimed the root's windows, so every window mapped from then on is framed."""
    found = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout
    return "window id #" in found


def inner(args):
    for tool in ("openbox", "xprop"):
        if shutil.which(tool) is None:
            return e2e.skip(tool + " is not installed")
    manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        try:
            e2e.wait_for("openbox managing the screen", managing, 30)
        except TimeoutError as e:
            print("FAIL: %s" % e, flush=True)
            return 1
        return e2e.throwaway_run(args, "alarm-e2e-framed-", walk, failure_shot="framed-failure")
    finally:
        e2e.end_process(manager)


if __name__ == "__main__":
    sys.exit(e2e.main(__file__, inner, TOTAL_LIMIT_S))

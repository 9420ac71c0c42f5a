#!/usr/bin/python3
"""Listens on the accessibility bus while passwords are typed into the real Alarm's login dialog.

Outer run: starts itself again on an X display of its own (Xvfb) inside dbus-run-session, all under
one time limit.
Inner run, on a throw-away program folder with a fresh database: a listener for
object:text-changed is registered before Alarm starts; a wrong password is typed key by key and
refused, then the right one is typed over it (the whole wrong one leaves the field in one
change) and accepted. The password field must announce every change, and no event may carry
any of the typed text: the field's events hold "*" only.
Exit 77 (skipped) when the display, the session bus or the accessibility bus is not there.
"""
import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_support as e2e  # noqa: E402

TOTAL_LIMIT_S = 240
LOGIN_LIMIT_S = 120
WRONG = "Geheim-4711"
RIGHT = "alarm"


class Listener:
    """Records every object:text-changed event; they arrive while the GLib loop runs."""

    def __init__(self, pyatspi):
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.events = []
        pyatspi.Registry.registerEventListener(self.seen, "object:text-changed")

    def seen(self, event):
        try:
            role = event.source.getRole()
        except Exception:
            role = None
        self.events.append((event.type, role, event.detail1, event.detail2, str(event.any_data)))

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while self.context.pending():
                self.context.iteration(False)
            time.sleep(0.02)

    def wait_for(self, what, predicate, limit_s):
        def pumped():
            self.pump(0.05)
            return predicate()
        return e2e.wait_for(what, pumped, limit_s)

    def stop(self):
        try:
            self.pyatspi.Registry.deregisterEventListener(self.seen, "object:text-changed")
        except Exception:
            pass


def type_password(pyatspi, listener, keys, dialog, text):
    field = e2e.find(dialog, lambda n: n.getRole() == pyatspi.ROLE_PASSWORD_TEXT)
    assert field is not None, "no password field"
    field.queryComponent().grabFocus()
    listener.wait_for("focus in the password field",
                      lambda: field.getState().contains(pyatspi.STATE_FOCUSED), 10)
    keys.type(text)
    listener.pump(0.5)


def walk(run):
    pyatspi = run.pyatspi
    listener = Listener(pyatspi)
    try:
        program = run.start()
        keys = e2e.Keyboard(pyatspi)
        dialog = listener.wait_for("login dialog", program.login_dialog, 60)

        # A wrong password, typed key by key, then refused: the dialog selects it whole.
        type_password(pyatspi, listener, keys, dialog, WRONG)
        keys.key(e2e.RETURN)
        box = listener.wait_for("refusal message", lambda: program.window_with_text(e2e.PASSWORD_REFUSAL),
                                LOGIN_LIMIT_S)
        program.press_button(box, "OK")
        listener.wait_for("refusal message to close",
                          lambda: program.window_with_text(e2e.PASSWORD_REFUSAL) is None, 30)

        # The right one typed over it, then accepted.
        dialog = listener.wait_for("login dialog", program.login_dialog, 30)
        type_password(pyatspi, listener, keys, dialog, RIGHT)
        keys.key(e2e.RETURN)
        listener.wait_for("login dialog to close", lambda: program.login_dialog() is None, LOGIN_LIMIT_S)
        listener.pump(1.0)
    finally:
        listener.stop()

    field_events = [e for e in listener.events if e[1] == pyatspi.ROLE_PASSWORD_TEXT]
    inserted = "".join(e[4] for e in field_events if e[0].endswith(":insert"))
    removed = [e for e in field_events if e[0].endswith(":delete")]
    print("%d text-changed events, %d of the password field" % (len(listener.events), len(field_events)),
          flush=True)
    # The field still says that it changed: one insertion per typed character, and the
    # wrong password leaving it when the right one was typed over it.
    assert len(inserted) >= len(WRONG) + len(RIGHT), \
        "the password field announced %d inserted characters" % len(inserted)
    assert any(e[3] == len(WRONG) for e in removed), "no removal of the refused password was announced"
    for event in field_events:
        assert set(event[4]) <= {"*"}, "the password field sent its text: %r" % (event[:4],)
    for event in listener.events:
        for secret in (WRONG, RIGHT, "4711", "Geheim"):
            assert secret not in event[4], "an event carried typed password text (%s)" % event[0]


def inner(args):
    return e2e.throwaway_run(args, "alarm-e2e-secrets-", walk)


if __name__ == "__main__":
    sys.exit(e2e.main(__file__, inner, TOTAL_LIMIT_S))

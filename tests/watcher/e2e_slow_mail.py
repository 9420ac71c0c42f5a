#!/usr/bin/python3
"""The built Sentivo against a mail server on loopback that answers every SMTP step late.

On a throw-away program folder (dispatch every 2 s, trigger check every 1 s, the SMS service on a
spool of its own that no daemon empties): event A's file appears, its SMS is spooled and its mail
session opens. Event B's file appears 8 s into that session. B's SMS must be spooled within one
dispatch period (plus a little) of B's row while A's session is still open, and A's SMS counted
again meanwhile (its one spool file still lying there untaken, none added). Afterwards each event
has had exactly one e-mail, A's first.
Runs headless (QT_QPA_PLATFORM=offscreen); needs nothing but python3 and the build.
"""
import os
import socketserver
import sqlite3
import sys
import threading
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "admin"))
import e2e_support as e2e  # noqa: E402

REPLY_DELAY_S = 3.0  # every reply, the greeting too: a session takes about 21 s
DISPATCH_S = 2
B_INTO_SESSION_S = 8
SLACK_S = 3.0
TEXT_A = "Kessel A Alarm"
TEXT_B = "Kessel B Alarm"
MAIL_TO = "bereitschaft@example.org"


class _SlowHandler(socketserver.StreamRequestHandler):
    timeout = 120

    def reply(self, text):
        time.sleep(REPLY_DELAY_S)
        self.wfile.write((text + "\r\n").encode("ascii"))
        self.wfile.flush()

    def handle(self):
        server = self.server
        with server.lock:
            server.opened.append(time.monotonic())
        try:
            self.reply("220 slow sink ready")
            subject = None
            while True:
                line = self.rfile.readline(4096)
                if not line:
                    return
                command = line.decode("utf-8", "replace").strip()
                verb = command.split(" ", 1)[0].lower()
                if verb == "data":
                    self.reply("354 go ahead")
                    while True:
                        data = self.rfile.readline(65536)
                        if not data or data.rstrip(b"\r\n") == b".":
                            break
                        text = data.decode("utf-8", "replace").rstrip("\r\n")
                        if text.lower().startswith("subject:"):
                            subject = text[8:].strip()
                    with server.lock:
                        server.mails.append(subject)
                    self.reply("250 queued")
                elif verb == "quit":
                    self.reply("221 bye")
                    return
                else:
                    self.reply("250 ok")
        finally:
            with server.lock:
                server.closed.append(time.monotonic())


class SlowSmtp(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), _SlowHandler)
        self.lock = threading.Lock()
        self.opened, self.closed, self.mails = [], [], []
        self.port = self.server_address[1]
        threading.Thread(target=self.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()

    def snapshot(self):
        with self.lock:
            return list(self.opened), list(self.closed), list(self.mails)


def prepare(db, folder, work, smtp_port):
    files = {TEXT_A: os.path.join(work, "kessel_a.flag"), TEXT_B: os.path.join(work, "kessel_b.flag")}
    outgoing = e2e.watcher_site(db, folder, work, smtp_port, files.items(), DISPATCH_S, MAIL_TO)
    return outgoing, files


def event(db, text):
    with sqlite3.connect(db) as cn:
        return cn.execute("SELECT ID, StatusSMS, StatusEMail, SMSID FROM Meldungsevent WHERE Meldungstext = ?",
                          (text,)).fetchone()


def spooled(outgoing, text):
    """The spool files of the messages with this text."""
    found = []
    for name in os.listdir(outgoing):
        if name.startswith("."):
            continue
        try:
            with open(os.path.join(outgoing, name), "rb") as f:
                if f.read().decode("iso-8859-15").endswith("\n\n" + text):
                    found.append(name)
        except OSError:
            pass
    return found


def walk(args, work):
    folder, db = e2e.program_folder(args, work, whole=True)
    smtp = SlowSmtp()
    outgoing, files = prepare(db, folder, work, smtp.port)
    watcher, log_path = e2e.start_watcher(folder, work)
    try:
        time.sleep(3)  # the start-up walk sees both files missing
        assert watcher.poll() is None, "Sentivo ended at its start"
        open(files[TEXT_A], "w").close()
        e2e.wait_for("event A's SMS", lambda: spooled(outgoing, TEXT_A), 15)
        e2e.wait_for("event A's mail session", lambda: smtp.snapshot()[0], 15)
        session_start = smtp.snapshot()[0][0]

        time.sleep(max(0.0, session_start + B_INTO_SESSION_S - time.monotonic()))
        open(files[TEXT_B], "w").close()
        e2e.wait_for("event B's row", lambda: event(db, TEXT_B), 10)
        row_at = time.monotonic()
        e2e.wait_for("event B's SMS", lambda: spooled(outgoing, TEXT_B), DISPATCH_S + SLACK_S)
        spooled_at = time.monotonic()
        opened, closed, mails = smtp.snapshot()
        assert not closed and not mails, "A's session had ended before B's SMS was spooled"
        counted = event(db, TEXT_A)[1]
        print("B's SMS spooled %.1f s after its row, %.1f s into A's session (A's SMS counted %d times)"
              % (spooled_at - row_at, spooled_at - session_start, counted), flush=True)
        assert counted >= 3, "A's SMS was not dispatched again during its session"
        assert len(spooled(outgoing, TEXT_A)) == 1, "A's untaken SMS was spooled again"

        e2e.wait_for("both mails", lambda: len(smtp.snapshot()[2]) >= 2, 4 * 7 * REPLY_DELAY_S)
        e2e.wait_for("both e-mail statuses", lambda: all(event(db, t)[2] == 100 for t in (TEXT_A, TEXT_B)), 10)
        time.sleep(2 * DISPATCH_S)  # nothing more goes out
        opened, closed, mails = smtp.snapshot()
        assert mails == [TEXT_A, TEXT_B], "mails sent: %r" % (mails,)
        assert len(opened) == 2, "%d mail sessions" % len(opened)
        assert watcher.poll() is None, "Sentivo ended"
    finally:
        e2e.end_process(watcher)
        smtp.shutdown()
        smtp.server_close()
    return log_path


if __name__ == "__main__":
    sys.exit(e2e.headless_main("alarm-e2e-slow-mail-", walk, "sentivo.log"))

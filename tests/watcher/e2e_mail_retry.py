#!/usr/bin/python3
"""The built Sentivo against a real mail server on loopback (aiosmtpd) that refuses the first
recipient for now (450, as a greylisting server does) and takes the next.

On a throw-away program folder (dispatch every 2 s, the SMS service on a spool of its own that no
daemon empties): an event's file appears. Its e-mail is refused, stays pending ("Wiederhlg. 1" in
the row's count) and is not tried again within the minute, while every dispatch tick meanwhile
still counts its SMS on; the try after the minute is taken: one mail arrives, with a well-formed
Message-ID, and the e-mail ends "gesendet" with nothing sent after it.
Runs headless (QT_QPA_PLATFORM=offscreen); needs python3-aiosmtpd and the build.
"""
import os
import socket
import sqlite3
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "admin"))
import e2e_support as e2e  # noqa: E402

SINK_DIR = os.path.join(HERE, "..", "email")
DISPATCH_S = 2
RETRY_S = 60  # the watcher's least time between two tries of one e-mail
TEXT = "Kessel C Alarm"
MAIL_TO = "bereitschaft@example.org"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_sink(work):
    """aiosmtpd with the tests' handler: 450 to the first "rcpt to:", 250 from then on."""
    folder = os.path.join(work, "mail")
    os.makedirs(folder)
    port = free_port()
    env = dict(os.environ, PYTHONPATH=os.path.abspath(SINK_DIR))
    sink = subprocess.Popen(["/usr/bin/python3", "-m", "aiosmtpd", "-n", "-l", "127.0.0.1:%d" % port,
                             "-c", "smtp_sink.SavingHandler", folder, "450"],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)

    def listening():
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            return sink.poll() is not None  # ended: fails below
    e2e.wait_for("aiosmtpd", listening, 15)
    assert sink.poll() is None, "aiosmtpd ended at its start"
    return sink, folder, port



def statuses(db):
    with sqlite3.connect(db) as cn:
        return cn.execute("SELECT StatusSMS, StatusEMail FROM Meldungsevent WHERE Meldungstext = ?",
                          (TEXT,)).fetchone()


def tries(mail):
    try:
        with open(os.path.join(mail, "rcpt.log"), encoding="utf-8") as f:
            return [line.split()[-1] for line in f if line.strip()]
    except FileNotFoundError:
        return []


def walk(args, work):
    folder, db = e2e.program_folder(args, work, whole=True)
    sink, mail, port = start_sink(work)
    flag = os.path.join(work, "kessel_c.flag")
    e2e.watcher_site(db, folder, work, port, [(TEXT, flag)], DISPATCH_S, MAIL_TO, "leitstand@example.org")
    watcher, log_path = e2e.start_watcher(folder, work)
    try:
        time.sleep(3)  # the start-up walk sees the file missing
        assert watcher.poll() is None, "Sentivo ended at its start"
        open(flag, "w").close()
        e2e.wait_for("the refused first try", lambda: statuses(db) and statuses(db)[1] == 1, 20)
        refused_at = time.monotonic()
        sms_then = statuses(db)[0]

        # Ticks come every 2 s meanwhile: none tries the e-mail again within the minute, each
        # counts the SMS on.
        time.sleep(RETRY_S - 2 * DISPATCH_S - (time.monotonic() - refused_at))
        assert tries(mail) == ["450"], "tries within the minute: %r" % (tries(mail),)
        sms_now, email_now = statuses(db)
        assert email_now == 1, "e-mail status %r while it waits" % (email_now,)
        assert sms_now >= sms_then + 10, "SMS counted %d -> %d during the wait" % (sms_then, sms_now)

        e2e.wait_for("the e-mail taken", lambda: statuses(db)[1] == 100, 4 * DISPATCH_S + 10)
        took = time.monotonic() - refused_at
        print("e-mail refused, then taken %.1f s later; SMS counted %d times meanwhile"
              % (took, statuses(db)[0] - sms_then), flush=True)
        assert took >= RETRY_S - DISPATCH_S, "tried again after %.1f s" % took
        time.sleep(3 * DISPATCH_S)  # nothing more goes out
        assert tries(mail) == ["450", "250"], "tries: %r" % (tries(mail),)
        assert sorted(n for n in os.listdir(mail) if n.endswith(".data")) == ["1.data"], "more than one mail"
        with open(os.path.join(mail, "1.msgid"), encoding="utf-8") as f:
            msgid = f.read().splitlines()
        assert len(msgid) == 1 and msgid[0].startswith("<") and msgid[0].endswith("@example.org>"), \
            "Message-ID: %r" % (msgid,)
        assert watcher.poll() is None, "Sentivo ended"
    finally:
        e2e.end_process(watcher)
        e2e.end_process(sink)
    return log_path


if __name__ == "__main__":
    sys.exit(e2e.headless_main("alarm-e2e-mail-retry-", walk, "sentivo.log"))

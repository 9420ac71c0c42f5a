#!/usr/bin/python3
"""The built Sentivo against the real smstools daemon (smsd) and a GSM modem played on a pseudo-terminal.

Each case is a run of its own: a throw-away program folder whose SMS.ini names the daemon's spool
folders in a temporary folder, smsd started with a configuration file, pid file, info file, log
and statistics folder of its own there (never /etc/smsd.conf or /var/spool/sms), and the modem of
gsm_modem.py as the daemon's serial device. The file trigger raises the events; the outcome is
read from Meldungsevent.StatusSMS.

    delivered        the modem takes the SMS, a delivery report follows 1.5 s later:
                     "gesendet" (100), the alarm reached the modem once
    failure_reports  every report says "SM validity period expired" (TP-ST 70) 6 s after sending,
                     dispatch every 2 s, retry limit 3: "Sendefehler" (-1), never "gesendet"
    refused          every AT+CMGS is answered +CMS ERROR: "Sendefehler", never "gesendet"
    daemon_stopped   the daemon is stopped while two events come in and are dispatched, then
                     started: no alarm reaches the modem more than once, both end "gesendet"
    copied_then_ended  the daemon has copied the event's spool file to checked and is held (by
                     strace) before it unlinks it in outgoing when the event ends (999): the
                     watcher counts the message as taken, the daemon sends its copy once, and
                     its delivery report still counts ("gesendet", 100)
    ended_while_stopped  the daemon is stopped while an event comes in and ends (nobody on duty any
                     more: "keine Bereitschaft", 999), then started: nothing reaches the modem and
                     nothing is left in outgoing or checked
    killed_while_withdrawing  the watcher is killed (SIGKILL) while it withdraws the spool file of an
                     event that ended (its unlink held by strace, its lock standing in outgoing;
                     the daemon stopped meanwhile); the watcher started again
                     finishes the withdrawal before the daemon starts (which deletes every lock
                     in its spool): nothing reaches the modem, outgoing and checked empty
    sent_write_held  the daemon's write of the sent file is held (by strace) under its lock while
                     the watcher polls; every report is a failure, retry limit 1: "Sendefehler"
                     (-1), never "gesendet" (an empty sent file read as "sent, no report" would be)

In every case at most one spool file per event waits untaken in Outgoing, and none is left there
once its event has ended. Skipped (77) only where smsd is not installed or python3 has no
pseudo-terminals (and the cases held by strace where it is missing or may not trace); runs headless
(QT_QPA_PLATFORM=offscreen).
"""
import argparse
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "admin"))
sys.path.insert(0, HERE)
import e2e_support as e2e  # noqa: E402
import gsm_modem  # noqa: E402

SMSD = shutil.which("smsd") or "/usr/sbin/smsd"
TEXT_A = "Störung Kühlhaus"
TEXT_B = "Kessel B Alarm"
FON = "0170 1234567"
NUMBER = "491701234567"  # FON with CountryCode 49, as the watcher writes it into To:
SENT, SEND_ERROR, NOBODY_ON_DUTY = 100, -1, 999
# A dispatch period longer than the daemon takes to send and report and the watcher to read the
# report (every 5 s): an SMS that reached its outcome is not queued a second time.
LONG_DISPATCH_S = 20
SHORT_DISPATCH_S = 2
HELD_S = 8  # how long the daemon's unlink in outgoing is held in copied_then_ended
RETRY_LIMIT = 3
SPOOL_FOLDERS = ("outgoing", "checked", "sent", "failed", "report", "incoming", "stats")


class Smsd:
    """One smsd in the foreground (-t), with every file of its own below `root`."""

    def __init__(self, root, device):
        self.root = root
        self.folders = {name: os.path.join(root, name) for name in SPOOL_FOLDERS}
        for path in self.folders.values():
            os.makedirs(path, exist_ok=True)
        self.conf = os.path.join(root, "smsd.conf")
        self.pidfile = os.path.join(root, "smsd.pid")
        self.infofile = os.path.join(root, "smsd.working")
        self.log = os.path.join(root, "smsd.log")
        self.output = os.path.join(root, "smsd.out")
        self.process = None
        self.traced = False
        with open(self.conf, "w") as f:
            f.write(self.config(device))

    def config(self, device):
        folders = "".join("%s = %s\n" % (name, path) for name, path in self.folders.items())
        return ("# Written by the end-to-end test; nothing here is the system's smsd.\n"
                "devices = GSM1\n" + folders +
                "logfile = %s\n"
                "loglevel = 7\n"
                "keep_filename = yes\n"
                "delaytime = 1\n"
                "delaytime_mainprocess = 1\n"
                "errorsleeptime = 1\n"
                "blockafter = 1000\n"
                "\n"
                "[GSM1]\n"
                "device = %s\n"
                "incoming = yes\n"
                "report = yes\n" % (self.log, device))

    def start(self, under=()):
        """`under`: a command that runs the daemon as its child (strace)."""
        self.traced = bool(under)
        with open(self.output, "ab") as out:
            self.process = subprocess.Popen(
                list(under) + [SMSD, "-t", "-c" + self.conf, "-p" + self.pidfile, "-i" + self.infofile],
                stdin=subprocess.DEVNULL, stdout=out, stderr=out, start_new_session=True)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def stop(self):
        """SIGTERM to the main process (it passes it on to the modem process), then the group."""
        if self.process is None:
            return
        if self.process.poll() is None:
            if self.traced:  # the daemon, not only its tracer
                os.killpg(self.process.pid, signal.SIGTERM)
            else:
                self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(5)
        # Its modem process may outlive the main one by a moment.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                os.killpg(self.process.pid, 0)
            except ProcessLookupError:
                break
            time.sleep(0.1)
        else:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.process = None

    def log_tail(self, limit=6000):
        try:
            with open(self.log, "rb") as f:
                return f.read().decode("utf-8", "replace")[-limit:]
        except OSError:
            return ""


def spool_text(path):
    """The message text of a spool file (ISO-8859-15 after the empty line), or None."""
    try:
        with open(path, "rb") as f:
            data = f.read(65536)
    except OSError:
        return None
    _, sep, body = data.partition(b"\n\n")
    return body.decode("iso-8859-15") if sep else None


def spooled(folder):
    """{text: [file names]} of the message files in a spool folder (no temporaries, no locks)."""
    found = {}
    try:
        names = os.listdir(folder)
    except OSError:
        return found
    for name in names:
        if name.startswith(".") or name.endswith(".LOCK"):
            continue
        text = spool_text(os.path.join(folder, name))
        if text is not None:
            found.setdefault(text, []).append(name)
    return found


class OutgoingWatch:
    """Looks into Outgoing every 0.1 s: the most files of each text waiting there at once, and
    each file name seen with when it was first and last seen."""

    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()
        self.most = {}
        self.seen = {}  # name -> [text, first, last]
        self._stop = False
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop:
            now = time.monotonic()
            current = spooled(self.folder)
            with self.lock:
                for text, names in current.items():
                    self.most[text] = max(self.most.get(text, 0), len(names))
                    for name in names:
                        self.seen.setdefault(name, [text, now, now])[2] = now
            time.sleep(0.1)

    def first_seen(self, text):
        with self.lock:
            times = [first for t, first, _ in self.seen.values() if t == text]
        return min(times) if times else None

    def most_waiting(self, text):
        with self.lock:
            return self.most.get(text, 0)

    def files_of(self, text):
        with self.lock:
            return sorted(name for name, (t, _, _) in self.seen.items() if t == text)

    def stop(self):
        self._stop = True
        self._thread.join(2)


class Run:
    """One case: program folder, database, SMS.ini, the modem, the daemon, the watcher."""

    def __init__(self, args, work, policy, dispatch_s, texts):
        self.work = work
        self.texts = texts
        self.folder, self.db = e2e.program_folder(args, work, whole=True)
        self.modem_log = open(os.path.join(work, "modem.log"), "w")
        self.modem = gsm_modem.GsmModem(policy, log=self.modem_log)
        self.smsd = Smsd(os.path.join(work, "sms"), self.modem.path)
        self.flags = {text: os.path.join(work, "flag-%d" % i) for i, text in enumerate(texts, start=1)}
        self.prepare(dispatch_s)
        self.watch = OutgoingWatch(self.smsd.folders["outgoing"])
        self.sentivo = None
        self.sentivo_log = os.path.join(work, "sentivo.log")
        self.statuses = {text: [] for text in texts}  # every StatusSMS seen, in order, no repeats
        self.ended_at = {}

    def prepare(self, dispatch_s):
        f = self.smsd.folders
        with open(os.path.join(self.folder, "SMS.ini"), "w") as ini:
            ini.write("[Services]\n1=D1\n\n[D1]\nType=smstools\nOutgoing=%s\nSent=%s\nFailed=%s\nReports=%s\n"
                      "Report=yes\nCountryCode=49\n" % (f["outgoing"], f["sent"], f["failed"], f["report"]))
        with sqlite3.connect(self.db) as cn:
            cn.execute("INSERT INTO Personal (lfdNr, Vorname, Name, fon, SMS_Anbieter, SMSAktiv, EMailAdresse, "
                       "EMailAktiv) VALUES ('7', 'Anna', 'Albers', ?, 'D1', 1, '', 0)", (FON,))
            e2e.on_duty_for_an_hour(cn, '7')
            for number, text in enumerate(self.texts, start=1):
                cn.execute("INSERT INTO Meldung (MeldungsKennzeichen, Meldung, QuelleID, Ausloeser, AktionID, SMS) "
                           "VALUES (?, ?, 1, ?, 1, 1)", (number, text, self.flags[text]))
            cn.execute("UPDATE Einstellungen SET Meldungsintervall = ?, Fehlerintervall = 1", (dispatch_s,))
            cn.execute("UPDATE Telefon SET WahlWiederholung = ? WHERE lfdNr = 1", (RETRY_LIMIT,))

    # --- the watcher ---

    def start_sentivo(self, under=()):
        """`under`: a command that runs the watcher as its child (strace)."""
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
        state = os.path.join(self.folder, "SMS.state")
        written_before = os.stat(state).st_mtime_ns if os.path.exists(state) else None
        with open(self.sentivo_log, "ab") as log:
            self.sentivo = subprocess.Popen(list(under) + [os.path.join(self.folder, "Sentivo")], cwd=self.folder,
                                            env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            start_new_session=True)
        # SMS.state is written once the database is open and the SMS component has started.
        e2e.wait_for("start of Sentivo (its SMS.state)",
                     lambda: (os.path.exists(state) and os.stat(state).st_mtime_ns != written_before)
                     or self.sentivo.poll() is not None, 60)
        assert self.sentivo.poll() is None, "Sentivo ended at its start"

    def kill_sentivo(self):
        """SIGKILL to the watcher and whatever runs it (its process group)."""
        os.killpg(self.sentivo.pid, signal.SIGKILL)
        self.sentivo.wait(10)
        self.sentivo = None

    def raise_events(self):
        """Makes each trigger file appear until its event is logged. A file made before the
        watcher's first look counts as there from the start: then it goes and comes again."""
        for _ in range(6):
            missing = [t for t in self.texts if self.event(t) is None]
            if not missing:
                return
            for text in missing:
                if os.path.exists(self.flags[text]):
                    os.remove(self.flags[text])
            time.sleep(2.5)  # two trigger checks see the files missing
            for text in missing:
                open(self.flags[text], "w").close()
            try:
                e2e.wait_for("the events' rows", lambda: all(self.event(t) for t in missing), 5)
            except TimeoutError:
                continue
        missing = [t for t in self.texts if self.event(t) is None]
        assert not missing, "no event for %r" % missing

    def event(self, text):
        """(ID, StatusSMS, SMSID) of the event with this text, or None."""
        with sqlite3.connect("file:%s?mode=ro" % self.db, uri=True, timeout=10) as cn:
            return cn.execute("SELECT ID, StatusSMS, SMSID FROM Meldungsevent WHERE Meldungstext = ? ORDER BY ID",
                              (text,)).fetchone()

    def status(self, text):
        row = self.event(text)
        status = None if row is None else row[1]
        history = self.statuses[text]
        if status is not None and (not history or history[-1] != status):
            history.append(status)
        if status in (SENT, SEND_ERROR) and text not in self.ended_at:
            self.ended_at[text] = time.monotonic()
        return status

    def wait_until_ended(self, limit_s):
        """Polls every event's StatusSMS until each has an outcome (or the limit)."""
        deadline = time.monotonic() + limit_s
        while time.monotonic() < deadline:
            if all(self.status(t) in (SENT, SEND_ERROR) for t in self.texts):
                return True
            assert self.sentivo.poll() is None, "Sentivo ended"
            time.sleep(0.2)
        return all(self.status(t) in (SENT, SEND_ERROR) for t in self.texts)

    # --- what is reported ---

    def observed(self):
        lines = []
        folders = {name: spooled(self.smsd.folders[name]) for name in ("outgoing", "checked", "sent", "failed")}
        reports = [n for n in os.listdir(self.smsd.folders["report"]) if not n.startswith(".")]
        for text in self.texts:
            first, ended = self.watch.first_seen(text), self.ended_at.get(text)
            if first is not None and ended is not None:
                lines.append("%r ended %.1f s after its first spool file" % (text, ended - first))
            submissions = [s for s in self.modem.snapshot() if s.text == text]
            outcomes = {}
            for s in submissions:
                outcomes[s.outcome] = outcomes.get(s.outcome, 0) + 1
            lines.append("%r: StatusSMS %s (seen %s); at the modem %d time(s) %s; spool files %d, at most %d "
                         "waiting in outgoing at once; now outgoing %d, checked %d, sent %d, failed %d"
                         % (text, self.statuses[text][-1] if self.statuses[text] else None, self.statuses[text],
                            len(submissions), outcomes, len(self.watch.files_of(text)),
                            self.watch.most_waiting(text), *(len(folders[n].get(text, []))
                                                             for n in ("outgoing", "checked", "sent", "failed"))))
        lines.append("report files: %d; modem saw %d submission(s) in all; %d report(s) stored"
                     % (len(reports), len(self.modem.snapshot()), self.modem.reports_stored))
        return "\n".join(lines)

    def close(self):
        if self.sentivo is not None:
            e2e.end_process(self.sentivo)
            try:  # a watcher run under strace outlives its tracer
                os.killpg(self.sentivo.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.smsd.stop()
        self.watch.stop()
        self.modem.close()
        self.modem_log.close()


def check_spool_rules(run, problems):
    """At most one untaken spool file per event; none left in Outgoing once its event ended."""
    for text in run.texts:
        if run.watch.most_waiting(text) > 1:
            problems.append("%d spool files of %r waited in outgoing at once" % (run.watch.most_waiting(text), text))
        if text in run.ended_at:
            try:
                e2e.wait_for("withdrawal of %r's untaken files" % text,
                             lambda: text not in spooled(run.smsd.folders["outgoing"]), 8)
            except TimeoutError:
                problems.append("%d untaken spool file(s) of %r still in outgoing after its event ended"
                                % (len(spooled(run.smsd.folders["outgoing"]).get(text, [])), text))


def wait_for_modem_ready(run, limit_s=30):
    """The daemon has opened the device and looked into the memory."""
    start = len(run.modem.commands)
    e2e.wait_for("the daemon at the modem",
                 lambda: any(c.upper().startswith("AT+CPMS") for c in run.modem.commands[start:])
                 or not run.smsd.running(), limit_s)
    assert run.smsd.running(), "smsd ended at its start:\n" + run.smsd.log_tail()


# --- the cases ---

def case_delivered(args, work):
    run = Run(args, work, gsm_modem.always(("accept", gsm_modem.DELIVERED, 1.5)), LONG_DISPATCH_S, [TEXT_A])
    try:
        run.smsd.start()
        wait_for_modem_ready(run)
        run.start_sentivo()
        run.raise_events()
        ended = run.wait_until_ended(LONG_DISPATCH_S + 45)
        time.sleep(3)  # anything still on its way to the modem arrives
        problems = []
        check_spool_rules(run, problems)
        if not ended or run.status(TEXT_A) != SENT:
            problems.append("the event did not end \"gesendet\"")
        if run.modem.count(TEXT_A) != 1:
            problems.append("the alarm reached the modem %d times" % run.modem.count(TEXT_A))
        return run, problems
    except BaseException:
        run.close()
        raise


def ends_as_send_error(run, why):
    """Runs the case up to the event's end: "Sendefehler" within 45 s, never "gesendet"."""
    run.smsd.start()
    wait_for_modem_ready(run)
    run.start_sentivo()
    run.raise_events()
    ended = run.wait_until_ended(45)
    problems = []
    check_spool_rules(run, problems)
    if not ended or run.status(TEXT_A) != SEND_ERROR:
        problems.append("the event did not end \"Sendefehler\" within 45 s")
    if SENT in run.statuses[TEXT_A]:
        problems.append("the event showed \"gesendet\" although " + why)
    return problems


def case_failure_reports(args, work):
    # The first report comes about 6 s after the first send, is read by the daemon within a few
    # seconds and by the watcher within 5 s; the counter is past the limit by then.
    run = Run(args, work, gsm_modem.always(("accept", gsm_modem.VALIDITY_PERIOD_EXPIRED, 6.0)),
              SHORT_DISPATCH_S, [TEXT_A])
    try:
        return run, ends_as_send_error(run, "every report was a failure")
    except BaseException:
        run.close()
        raise


def case_refused(args, work):
    run = Run(args, work, gsm_modem.always(("refuse", 500)), SHORT_DISPATCH_S, [TEXT_A])
    try:
        problems = ends_as_send_error(run, "every send was refused")
        if run.modem.count(TEXT_A, accepted_only=True):
            problems.append("the modem accepted a message")
        return run, problems
    except BaseException:
        run.close()
        raise


def case_daemon_stopped(args, work):
    run = Run(args, work, gsm_modem.always(("accept", gsm_modem.DELIVERED, 1.5)), LONG_DISPATCH_S,
              [TEXT_A, TEXT_B])
    try:
        run.smsd.start()
        wait_for_modem_ready(run)
        run.smsd.stop()
        assert not run.modem.snapshot(), "a message reached the modem before any event"
        run.start_sentivo()
        run.raise_events()
        # Two dispatches while the daemon is stopped: the first puts each event's SMS into the
        # spool, the second finds them untaken. The daemon starts just after the second, so it has
        # a whole dispatch period to send and report before the third.
        first = e2e.wait_for("the first dispatch",
                             lambda: all(run.watch.first_seen(t) for t in run.texts) and
                             min(run.watch.first_seen(t) for t in run.texts), LONG_DISPATCH_S + 10)
        second = first + LONG_DISPATCH_S
        time.sleep(max(0.0, second + 1.5 - time.monotonic()))
        waiting = {t: len(spooled(run.smsd.folders["outgoing"]).get(t, [])) for t in run.texts}
        print("before the daemon's start: untaken spool files %s" % waiting, flush=True)
        started_at = time.monotonic()
        run.smsd.start()
        wait_for_modem_ready(run)
        ended = run.wait_until_ended(LONG_DISPATCH_S + 30)
        time.sleep(3)  # anything still on its way to the modem arrives
        problems = []
        check_spool_rules(run, problems)
        for text in run.texts:
            after = [s for s in run.modem.snapshot() if s.text == text and s.at >= started_at]
            if len(after) > 1:
                problems.append("%r reached the modem %d times after the daemon's start" % (text, len(after)))
            if run.status(text) != SENT:
                problems.append("%r did not end \"gesendet\"" % text)
        if not ended:
            problems.append("not every event had an outcome within %d s of the daemon's start"
                            % (LONG_DISPATCH_S + 30))
        return run, problems
    except BaseException:
        run.close()
        raise


def nobody_on_duty(run):
    """The roster empties: the next dispatch ends every open event ("keine Bereitschaft", 999)."""
    with sqlite3.connect(run.db, timeout=10) as cn:
        cn.execute("DELETE FROM Einsatz")


def left_with_the_daemon(run, problems):
    """Anything at all still in outgoing or checked (a file, a lock, a temporary) is a problem."""
    for name in ("outgoing", "checked"):
        left = sorted(os.listdir(run.smsd.folders[name]))
        if left:
            problems.append("left in %s: %s" % (name, left))


def daemon_sends_nothing_of_the_ended_event(run, problems):
    """Starts the daemon: nothing reaches the modem, nothing is left with it, the event stays 999."""
    run.smsd.start()
    wait_for_modem_ready(run)
    time.sleep(6)  # the daemon's main process looks into outgoing every second: give it a few looks
    if run.modem.snapshot():
        problems.append("%d message(s) reached the modem after the event ended" % len(run.modem.snapshot()))
    left_with_the_daemon(run, problems)
    if run.status(TEXT_A) != NOBODY_ON_DUTY:
        problems.append("the event's StatusSMS became %s" % run.status(TEXT_A))


def first_spool_name(run):
    """The watcher started; the name its first message's spool file gets,
    "sentivo-<instance>-<last index + 1>", so the daemon can be held on just that file."""
    run.start_sentivo()
    with open(os.path.join(run.folder, "SMS.state")) as f:
        state = json.load(f)
    return "sentivo-%s-%d" % (state["instance"], state["lastIndex"] + 1)


def one_delivered_event(args, work, body):
    """A run of TEXT_A alone, every SMS delivered, dispatch every SHORT_DISPATCH_S: body(run)
    gives the problems."""
    run = Run(args, work, gsm_modem.always(("accept", gsm_modem.DELIVERED, 1.5)), SHORT_DISPATCH_S, [TEXT_A])
    try:
        return run, body(run)
    except BaseException:
        run.close()
        raise


def case_ended_while_stopped(args, work):
    def body(run):
        run.smsd.start()
        wait_for_modem_ready(run)
        run.smsd.stop()
        run.start_sentivo()
        run.raise_events()
        e2e.wait_for("the event's spool file", lambda: run.watch.first_seen(TEXT_A), SHORT_DISPATCH_S + 10)
        nobody_on_duty(run)
        e2e.wait_for("the event's end", lambda: run.status(TEXT_A) == NOBODY_ON_DUTY, SHORT_DISPATCH_S + 10)
        problems = []
        daemon_sends_nothing_of_the_ended_event(run, problems)
        return problems
    return one_delivered_event(args, work, body)


def case_copied_then_ended(args, work):
    def body(run):
        name = first_spool_name(run)
        outgoing, checked = run.smsd.folders["outgoing"], run.smsd.folders["checked"]
        run.smsd.start(("strace", "-o", os.path.join(work, "strace.log"), "-P", os.path.join(outgoing, name),
                        "-e", "trace=unlink", "-e", "inject=unlink:delay_enter=%d" % (HELD_S * 1000000)))
        wait_for_modem_ready(run)
        run.raise_events()
        e2e.wait_for("the daemon's copy in checked while the file still lies in outgoing",
                     lambda: os.path.exists(os.path.join(checked, name)) and os.path.exists(os.path.join(outgoing, name)),
                     SHORT_DISPATCH_S + 15)
        nobody_on_duty(run)
        problems = []
        e2e.wait_for("the event's end", lambda: run.status(TEXT_A) in (NOBODY_ON_DUTY, SENT), SHORT_DISPATCH_S + 5)
        if os.path.exists(os.path.join(outgoing, name)):
            problems.append("the daemon's unlink was not held until the event ended")
        try:
            e2e.wait_for("the delivery report", lambda: run.status(TEXT_A) == SENT, HELD_S + 20)
        except TimeoutError as e:
            problems.append("%s; StatusSMS seen %s" % (e, run.statuses[TEXT_A]))
        time.sleep(3)  # anything else on its way to the modem arrives
        if run.modem.count(TEXT_A) != 1:
            problems.append("the alarm reached the modem %d times" % run.modem.count(TEXT_A))
        left_with_the_daemon(run, problems)
        return problems
    return one_delivered_event(args, work, body)


def case_killed_while_withdrawing(args, work):
    def body(run):
        outgoing, checked = run.smsd.folders["outgoing"], run.smsd.folders["checked"]
        # Every unlinkat() in outgoing is traced; the first, the spool file's in the withdrawal,
        # is held long enough to kill the watcher in it.
        run.start_sentivo(("strace", "-o", os.path.join(work, "strace.log"), "-P", outgoing,
                           "-e", "trace=unlinkat", "-e", "inject=unlinkat:delay_enter=%d:when=1" % (HELD_S * 4 * 1000000)))
        run.raise_events()
        e2e.wait_for("the event's spool file", lambda: run.watch.first_seen(TEXT_A), SHORT_DISPATCH_S + 10)
        name = run.watch.files_of(TEXT_A)[0]
        lock = os.path.join(outgoing, name + ".LOCK")
        nobody_on_duty(run)
        e2e.wait_for("the watcher's lock in outgoing", lambda: os.path.exists(lock), SHORT_DISPATCH_S + 10)
        run.kill_sentivo()
        problems = []
        if not (os.path.exists(lock) and os.path.exists(os.path.join(outgoing, name))):
            problems.append("the kill did not leave the lock beside the spool file: %s" % sorted(os.listdir(outgoing)))
        # The watcher's next start finishes what the killed one began. Only then the daemon starts:
        # at its start it deletes every .LOCK in its spool, and would send a file left locked.
        run.start_sentivo()
        try:
            e2e.wait_for("an empty outgoing after the watcher's start", lambda: not os.listdir(outgoing), 10)
        except TimeoutError as e:
            problems.append("%s: %s" % (e, sorted(os.listdir(outgoing))))
        daemon_sends_nothing_of_the_ended_event(run, problems)
        return problems
    return one_delivered_event(args, work, body)


def case_sent_write_held(args, work):
    run = Run(args, work, gsm_modem.always(("accept", gsm_modem.VALIDITY_PERIOD_EXPIRED, 1.5)), LONG_DISPATCH_S,
              [TEXT_A])
    try:
        with sqlite3.connect(run.db, timeout=10) as cn:
            cn.execute("UPDATE Telefon SET WahlWiederholung = 1 WHERE lfdNr = 1")
        sent = os.path.join(run.smsd.folders["sent"], first_spool_name(run))
        # The modem process writes the sent file in one write() under sent/<name>.LOCK: held longer
        # than a poll of the watcher.
        run.smsd.start(("strace", "-f", "-o", os.path.join(work, "strace.log"), "-P", sent, "-e", "trace=write",
                        "-e", "inject=write:delay_enter=%d" % (HELD_S * 1000000)))
        wait_for_modem_ready(run)
        run.raise_events()
        problems = []
        try:
            e2e.wait_for("the daemon's sent file under its lock",
                         lambda: os.path.exists(sent) and os.path.exists(sent + ".LOCK"), LONG_DISPATCH_S + 20)
        except TimeoutError as e:
            problems.append(str(e))
        ended = run.wait_until_ended(LONG_DISPATCH_S + HELD_S + 30)
        if not ended or run.status(TEXT_A) != SEND_ERROR:
            problems.append("the event did not end \"Sendefehler\"")
        if SENT in run.statuses[TEXT_A]:
            problems.append("the event showed \"gesendet\" although every report was a failure")
        return run, problems
    except BaseException:
        run.close()
        raise


CASES = {
    "delivered": case_delivered,
    "failure_reports": case_failure_reports,
    "refused": case_refused,
    "daemon_stopped": case_daemon_stopped,
    "ended_while_stopped": case_ended_while_stopped,
    "copied_then_ended": case_copied_then_ended,
    "killed_while_withdrawing": case_killed_while_withdrawing,
    "sent_write_held": case_sent_write_held,
}
HELD_BY_STRACE = ("copied_then_ended", "killed_while_withdrawing", "sent_write_held")



def unavailable(cases):
    """Why these cases cannot be run here, or None."""
    if not os.access(SMSD, os.X_OK):
        return "smsd (Debian package smstools) is not installed"
    if any(case in HELD_BY_STRACE for case in cases):
        if not shutil.which("strace"):
            return "strace (Debian package strace) is not installed"
        # A container may forbid ptrace; then the daemon cannot be held between its steps.
        probe = subprocess.run(["strace", "-o", os.devnull, "true"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        if probe.returncode != 0:
            return "strace cannot trace a process here (ptrace not permitted)"
    try:
        master, slave = os.openpty()
        os.close(master)
        os.close(slave)
    except OSError as e:
        return "no pseudo-terminal: %s" % e
    return None


def run_case(args, name):
    work = tempfile.mkdtemp(prefix="alarm-e2e-smsd-%s-" % name)
    run = None
    began = time.monotonic()
    try:
        run, problems = CASES[name](args, work)
        print("[%s] %.0f s\n%s" % (name, time.monotonic() - began, run.observed()), flush=True)
        if problems:
            print("FAIL [%s]: %s" % (name, "; ".join(problems)), flush=True)
            if args.verbose:
                print(run.smsd.log_tail(), flush=True)
                e2e.print_log(run.sentivo_log)
            return False
        print("PASS [%s]" % name, flush=True)
        return True
    except (AssertionError, TimeoutError) as e:
        print("FAIL [%s]: %s" % (name, e), flush=True)
        e2e.print_log(os.path.join(work, "sentivo.log"))
        log = os.path.join(work, "sms", "smsd.log")
        e2e.print_log(log)
        return False
    finally:
        if run is not None:
            run.close()
        if args.keep:
            print("kept %s" % work, flush=True)
        else:
            shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    for option in ("program", "version", "cmake", "sqlite3", "schema", "seed", "make-database"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--case", action="append", choices=sorted(CASES),
                        help="run this case (repeatable); every case without it")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folders")
    parser.add_argument("--verbose", action="store_true", help="print the logs of a failed case")
    args = parser.parse_args()
    cases = args.case or list(CASES)
    reason = unavailable(cases)
    if reason:
        return e2e.skip(reason)
    results = [run_case(args, name) for name in cases]
    passed = sum(results)
    print("%d passed, %d failed" % (passed, len(results) - passed), flush=True)
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The built Sentivo and Alarm at a start that finds a hot journal and no room to judge it.

A throw-away program folder whose alarm.db carries an 8 MB hot journal (a writer killed in the
middle of rewriting 8 MB). Each program is started twice: under a 2 MB file-size limit (SIGXFSZ
with its default action), and with TMPDIR naming a folder that does not exist. Each time the
program must keep running and its protocol file report the refusal with its cause; the database
folder keeps its bytes and nothing is left in (or made beside) the temporary folder.
Runs headless (QT_QPA_PLATFORM=offscreen); needs nothing but python3 and the build.
"""
import errno
import hashlib
import os
import resource
import signal
import sqlite3
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "admin"))
import e2e_support as e2e  # noqa: E402

BALLAST_ROWS = 8000  # of 1000 bytes: the journal holds them all
SIZE_LIMIT = 2 * 1024 * 1024
REFUSAL = ("14 (unable to open database file (%s) Error opening database: its hot journal is judged on a copy in "
           "%s, which could not be made: %s)")


def leave_hot_journal(db):
    """Rewrites every ballast row in a child killed with SIGKILL before its commit."""
    with sqlite3.connect(db, isolation_level=None) as cn:
        cn.execute("PRAGMA journal_mode=DELETE")
        cn.execute("CREATE TABLE Ballast (x)")
        cn.execute("INSERT INTO Ballast SELECT randomblob(1000) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                   "SELECT i + 1 FROM n WHERE i < ?) SELECT i FROM n)", (BALLAST_ROWS,))
    cn.close()
    pid = os.fork()
    if pid == 0:
        cn = sqlite3.connect(db, isolation_level=None)
        cn.execute("PRAGMA cache_size=10")  # the rewritten pages reach the file before the commit
        cn.execute("BEGIN")
        cn.execute("UPDATE Ballast SET x = randomblob(1000)")
        os.kill(os.getpid(), signal.SIGKILL)
    os.waitpid(pid, 0)
    assert os.path.getsize(db + "-journal") > 4 * SIZE_LIMIT, "no hot journal"


def hashes(folder):
    result = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            result[name] = hashlib.sha256(f.read()).hexdigest()
    return result


def protocol(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return ""


def refused_start(folder, db, work, executable, size_limit, temporary, cause):
    ept = os.path.join(folder, executable + ".EPT")
    if os.path.exists(ept):
        os.remove(ept)
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8", TMPDIR=temporary,
               XDG_RUNTIME_DIR=runtime)

    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
        if size_limit:
            resource.setrlimit(resource.RLIMIT_FSIZE, (size_limit, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))

    before = hashes(os.path.dirname(db))
    with open(os.path.join(work, "programs.log"), "ab") as log:
        program = subprocess.Popen([os.path.join(folder, executable)], cwd=folder, env=env, stdout=log, stderr=log,
                                   preexec_fn=limited, start_new_session=True)
    try:
        e2e.wait_for("report in " + ept, lambda: "Error-No." in protocol(ept) or program.poll() is not None, 30)
        assert program.poll() is None, "%s ended (%s)" % (
            executable, "signal %d" % -program.returncode if program.returncode < 0 else program.returncode)
        expected = REFUSAL % (db, temporary, cause)
        assert expected in protocol(ept), "%s reported:\n%s" % (executable, protocol(ept))
    finally:
        e2e.end_process(program)
    assert hashes(os.path.dirname(db)) == before, "the database folder changed"
    if os.path.isdir(temporary):
        assert os.listdir(temporary) == [], "left in the temporary folder: %r" % os.listdir(temporary)
    else:
        assert not os.path.exists(temporary), "the missing temporary folder was made"
    for place in ("/", work, os.path.dirname(temporary)):
        made = [name for name in os.listdir(place) if name.startswith("alarm-db-check-")]
        assert not made, "made in %s: %r" % (place, made)
    print("%s refused the start: %s" % (executable, cause), flush=True)


def walk(args, work):
    folder, db = e2e.program_folder(args, work, whole=True)
    leave_hot_journal(db)
    temporary = os.path.join(work, "tmp")
    os.makedirs(temporary)
    for executable in ("Sentivo", "Alarm"):
        refused_start(folder, db, work, executable, SIZE_LIMIT, temporary, os.strerror(errno.EFBIG))
        refused_start(folder, db, work, executable, None, os.path.join(work, "missing"), os.strerror(errno.ENOENT))


if __name__ == "__main__":
    sys.exit(e2e.headless_main("alarm-e2e-database-check-", walk, "programs.log"))

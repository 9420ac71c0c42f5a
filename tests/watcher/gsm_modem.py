"""A GSM modem on a pseudo-terminal that speaks enough AT commands in PDU mode for smstools' smsd.

The daemon opens `modem.path` (the terminal's slave side) as its serial device. The modem answers
the start-up commands, takes messages by AT+CMGS (with the '> ' prompt, the PDU ended by Ctrl-Z),
and keeps status reports in its memory, where the daemon finds them by AT+CPMS? and reads them
by AT+CMGR or AT+CMGL and deletes them by AT+CMGD. Each message it takes is decoded (destination
number, GSM 7-bit, 8-bit or UCS2 text) and kept in `submissions`.

What happens to a message is the policy's choice: `policy(submission)` returns
    ("refuse", cms_error)               -> +CMS ERROR: <cms_error>
    ("accept", status, delay_s)         -> +CMGS: <reference>; a status report with TP-ST `status`
                                           reaches the memory `delay_s` seconds later
    ("accept", None, 0)                 -> +CMGS: <reference>, no report
"""
import datetime
import os
import select
import threading
import time
import tty

CTRL_Z = 0x1A
ESC = 0x1B

# GSM 03.38 default alphabet and its extension table (after 0x1B).
GSM7_BASIC = ("@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞ\x1bÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
              "¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà")
GSM7_EXTENSION = {0x0A: "\f", 0x14: "^", 0x28: "{", 0x29: "}", 0x2F: "\\", 0x3C: "[", 0x3D: "~",
                  0x3E: "]", 0x40: "|", 0x65: "€"}
assert len(GSM7_BASIC) == 128

# Questions with one answer whatever the state, the query of an identity under either name.
FIXED_REPLIES = {
    "+CPIN?": "+CPIN: READY",
    "+CSQ": "+CSQ: 22,99",
    "+CREG?": "+CREG: 0,1",
    "+CGMI": "Sentivo test modem", "+GMI": "Sentivo test modem",
    "+CGMM": "PTY-1", "+GMM": "PTY-1",
    "+CGSN": "490154203237518", "+GSN": "490154203237518",
    "+CIMI": "262011234567890",
    "+CSCA?": '+CSCA: "+491710760000",145',
    "+CMGF?": "+CMGF: 0",
}

# TP-ST values worth a name (GSM 03.40, 9.2.3.15).
DELIVERED = 0x00
VALIDITY_PERIOD_EXPIRED = 0x46


def semi_octets(digits):
    """Swapped-nibble BCD of a digit string, padded with F."""
    if len(digits) % 2:
        digits += "F"
    return "".join(digits[i + 1] + digits[i] for i in range(0, len(digits), 2))


def digits_of(semi):
    """The digit string of swapped-nibble BCD (hex text), padding dropped."""
    out = "".join(semi[i + 1] + semi[i] for i in range(0, len(semi), 2))
    return out.rstrip("Ff")


def timestamp(moment):
    """A 7-octet TP-SCTS / TP-DT of a local time, zone offset 0 (hex text)."""
    fields = moment.strftime("%y%m%d%H%M%S") + "00"
    return semi_octets(fields)


def address(number):
    """TP-DA / TP-RA of an international number (hex text)."""
    return "%02X91%s" % (len(number), semi_octets(number))


def unpack_gsm7(data, septets, skip_bits=0):
    """The septets of packed 7-bit data, the first `skip_bits` bits (UDH fill) left out."""
    bits = int.from_bytes(data, "little")
    values = []
    for i in range(septets):
        values.append((bits >> (skip_bits + 7 * i)) & 0x7F)
    text = []
    escape = False
    for v in values:
        if escape:
            text.append(GSM7_EXTENSION.get(v, "?"))
            escape = False
        elif v == ESC:
            escape = True
        else:
            text.append(GSM7_BASIC[v])
    return "".join(text)


class Submission:
    def __init__(self, reference, number, text, report_requested, pdu):
        self.reference = reference
        self.number = number
        self.text = text
        self.report_requested = report_requested
        self.pdu = pdu
        self.at = time.monotonic()
        self.outcome = None  # "accepted" or "refused:<n>"

    def __repr__(self):
        return "Submission(%r to %s, ref %s, %s)" % (self.text, self.number, self.reference, self.outcome)


def decode_submit(pdu_hex):
    """(number, text, report requested, TP-MR) of an SMS-SUBMIT PDU that starts with its SCA."""
    pdu = bytes.fromhex(pdu_hex)
    pos = 1 + pdu[0]  # the service centre's address
    first = pdu[pos]
    if first & 0x03 != 0x01:
        raise ValueError("not an SMS-SUBMIT: first octet %02X" % first)
    vpf = (first >> 3) & 0x03
    report = bool(first & 0x20)
    udhi = bool(first & 0x40)
    reference = pdu[pos + 1]
    pos += 2
    digits = pdu[pos]
    number = digits_of(pdu[pos + 2:pos + 2 + (digits + 1) // 2].hex().upper())
    pos += 2 + (digits + 1) // 2
    pos += 1  # TP-PID
    dcs = pdu[pos]
    pos += 1
    pos += {0: 0, 2: 1, 1: 7, 3: 7}[vpf]
    udl = pdu[pos]
    ud = pdu[pos + 1:]
    if dcs & 0xC0 == 0x00:
        alphabet = (dcs >> 2) & 0x03
    elif dcs & 0xF0 == 0xF0:
        alphabet = (dcs >> 2) & 0x01
    else:
        alphabet = 0
    header = 0
    if udhi:
        header = ud[0] + 1
    if alphabet == 0:
        header_septets = (header * 8 + 6) // 7  # the header and its fill bits up to a septet
        text = unpack_gsm7(ud, udl - header_septets, header_septets * 7)
    elif alphabet == 2:
        text = ud[header:udl].decode("utf-16-be", "replace")
    else:
        text = ud[header:udl].decode("latin-1")
    return number, text, report, reference


def status_report_pdu(reference, number, sent_at, done_at, status, smsc="491710760000"):
    """An SMS-STATUS-REPORT as the modem lists it: (hex with the SCA in front, TPDU length)."""
    sca = "%02X91%s" % (1 + (len(smsc) + 1) // 2, semi_octets(smsc))
    tpdu = "06%02X%s%s%s%02X" % (reference, address(number), timestamp(sent_at), timestamp(done_at), status)
    return sca + tpdu, len(tpdu) // 2


def always(decision):
    return lambda submission: decision


class GsmModem:
    """The modem: started on creation, stopped by close(). Thread-safe counters for the test."""

    def __init__(self, policy, memory_size=20, log=None):
        self.policy = policy
        self.memory_size = memory_size
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        # The slave stays open here too: the master sees no hang-up while the daemon is stopped.
        self.path = os.ttyname(self.slave)
        self.lock = threading.Lock()
        self.submissions = []
        self.commands = []
        self.memory = {}  # index -> (stat, pdu hex, tpdu length)
        self.reports_stored = 0
        self.next_reference = 1
        self.log = log
        self._timers = []
        self._stop = False
        self._pending = b""
        self._awaiting_pdu = None  # the length given with AT+CMGS
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    # --- what the test reads ---

    def sent_texts(self, accepted_only=False):
        with self.lock:
            return [s.text for s in self.submissions if not accepted_only or s.outcome == "accepted"]

    def count(self, text, accepted_only=False):
        return self.sent_texts(accepted_only).count(text)

    def snapshot(self):
        with self.lock:
            return list(self.submissions)

    def saw(self, command_prefix):
        with self.lock:
            return any(c.upper().startswith(command_prefix.upper()) for c in self.commands)

    def reports_waiting(self):
        with self.lock:
            return len(self.memory)

    # --- the line ---

    def close(self):
        self._stop = True
        for timer in self._timers:
            timer.cancel()
        self._thread.join(5)
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass

    def _write(self, text):
        data = text.encode("latin-1")
        if self.log:
            self.log.write("<- %r\n" % text)
            self.log.flush()
        while data:
            try:
                n = os.write(self.master, data)
            except BlockingIOError:
                time.sleep(0.01)
                continue
            except OSError:
                return
            data = data[n:]

    def _reply(self, *lines, final="OK"):
        out = "".join("\r\n%s\r\n" % line for line in lines)
        if final:
            out += "\r\n%s\r\n" % final
        self._write(out)

    def _run(self):
        while not self._stop:
            try:
                ready, _, _ = select.select([self.master], [], [], 0.2)
            except (OSError, ValueError):
                return
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                time.sleep(0.1)  # nobody on the other side just now
                continue
            if self.log:
                self.log.write("-> %r\n" % chunk)
                self.log.flush()
            self._pending += chunk
            self._consume()

    def _consume(self):
        while True:
            if self._awaiting_pdu is not None:
                end = -1
                for i, b in enumerate(self._pending):
                    if b in (CTRL_Z, ESC):
                        end = i
                        break
                if end < 0:
                    return
                body, terminator = self._pending[:end], self._pending[end]
                self._pending = self._pending[end + 1:]
                self._awaiting_pdu = None
                if terminator == ESC:
                    self._reply(final="OK")
                else:
                    self._submit(body.decode("latin-1").strip())
                continue
            cut = self._pending.find(b"\r")
            if cut < 0:
                return
            line = self._pending[:cut].decode("latin-1").strip()
            self._pending = self._pending[cut + 1:]
            if line:
                self._command(line)

    # --- the commands ---

    def _command(self, line):
        with self.lock:
            self.commands.append(line)
        upper = line.upper()
        if not upper.startswith("AT"):
            self._reply(final="ERROR")
            return
        body = upper[2:]
        if body.startswith("+CMGS="):
            try:
                self._awaiting_pdu = int(body[6:].split(",")[0])
            except ValueError:
                self._reply(final="ERROR")
                return
            self._write("\r\n> ")
        elif body in FIXED_REPLIES:
            self._reply(FIXED_REPLIES[body])
        elif body.startswith("+CPMS?") or body.startswith("+CPMS="):
            with self.lock:
                used = len(self.memory)
            storage = '"SM",%d,%d' % (used, self.memory_size)
            self._reply("+CPMS: %s,%s,%s" % (storage, storage, storage))
        elif body.startswith("+CMGR="):
            self._read_one(body[6:])
        elif body.startswith("+CMGL"):
            self._list(body)
        elif body.startswith("+CMGD=?"):
            with self.lock:
                indices = ",".join(str(i) for i in sorted(self.memory))
            self._reply("+CMGD: (%s),(0-4)" % indices)
        elif body.startswith("+CMGD="):
            self._delete(body[6:])
        else:
            self._reply()  # AT, ATE0, AT+CMEE=1, AT+CMGF=0, AT+CNMI=..., and the like

    def _submit(self, pdu_hex):
        try:
            number, text, report, _ = decode_submit(pdu_hex)
        except (ValueError, IndexError, KeyError) as e:
            if self.log:
                self.log.write("undecodable PDU %s: %s\n" % (pdu_hex, e))
            self._reply(final="+CMS ERROR: 304")
            return
        with self.lock:
            reference = self.next_reference
            self.next_reference = self.next_reference % 255 + 1
        submission = Submission(reference, number, text, report, pdu_hex)
        decision = self.policy(submission)
        if decision[0] == "refuse":
            submission.outcome = "refused:%d" % decision[1]
            with self.lock:
                self.submissions.append(submission)
            self._reply(final="+CMS ERROR: %d" % decision[1])
            return
        submission.outcome = "accepted"
        with self.lock:
            self.submissions.append(submission)
        self._reply("+CMGS: %d" % reference)
        status, delay = decision[1], decision[2]
        if status is not None and report:
            sent_at = datetime.datetime.now()
            timer = threading.Timer(delay, self._store_report, (reference, number, sent_at, status))
            timer.daemon = True
            self._timers.append(timer)
            timer.start()

    def _store_report(self, reference, number, sent_at, status):
        pdu, length = status_report_pdu(reference, number, sent_at, datetime.datetime.now(), status)
        with self.lock:
            free = next(i for i in range(1, self.memory_size + 2) if i not in self.memory)
            if free > self.memory_size:
                return  # memory full: the report is lost, as on a real SIM
            self.memory[free] = (0, pdu, length)
            self.reports_stored += 1

    def _read_one(self, argument):
        try:
            index = int(argument.split(",")[0])
        except ValueError:
            self._reply(final="ERROR")
            return
        with self.lock:
            entry = self.memory.get(index)
            if entry:
                self.memory[index] = (1, entry[1], entry[2])  # now read
        if entry is None:
            self._reply(final="+CMS ERROR: 321")  # invalid memory index: an empty place
            return
        self._reply("+CMGR: %d,,%d" % (entry[0], entry[2]), entry[1])

    def _list(self, body):
        wanted = body.split("=", 1)[1] if "=" in body else "0"
        with self.lock:
            entries = sorted(self.memory.items())
            for index, (stat, pdu, length) in entries:
                if stat == 0:
                    self.memory[index] = (1, pdu, length)
        lines = []
        for index, (stat, pdu, length) in entries:
            if wanted in ("4", str(stat)):
                lines += ["+CMGL: %d,%d,,%d" % (index, stat, length), pdu]
        self._reply(*lines)

    def _delete(self, argument):
        parts = argument.split(",")
        try:
            index = int(parts[0])
        except ValueError:
            self._reply(final="ERROR")
            return
        flag = int(parts[1]) if len(parts) > 1 and parts[1].strip().isdigit() else 0
        with self.lock:
            if flag == 0:
                self.memory.pop(index, None)
            else:
                self.memory.clear()
        self._reply()

"""Handler for aiosmtpd that keeps every accepted message for the mail client's tests.

Run as: python3 -m aiosmtpd -n -l 127.0.0.1:PORT -c smtp_sink.SavingHandler FOLDER [REPLIES]
For message N it writes, before answering 250:
  N.envelope  "helo:", "from:" and one "to:" line per recipient, as the server took them
  N.data      the message exactly as received (after the server removed the dot-stuffing)
  N.headers   Subject, From and To as a mail reader decodes them (UTF-8)
  N.msgid     the Message-ID as the mail reader parses it, then one line per defect it found
REPLIES (optional) plays a server that refuses recipients: comma-separated replies to the
first "rcpt to:" commands, such as "450,450" (then every recipient is taken) or "550*" (a
last reply ending in "*" answers every later one too). Every "rcpt to:" adds a line with the
address and the code answered to rcpt.log.
"""

import email
import email.policy
import os

REPLY_TEXTS = {
    "450": "450 4.3.2 Service currently unavailable, try again later",
    "451": "451 4.3.0 Local error in processing",
    "550": "550 5.1.1 Recipient address rejected: User unknown",
}


class SavingHandler:
    def __init__(self, folder, replies=""):
        self.folder = folder
        self.count = 0
        self.rcpt_count = 0
        self.replies = [r for r in replies.split(",") if r]
        self.repeat_last = bool(self.replies) and self.replies[-1].endswith("*")
        if self.repeat_last:
            self.replies[-1] = self.replies[-1][:-1]

    @classmethod
    def from_cli(cls, parser, *args):
        if len(args) not in (1, 2):
            parser.error("SavingHandler takes the folder to write to and optionally the recipient replies")
        return cls(*args)

    def _write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path + ".part", "wb") as f:
            f.write(data)
        os.replace(path + ".part", path)

    def _reply_to_rcpt(self):
        if self.rcpt_count < len(self.replies):
            code = self.replies[self.rcpt_count]
        elif self.repeat_last:
            code = self.replies[-1]
        else:
            code = "250"
        self.rcpt_count += 1
        return code

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        code = self._reply_to_rcpt()
        with open(os.path.join(self.folder, "rcpt.log"), "a", encoding="utf-8") as log:
            log.write("%s %s\n" % (address, code))
        if code != "250":
            return REPLY_TEXTS.get(code, code + " refused")
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(rcpt_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = str(self.count)
        lines = ["helo:%s" % (session.host_name or ""), "from:%s" % envelope.mail_from]
        lines += ["to:%s" % r for r in envelope.rcpt_tos]
        self._write(base + ".envelope", ("\n".join(lines) + "\n").encode("utf-8"))
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        decoded = ["%s:%s" % (h, message.get(h, "")) for h in ("Subject", "From", "To")]
        self._write(base + ".headers", ("\n".join(decoded) + "\n").encode("utf-8"))
        msgid = message["Message-ID"]
        lines = [str(msgid)] + ["defect:%s" % d for d in msgid.defects] if msgid is not None else ["defect:no Message-ID"]
        self._write(base + ".msgid", ("\n".join(lines) + "\n").encode("utf-8"))
        self._write(base + ".data", envelope.original_content)
        return "250 Message accepted for delivery"

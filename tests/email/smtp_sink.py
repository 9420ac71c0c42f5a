"""Handler for aiosmtpd that keeps every accepted message for the mail client's tests.

Run as: python3 -m aiosmtpd -n -l 127.0.0.1:PORT -c smtp_sink.SavingHandler FOLDER
For message N it writes, before answering 250:
  N.envelope  "helo:", "from:" and one "to:" line per recipient, as the server took them
  N.data      the message exactly as received (after the server removed the dot-stuffing)
  N.headers   Subject, From and To as a mail reader decodes them (UTF-8)
"""

import email
import email.policy
import os


class SavingHandler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    @classmethod
    def from_cli(cls, parser, *args):
        if len(args) != 1:
            parser.error("SavingHandler takes the folder to write to")
        return cls(args[0])

    def _write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path + ".part", "wb") as f:
            f.write(data)
        os.replace(path + ".part", path)

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = str(self.count)
        lines = ["helo:%s" % (session.host_name or ""), "from:%s" % envelope.mail_from]
        lines += ["to:%s" % r for r in envelope.rcpt_tos]
        self._write(base + ".envelope", ("\n".join(lines) + "\n").encode("utf-8"))
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        decoded = ["%s:%s" % (h, message.get(h, "")) for h in ("Subject", "From", "To")]
        self._write(base + ".headers", ("\n".join(decoded) + "\n").encode("utf-8"))
        self._write(base + ".data", envelope.original_content)
        return "250 Message accepted for delivery"

"""A loopback SMTP sink for the end-to-end scripts: takes every mail and keeps it in memory."""
import socketserver
import threading


class _Handler(socketserver.StreamRequestHandler):
    timeout = 30

    def reply(self, text):
        self.wfile.write((text + "\r\n").encode("ascii"))
        self.wfile.flush()

    def handle(self):
        self.reply("220 e2e sink ready")
        sender, recipients = None, []
        while True:
            line = self.rfile.readline(4096)
            if not line:
                return
            command = line.decode("utf-8", "replace").strip()
            verb = command.split(" ", 1)[0].upper()
            if verb in ("HELO", "EHLO", "RSET", "NOOP"):
                self.reply("250 ok")
            elif command.lower().startswith("mail from:"):
                sender = command[10:].strip()
                self.reply("250 ok")
            elif command.lower().startswith("rcpt to:"):
                recipients.append(command[8:].strip())
                self.reply("250 ok")
            elif verb == "DATA":
                self.reply("354 go ahead")
                body = []
                while True:
                    data = self.rfile.readline(65536)
                    if not data or data.rstrip(b"\r\n") == b".":
                        break
                    body.append(data.decode("utf-8", "replace"))
                self.server.mails.append({"from": sender, "to": list(recipients), "data": "".join(body)})
                self.reply("250 queued")
                sender, recipients = None, []
            elif verb == "QUIT":
                self.reply("221 bye")
                return
            else:
                self.reply("502 not here")


class _Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


class SmtpSink:
    """Listens on a free loopback port (the system picks it, so parallel runs cannot collide)."""

    def __init__(self):
        self.server = _Server(("127.0.0.1", 0), _Handler)
        self.server.mails = []
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
        self.thread.start()

    @property
    def mails(self):
        return list(self.server.mails)

    def close(self):
        self.server.shutdown()
        self.server.server_close()

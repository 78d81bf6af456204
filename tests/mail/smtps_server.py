#!/usr/bin/python3
"""A small SMTP server with TLS from the first byte, for the mail tests.

usage: smtps_server.py CERT KEY OUTDIR USER PASSWORD [normal|drop|silent]

Accepts LOGIN (and PLAIN) authentication for one user and password only.
Each message received is written to OUTDIR as N.from, N.rcpt (one recipient
a line), N.peer (the client's address and port) and N.eml (the content as
received). In "drop" mode the server
closes the connection as soon as the client starts the message content; in
"dropafter:N" mode it does so once N messages were received; in "silent"
mode it never answers it. In every mode a recipient whose address begins
with "recusado" is refused (550), as a server refuses an unknown mailbox.
Prints "READY <port>" once it listens on 127.0.0.1, then runs until stdin
closes or it is terminated.
"""
import asyncio
import logging
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

# The server's notes on every connection (AUTH without STARTTLS, which is
# meant here: TLS is there from the first byte) would fill the pipe of a
# caller that reads stderr only at the end, and the server would stall.
logging.getLogger("mail.log").setLevel(logging.ERROR)

cert, key, outdir, user, password = sys.argv[1:6]
mode = sys.argv[6] if len(sys.argv) > 6 else "normal"


class Store:
    count = 0

    async def handle_DATA(self, server, session, envelope):
        Store.count += 1
        base = os.path.join(outdir, str(Store.count))
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".from", "w") as f:
            f.write(envelope.mail_from)
        with open(base + ".rcpt", "w") as f:
            f.write("\n".join(envelope.rcpt_tos))
        # The client's end of the connection: messages sent over one
        # connection name the same one.
        with open(base + ".peer", "w") as f:
            f.write("%s:%s" % tuple(session.peer[:2]))
        os.rename(base + ".eml.part", base + ".eml")
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("recusado"):
            return "550 5.1.1 <%s>: caixa de correio inexistente" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword)
          and auth_data.login == user.encode()
          and auth_data.password == password.encode())
    return AuthResult(success=ok, handled=False)


class DroppingSMTP(SMTP):
    async def smtp_DATA(self, arg):
        self.transport.close()


class DroppingLaterSMTP(SMTP):
    async def smtp_DATA(self, arg):
        if Store.count >= int(mode.split(":")[1]):
            self.transport.close()
        else:
            await super().smtp_DATA(arg)


class SilentSMTP(SMTP):
    async def smtp_DATA(self, arg):
        await asyncio.sleep(3600)


class Server(Controller):
    def factory(self):
        cls = {"drop": DroppingSMTP, "silent": SilentSMTP}.get(mode, SMTP)
        if mode.startswith("dropafter:"):
            cls = DroppingLaterSMTP
        return cls(self.handler, authenticator=authenticator,
                   auth_required=True, auth_require_tls=False,
                   data_size_limit=64 * 1024 * 1024)


probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()

context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)
controller = Server(Store(), hostname="127.0.0.1", port=port, ssl_context=context)
controller.start()
print("READY", port, flush=True)
try:
    sys.stdin.read()
finally:
    controller.stop()

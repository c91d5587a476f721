#!/usr/bin/python3
"""A throwaway SMTP server on 127.0.0.1 for the QSL mail tests.

usage: smtp_peer.py MODE CERT KEY OUTDIR [hold]
  MODE implicit  TLS from the first byte, AUTH required
       starttls  plain until STARTTLS (required), AUTH required
       plain     no TLS offered at all, AUTH required
The one account is user@example.org / s3cret. Prints "PORT n" when listening. Each
received mail goes to OUTDIR/mail-N.eml with OUTDIR/mail-N.json (envelope); every
AUTH attempt is appended to OUTDIR/auth.log. With "hold" the server keeps its reply to
each mail (a slow server) until the file OUTDIR/release exists. Stops when standard input
closes.
"""
import asyncio
import json
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

mode, cert, key, outdir = sys.argv[1:5]
hold = sys.argv[5:6] == ["hold"]


def encrypted(server, session):
    """True when the session runs over TLS (from the first byte or after STARTTLS)."""
    transport = getattr(server, "transport", None)
    return session.ssl is not None or (
        transport is not None and transport.get_extra_info("ssl_object") is not None)


class Handler:
    def __init__(self):
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(outdir, "mail-%d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".json", "w") as f:
            json.dump({"from": envelope.mail_from, "rcpt": envelope.rcpt_tos,
                       "tls": encrypted(server, session)}, f)
        while hold and not os.path.exists(os.path.join(outdir, "release")):
            await asyncio.sleep(0.02)
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == b"user@example.org"
          and auth_data.password == b"s3cret")
    with open(os.path.join(outdir, "auth.log"), "a") as f:
        f.write("%s %s tls=%s\n" % (mechanism, "ok" if ok else "refused", encrypted(server, session)))
    return AuthResult(success=ok, handled=False)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, key)
kwargs = dict(authenticator=authenticator, auth_required=True)
port = free_port()
if mode == "implicit":
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, ssl_context=ctx,
                            server_kwargs=dict(kwargs, auth_require_tls=False))
elif mode == "starttls":
    controller = Controller(Handler(), hostname="127.0.0.1", port=port,
                            server_kwargs=dict(kwargs, tls_context=ctx, require_starttls=True,
                                               auth_require_tls=True))
else:
    controller = Controller(Handler(), hostname="127.0.0.1", port=port,
                            server_kwargs=dict(kwargs, auth_require_tls=False))
controller.start()
print("PORT %d" % port, flush=True)
sys.stdin.read()
controller.stop()

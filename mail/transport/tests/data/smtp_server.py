#!/usr/bin/env python3
"""The SMTP server of the mail transport's tests and benchmarks: aiosmtpd on
127.0.0.1, storing each message exactly as received (NNNN.eml) with its
envelope (NNNN.json) in a folder. AUTH LOGIN and CRAM-MD5 check one user;
recipients whose address starts with "refuse" are refused; the AUTH
parameter of MAIL FROM is taken and kept.

usage: smtp_server.py FOLDER PORT USER PASSWORD [--cram-only] [--no-auth]
Prints "READY PORT" on standard output once it listens; with PORT 0 the
system chooses a free port, so that no other program can take it between
its choice and the server's start."""
import asyncio
import base64
import hashlib
import hmac
import json
import os
import secrets
import signal
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    def __init__(self, folder, user, password):
        self.folder = folder
        self.user = user.encode()
        self.password = password.encode()
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refuse"):
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(rcpt_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "%04d" % self.count)
        with open(base + ".eml", "wb") as out:
            out.write(envelope.original_content)
        with open(base + ".json", "w") as out:
            json.dump({"mail_from": envelope.mail_from,
                       "mail_options": envelope.mail_options,
                       "rcpt_tos": envelope.rcpt_tos,
                       "rcpt_options": envelope.rcpt_options,
                       "auth": bool(session.authenticated)}, out)
        return "250 Message accepted"

    async def auth_CRAM__MD5(self, server, args):
        challenge = ("<%s@127.0.0.1>" % secrets.token_hex(8)).encode()
        response = await server.challenge_auth(challenge)
        if response is None:
            return AuthResult(success=False, handled=False)
        try:
            login, digest = response.split(b" ", 1)
        except ValueError:
            return AuthResult(success=False, handled=False)
        expected = hmac.new(self.password, challenge, hashlib.md5).hexdigest().encode()
        ok = login == self.user and hmac.compare_digest(digest, expected)
        return AuthResult(success=ok, handled=False, auth_data=login)


class Server(SMTP):
    """Takes the AUTH parameter of MAIL FROM (RFC 4954), which aiosmtpd
    refuses, and keeps it with the other parameters."""

    async def smtp_MAIL(self, arg):
        auth = None
        if arg:
            parts = arg.split(" ")
            found = [p for p in parts if p.upper().startswith("AUTH=")]
            if found:
                auth = found[0]
                arg = " ".join(p for p in parts if p not in found)
        await super().smtp_MAIL(arg)
        if auth is not None and self.envelope.mail_from is not None:
            self.envelope.mail_options.append(auth)


def main():
    folder, port, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    options = sys.argv[5:]
    handler = Handler(folder, user, password)

    def authenticator(server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword):
            ok = auth_data.login == handler.user and auth_data.password == handler.password
            return AuthResult(success=ok, handled=False)
        return AuthResult(success=False, handled=False)

    exclude = ["PLAIN"]
    if "--cram-only" in options:
        exclude.append("LOGIN")
    if "--no-auth" in options:
        exclude += ["LOGIN", "CRAM-MD5"]

    loop = asyncio.new_event_loop()

    def factory():
        return Server(handler, hostname="testhost", auth_require_tls=False,
                    auth_exclude_mechanism=exclude, authenticator=authenticator,
                    data_size_limit=64 * 1024 * 1024)

    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", port))
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    print("READY", server.sockets[0].getsockname()[1], flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()

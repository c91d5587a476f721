#!/usr/bin/python3
"""A throwaway FTP server (pyftpdlib) on 127.0.0.1 with one account, for the tests.

usage: ftp_peer.py ROOT USER PASSWORD [--read-only]
ROOT is the account's home and the server's root. By default the account may list, fetch,
store, rename, delete and make folders (the members' backup store); with --read-only it
may only list and fetch (a master's logs folder). Prints "PORT n" once listening; ends
when its standard input closes.
"""
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

root, user, password = sys.argv[1:4]
read_only = "--read-only" in sys.argv[4:]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr" if read_only else "elradfmwMT")


class Handler(FTPHandler):
    pass


Handler.authorizer = authorizer
Handler.passive_ports = None
Handler.masquerade_address = None
server = ThreadedFTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
print("PORT %d" % server.address[1], flush=True)
sys.stdin.read()
server.close_all()

#!/usr/bin/python3
"""A throwaway FTP store (pyftpdlib) on 127.0.0.1 for the backup tests.

usage: ftp_peer.py ROOT USER PASSWORD
ROOT is the account's home and the server's root ("/web/logs" lives under it). Prints
"PORT n" once listening; ends when its standard input closes.
"""
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

root, user, password = sys.argv[1:4]
os.makedirs(os.path.join(root, "web", "logs"), exist_ok=True)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")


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

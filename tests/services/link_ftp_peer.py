#!/usr/bin/python3
"""A throwaway read-only FTP server (pyftpdlib) on 127.0.0.1 standing in for a master's.

usage: link_ftp_peer.py LOGS USER PASSWORD
LOGS is the account's home (the master's logs folder). Prints "PORT n" once listening;
ends when its standard input closes.
"""
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

logs, user, password = sys.argv[1:4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, logs, perm="elr")


class Handler(FTPHandler):
    pass


Handler.authorizer = authorizer
server = ThreadedFTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
print("PORT %d" % server.address[1], flush=True)
sys.stdin.read()
server.close_all()

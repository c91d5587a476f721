#!/usr/bin/python3
"""A local HTTP server with recorded replies, for the services' tests.

usage: http_peer.py ROOT
Serves ROOT/<path> for GET <path>?<query> (the query is ignored when choosing the
reply). ROOT/<path>.status holds another status code; ROOT/<path>.hang makes the server
wait that many seconds before answering. Every request line is appended to
ROOT/requests.log exactly as received. Prints "PORT n" once listening on 127.0.0.1; ends
when its standard input closes.
"""
import http.server
import os
import socketserver
import sys
import threading
import time

ROOT = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(os.path.join(ROOT, "requests.log"), "a", encoding="latin-1") as log:
            log.write(self.path + "\n")
        path = self.path.split("?", 1)[0].lstrip("/")
        file = os.path.normpath(os.path.join(ROOT, path))
        if not file.startswith(ROOT) or not os.path.isfile(file):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if os.path.exists(file + ".hang"):
            with open(file + ".hang") as f:
                time.sleep(float(f.read().strip() or "30"))
        status = 200
        if os.path.exists(file + ".status"):
            with open(file + ".status") as f:
                status = int(f.read().strip())
        with open(file, "rb") as f:
            body = f.read()
        try:
            self.send_response(status)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
print("PORT %d" % server.server_address[1], flush=True)
sys.stdin.read()
server.shutdown()

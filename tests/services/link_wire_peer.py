#!/usr/bin/env python3
"""A station that speaks the station link's wire as the stations of the activity do: every
message is text in the Windows-1252 code page, sent as it is, with no end mark and no
length; whatever one receipt delivers is read as it comes.

    link_wire_peer.py master        listens on 127.0.0.1, prints "PORT n", takes one station
    link_wire_peer.py slave PORT    connects to 127.0.0.1:PORT, prints "CONNECTED"

Then every receipt is printed as "GOT <hex>", the close as "CLOSED"; a line "SEND <hex>"
on standard input writes those bytes, and the end of standard input ends the peer."""
import socket
import sys
import threading


def reader(conn):
    while True:
        try:
            data = conn.recv(65536)
        except OSError:
            data = b""
        if not data:
            print("CLOSED", flush=True)
            return
        print("GOT " + data.hex(), flush=True)


def main():
    if sys.argv[1] == "master":
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        server.bind(("127.0.0.1", 0))
        server.listen(1)
        print("PORT %d" % server.getsockname()[1], flush=True)
        conn, _ = server.accept()
        server.close()
    else:
        conn = socket.create_connection(("127.0.0.1", int(sys.argv[2])), timeout=30)
        conn.settimeout(None)
        print("CONNECTED", flush=True)
    threading.Thread(target=reader, args=(conn,), daemon=True).start()
    for line in sys.stdin:
        words = line.split()
        if len(words) == 2 and words[0] == "SEND":
            conn.sendall(bytes.fromhex(words[1]))
    conn.close()


if __name__ == "__main__":
    main()

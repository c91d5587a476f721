#!/usr/bin/env python3
"""Peers that crowd a station-link master on 127.0.0.1:PORT without being stations:

    link_flood_peer.py PORT COUNT idle         COUNT connections that send and read nothing
    link_flood_peer.py PORT COUNT ask REPEATS  COUNT connections that each send "ZVDesktop"
                                               REPEATS times and read nothing
    link_flood_peer.py PORT COUNT cycle        COUNT connections opened and closed at once
    link_flood_peer.py PORT COUNT hello        COUNT connections that each send "ZVDesktop"
                                               and close at once
    link_flood_peer.py PORT COUNT stop RECORDS COUNT connections that each send "ZVDesktop",
                                               read until RECORDS Log records have come,
                                               then read nothing more

Prints "DONE n" (the connections made) once all is sent; the connections stay open, never
read, until standard input closes. The peers' receive buffers are kept small, so what the
master sends them waits at the master."""
import socket
import sys


def connect(port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.settimeout(30)
    s.connect(("127.0.0.1", port))
    return s


def main():
    port, count, mode = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    held = []
    made = 0
    for _ in range(count):
        try:
            s = connect(port)
        except OSError:
            continue
        made += 1
        if mode in ("cycle", "hello"):
            if mode == "hello":
                s.sendall(b"ZVDesktop")
            s.close()
            continue
        held.append(s)
    if mode == "ask":
        repeats = int(sys.argv[4])
        for s in held:
            for _ in range(repeats):
                try:
                    s.sendall(b"ZVDesktop")
                except OSError:
                    break
    if mode == "stop":
        records = int(sys.argv[4])
        for s in held:
            s.sendall(b"ZVDesktop")
            seen = b""
            while seen.count(b"<COMMAND:3>Log ") < records:
                chunk = s.recv(65536)
                if not chunk:
                    break
                seen += chunk
    print("DONE %d" % made, flush=True)
    sys.stdin.read()
    for s in held:
        s.close()


if __name__ == "__main__":
    main()

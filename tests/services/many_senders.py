#!/usr/bin/env python3
"""Many programs logging at once: opens COUNT connections to 127.0.0.1:PORT, all of them
before any record is read, writes one record on each (call PREFIX + number), then closes
them all and prints "SENT n" with the number of records written. A connection the peer
refuses is counted as "REFUSED n" on the same line."""
import socket
import sys


def main():
    port, count, prefix = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    conns = []
    refused = 0
    for i in range(count):
        s = socket.create_connection(("127.0.0.1", port), timeout=30)
        conns.append((i, s))
    sent = 0
    for i, s in conns:
        call = "%s%d" % (prefix, i)
        record = ("<CALL:%d>%s <BAND:3>20M <MODE:3>FT8 <RST_SENT:3>-10 <RST_RCVD:3>-12 <EOR>\r\n"
                  % (len(call), call)).encode("ascii")
        try:
            s.sendall(record)
            sent += 1
        except OSError:
            refused += 1
    for _, s in conns:
        s.close()
    print("SENT %d REFUSED %d" % (sent, refused), flush=True)


if __name__ == "__main__":
    main()

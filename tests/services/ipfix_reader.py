#!/usr/bin/env python3
"""A reader of IPFIX messages (RFC 7011) as PSK Reporter receives them, kept apart from the
program's encoder: it decodes every message on its own terms and checks what the network
expects of a reception report.

    ipfix_reader.py MESSAGE.bin [MESSAGE.bin ...]
        [--receiver CALL LOCATOR] [--report CALL,MODE,FREQ_HZ,LOCATOR ...]
        [--software TEXT] [--now UNIX_SECONDS]

Messages given together are one stream, in order: the same observation domain, and each
sequence number the previous one plus the data records the previous message carried
(RFC 7011 section 3.1). The reports expected are the sender records of all the messages,
in order. Prints the decoded messages as JSON; exits 1 with one line per fault found.
"""
import argparse
import json
import struct
import sys
import time

PSK = 30351  # PSK Reporter's private enterprise number

# The elements of the two PSK Reporter templates.
RECEIVER_NEEDS = {(PSK, 2): "receiverCallsign", (PSK, 4): "receiverLocator", (PSK, 8): "decodingSoftware"}
SENDER_NEEDS = {
    (PSK, 1): "senderCallsign",
    (PSK, 5): "frequency",
    (PSK, 10): "mode",
    (PSK, 3): "senderLocator",
    (PSK, 11): "informationSource",
    (0, 150): "flowStartSeconds",
}
NAMES = dict(RECEIVER_NEEDS)
NAMES.update(SENDER_NEEDS)
NAMES[(PSK, 9)] = "antennaInformation"
VARIABLE = 0xFFFF


class Fault(Exception):
    pass


def read_message(data, templates, faults):
    """Decodes one message; `templates` carries the templates seen so far in the stream."""
    if len(data) < 16:
        raise Fault("message shorter than its 16-byte header")
    version, length, export_time, sequence, domain = struct.unpack("!HHIII", data[:16])
    msg = {"version": version, "length": length, "exportTime": export_time,
           "sequence": sequence, "domain": domain, "sets": [], "records": []}
    if version != 10:
        faults.append(f"version {version}, not 10")
    if length != len(data):
        faults.append(f"header length {length} but the message has {len(data)} bytes")
    at = 16
    end_of_message = min(length, len(data))
    while at < end_of_message:
        if at + 4 > end_of_message:
            raise Fault(f"set header cut at byte {at}")
        set_id, set_len = struct.unpack("!HH", data[at:at + 4])
        if set_len < 4 or at + set_len > end_of_message:
            raise Fault(f"set {set_id} at byte {at} has length {set_len} beyond the message")
        body = data[at + 4:at + set_len]
        msg["sets"].append({"id": set_id, "length": set_len})
        if set_id in (2, 3):
            read_templates(set_id, body, templates, msg, faults)
        elif set_id >= 256:
            if set_id not in templates:
                faults.append(f"data set {set_id} before any template for it")
            else:
                read_data(set_id, body, templates[set_id], msg, faults)
        else:
            faults.append(f"set id {set_id} is reserved")
        at += set_len
    return msg


def read_templates(set_id, body, templates, msg, faults):
    p = 0
    min_record = 4 if set_id == 2 else 6
    while len(body) - p >= min_record:
        tid, count = struct.unpack("!HH", body[p:p + 4])
        p += 4
        scope = 0
        if set_id == 3:
            scope = struct.unpack("!H", body[p:p + 2])[0]
            p += 2
            if scope == 0 or scope > count:
                faults.append(f"options template {tid}: scope field count {scope} of {count} fields")
        if tid < 256:
            faults.append(f"template id {tid} below 256")
        fields = []
        for _ in range(count):
            if p + 4 > len(body):
                raise Fault(f"template {tid} cut in its field list")
            ie, flen = struct.unpack("!HH", body[p:p + 4])
            p += 4
            ent = 0
            if ie & 0x8000:
                if p + 4 > len(body):
                    raise Fault(f"template {tid} cut in an enterprise number")
                ent = struct.unpack("!I", body[p:p + 4])[0]
                p += 4
                ie &= 0x7FFF
            fields.append((ent, ie, flen))
        templates[tid] = {"set": set_id, "fields": fields, "scope": scope}
        msg.setdefault("templates", {})[tid] = {
            "set": set_id, "scope": scope,
            "fields": [f"{e}.{i}/{'var' if l == VARIABLE else l}" for e, i, l in fields]}
    if any(body[p:]):
        faults.append(f"template set {set_id}: padding not zero")


def read_value(body, p, length):
    if length == VARIABLE:
        if p >= len(body):
            return None, p
        n = body[p]
        p += 1
        if n == 255:
            if p + 2 > len(body):
                return None, p
            n = struct.unpack("!H", body[p:p + 2])[0]
            p += 2
        if p + n > len(body):
            return None, p
        return body[p:p + n], p + n
    if p + length > len(body):
        return None, p
    return int.from_bytes(body[p:p + length], "big"), p + length


def read_data(set_id, body, template, msg, faults):
    p = 0
    while p < len(body):
        record = {"template": set_id}
        q = p
        complete = True
        for ent, ie, flen in template["fields"]:
            value, q = read_value(body, q, flen)
            if value is None:
                complete = False
                break
            name = NAMES.get((ent, ie), f"{ent}.{ie}")
            if isinstance(value, bytes):
                try:
                    value = value.decode("utf-8")
                except UnicodeDecodeError:
                    faults.append(f"{name} of a record of set {set_id} is not UTF-8: {value!r}")
                    value = value.decode("utf-8", "replace")
            record[name] = value
        if not complete:
            break
        msg["records"].append(record)
        p = q
    rest = body[p:]
    if any(rest):
        faults.append(f"data set {set_id}: {len(rest)} bytes after its records are not zero padding")


def check_templates(templates, faults):
    receiver = sender = None
    for tid, t in templates.items():
        keys = {(e, i) for e, i, _ in t["fields"]}
        if set(RECEIVER_NEEDS) <= keys:
            receiver = tid
        if set(SENDER_NEEDS) <= keys:
            sender = tid
    if receiver is None:
        faults.append("no receiver template (receiverCallsign, receiverLocator, decodingSoftware of enterprise 30351)")
    if sender is None:
        faults.append("no sender template (senderCallsign, frequency, mode, senderLocator, informationSource, flowStartSeconds)")
    if sender is not None and templates[sender]["set"] != 2:
        faults.append("the sender template is not in a template set (2)")
    for tid in (receiver, sender):
        if tid is None:
            continue
        for e, i, l in templates[tid]["fields"]:
            if i != 150 and e != PSK:
                faults.append(f"template {tid}: element {e}.{i} is not of enterprise {PSK}")
            if (e, i) == (PSK, 5) and l != 4:
                faults.append(f"frequency has length {l}, not 4")
            if (e, i) == (PSK, 11) and l != 1:
                faults.append(f"informationSource has length {l}, not 1")
            if (e, i) == (0, 150) and l != 4:
                faults.append(f"flowStartSeconds has length {l}, not 4")
    return receiver, sender


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("messages", nargs="+")
    ap.add_argument("--receiver", nargs=2, metavar=("CALL", "LOCATOR"))
    ap.add_argument("--software")
    ap.add_argument("--report", action="append", default=[])
    ap.add_argument("--now", type=int, default=int(time.time()))
    args = ap.parse_args()

    faults = []
    templates = {}
    messages = []
    senders = []
    receivers = []
    try:
        for path in args.messages:
            with open(path, "rb") as f:
                data = f.read()
            m = read_message(data, templates, faults)
            messages.append(m)
    except Fault as e:
        faults.append(str(e))
        print(json.dumps(messages, indent=1, ensure_ascii=False))
        print("\n".join(faults), file=sys.stderr)
        return 1

    receiver_tid, sender_tid = check_templates(templates, faults)
    previous = None
    for n, m in enumerate(messages):
        if abs(m["exportTime"] - args.now) > 86400:
            faults.append(f"message {n}: export time {m['exportTime']} is not near now ({args.now})")
        if previous is not None:
            if m["domain"] != previous["domain"]:
                faults.append(f"message {n}: observation domain changed within the stream")
            expected = (previous["sequence"] + len(previous["records"])) % 2**32
            if m["sequence"] != expected:
                faults.append(f"message {n}: sequence {m['sequence']}, expected {expected}")
        previous = m
        kinds = [r["template"] for r in m["records"]]
        if receiver_tid is not None and sender_tid in kinds:
            if receiver_tid not in kinds:
                faults.append(f"message {n}: sender records without the receiver's record")
            elif kinds.index(receiver_tid) > kinds.index(sender_tid):
                faults.append(f"message {n}: the receiver's record comes after sender records")
        ids = [s["id"] for s in m["sets"]]
        for tid in (receiver_tid, sender_tid):
            if tid in ids and templates[tid]["set"] in ids and ids.index(templates[tid]["set"]) > ids.index(tid):
                faults.append(f"message {n}: data set {tid} comes before its template set")
        receivers += [r for r in m["records"] if r["template"] == receiver_tid]
        senders += [r for r in m["records"] if r["template"] == sender_tid]

    if args.receiver:
        for r in receivers:
            got = (r.get("receiverCallsign"), r.get("receiverLocator"))
            if got != tuple(args.receiver):
                faults.append(f"receiver record {got}, expected {tuple(args.receiver)}")
        if not receivers:
            faults.append("no receiver record")
    if args.software is not None:
        for r in receivers:
            if r.get("decodingSoftware") != args.software:
                faults.append(f"decodingSoftware {r.get('decodingSoftware')!r}, expected {args.software!r}")
    if args.report:
        expected = []
        for rep in args.report:
            call, mode, freq, loc = rep.split(",")
            expected.append((call, mode, int(freq), loc))
        got = [(s.get("senderCallsign"), s.get("mode"), s.get("frequency"), s.get("senderLocator")) for s in senders]
        if got != expected:
            faults.append(f"sender records {got}, expected {expected}")
        for s in senders:
            if abs(s.get("flowStartSeconds", 0) - args.now) > 86400:
                faults.append(f"flowStartSeconds {s.get('flowStartSeconds')} is not near now")
            if s.get("informationSource", 0) & 0x7F not in (1, 2, 3):
                faults.append(f"informationSource {s.get('informationSource')} is none of 1, 2, 3")

    print(json.dumps(messages, indent=1, ensure_ascii=False))
    if faults:
        print("\n".join(faults), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

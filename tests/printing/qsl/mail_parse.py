#!/usr/bin/python3
"""Parses a received mail with Python's email package and prints what the tests check as
JSON; the card picture goes to the file named by the second argument."""
import email
import email.policy
import json
import sys

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.default)
out = {
    "content_type": msg.get_content_type(),
    "type_param": msg.get_param("type"),
    "from": str(msg["From"]),
    "to": str(msg["To"]),
    "subject": str(msg["Subject"]),
    "has_bcc": "Bcc" in msg,
    "raw_headers": [k for k in msg.keys()],
    "parts": [],
}
for part in msg.iter_parts():
    p = {"type": part.get_content_type(), "cid": part.get("Content-ID"),
         "disposition": part.get_content_disposition(), "filename": part.get_filename()}
    if part.get_content_type() == "text/html":
        p["html"] = part.get_content()
    if part.get_content_type() == "image/jpeg":
        with open(sys.argv[2], "wb") as f:
            f.write(part.get_content())
    out["parts"].append(p)
print(json.dumps(out))

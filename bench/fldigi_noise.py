#!/usr/bin/env python3
"""How deep into the noise fldigi copies its own transmissions, beside our receiver.

The noisy copies are those of bench/modem_noise_bench: fldigi's recordings in
tests/radio/modem/fldigi through band noise (`zvk-tool modem noise`, seeds 1..10) at two
S/N levels a mode. fldigi (headless, "File I/O only" audio, XML-RPC on 127.0.0.1, see
fldigi_peer.py) decodes every copy from playback with AFC on and squelch off; so does
`zvk-tool modem rx`. Prints one line a mode, level and receiver: the best-stretch character
error rate over all copies (the edit distance between the sent text and the stretch of the
received text that matches it best, over the sent text's length):

  fldigi_noise_MODE_snr_mN_cer: 6.2 %    (fldigi)
  zvk_noise_MODE_snr_mN_cer: 2.1 %       (ours, through zvk-tool; modem_noise_bench's figure
                                          may differ slightly, as the tool prints no
                                          carriage returns)

  bench/fldigi_noise.py [--tool PATH] [--seeds N] [--only NAME,...] [--verbose]

fldigi runs in real time: about 20 minutes for the whole table. Needs fldigi, Xvfb, xdotool
and xwininfo (x11-utils).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fldigi_peer import Fldigi, ROOT, start_display  # noqa: E402

FIXTURES = os.path.join(ROOT, "tests", "radio", "modem", "fldigi")

# name, recording, fldigi's modem, levels (dB S/N in 3 kHz); the same as modem_noise_bench
LEVELS = [
    ("bpsk31", "bpsk31.wav", "BPSK31", (-10, -12)),
    ("rtty45", "rtty45.wav", "RTTY", (-8, -10)),
    ("mfsk16", "mfsk16.wav", "MFSK16", (-12, -15)),
]


def best_stretch_errors(sent, received):
    # As offline::bestStretchErrors: control characters are blanks, runs of blanks one, and
    # the received text's start and end are free.
    text = " ".join("".join(c if c >= " " else " " for c in received).split())
    row = [0] * (len(text) + 1)
    for i, ca in enumerate(sent, 1):
        prev, row[0] = row[0], i
        for j, cb in enumerate(text, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (ca != cb))
    return min(row)


def cases():
    out = {}
    with open(os.path.join(FIXTURES, "cases.tsv")) as f:
        for line in f:
            c = line.rstrip("\n").split("\t")
            if len(c) == 5:
                out[c[0]] = (c[1], c[2], c[3], c[4])
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", default=os.path.join(ROOT, "build", "tools", "zvk-tool"))
    parser.add_argument("--seeds", type=int, default=10)
    parser.add_argument("--only", default="", help="comma-separated names (bpsk31, rtty45, mfsk16)")
    parser.add_argument("--verbose", action="store_true", help="show the received texts on stderr")
    args = parser.parse_args()
    for program in ("fldigi", "Xvfb", "xdotool", "xwininfo", args.tool):
        if not shutil.which(program):
            sys.exit(f"fldigi_noise: {program} is missing")
    table = cases()
    wanted = [m for m in LEVELS if not args.only or m[0] in args.only.split(",")]
    work = tempfile.mkdtemp(prefix="zvk-fldigi-noise-")
    xvfb, display = start_display()
    fl = Fldigi(display, work, 1)   # RTTY 45.45 baud
    try:
        for name, recording, modem, levels in wanted:
            mode, baud, hz, text = table[recording]
            for snr in levels:
                theirs = ours = 0
                for seed in range(1, args.seeds + 1):
                    wav = os.path.join(work, f"{name}-{-snr}-{seed}.wav")
                    subprocess.run([args.tool, "modem", "noise", os.path.join(FIXTURES, recording), str(snr),
                                    str(seed), wav], check=True)
                    fl.set_mode(modem, hz)
                    fl.rpc.main.set_squelch(False)
                    got = fl.receive(wav)
                    mine = subprocess.run([args.tool, "modem", "rx", mode, baud, hz, wav],
                                          capture_output=True, text=True, check=True).stdout
                    e, m = best_stretch_errors(text, got), best_stretch_errors(text, mine)
                    theirs += e
                    ours += m
                    if args.verbose:
                        print(f"{name} {snr} dB seed {seed}: fldigi {e} {got!r} / zvk {m} {mine!r}", file=sys.stderr)
                    os.remove(wav)
                total = len(text) * args.seeds
                print(f"fldigi_noise_{name}_snr_m{-snr}_cer: {100.0 * theirs / total:.3f} %", flush=True)
                print(f"zvk_noise_{name}_snr_m{-snr}_cer: {100.0 * ours / total:.3f} %", flush=True)
    finally:
        fl.close()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

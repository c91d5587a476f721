#!/usr/bin/env python3
"""Our modem against fldigi, both ways, in every mode both programs share.

fldigi runs headless (its own Xvfb) in its "File I/O only" audio mode with a throw-away
configuration and home folder, driven through its XML-RPC interface on 127.0.0.1. Its
audio goes through files: "Audio > TX generate" records what fldigi sends, "Audio >
Playback" feeds it a file (both menus are worked with xdotool; everything else goes
through XML-RPC).

  fldigi -> zvk: fldigi sends the text, `zvk-tool modem rx` decodes its recording.
  zvk -> fldigi: `zvk-tool modem tx` writes the text, fldigi decodes it from playback.

Prints "name: value unit" lines per mode and direction: the character error rate (the
edit distance to the text the mode can carry, over its length) and the characters shown
before that text (what the receiver made of the start of the transmission):
  fldigi_MODE_rx_cer: 0.0 %     (fldigi -> zvk)
  fldigi_MODE_rx_junk: 0 chars
  fldigi_MODE_tx_cer: 0.0 %     (zvk -> fldigi)
  fldigi_MODE_tx_junk: 0 chars
  fldigi_MODE_own_cer: 0.0 %    (fldigi -> fldigi: its own recording, for comparison)
  fldigi_MODE_own_junk: 0 chars
With --noise DB every recording is heard through band noise (DB in 3 kHz, a fixed seed, a
second of noise before the signal).

  bench/fldigi_peer.py [--tool PATH] [--only MODE,...] [--fixtures DIR] [--noise DB]

--fixtures DIR keeps fldigi's recordings there and adds them to its cases.tsv (file, mode,
speed, audio Hz, text: what the modem tests decode). fldigi runs in real time, so a full
run takes several minutes. Needs fldigi, Xvfb, xdotool and xwininfo (x11-utils).
"""
import argparse
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import xmlrpc.client

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

TEXT = "CQ CQ DE EA4ZVK EA4ZVK K"
SHORT = "CQ DE EA4ZVK K"   # the slowest MFSK members: a few seconds of air time each
PUNCT = "IT'S 5+3=8; $4 \"OK\" BELL"   # RTTY's figures: + and = are not in them
RTTY_CHARS = set("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -'\",!:()\"#&?./;$")

# name, fldigi's modem, our mode and speed, audio Hz, fldigi's RTTY speed index, text
MODES = [
    ("bpsk31", "BPSK31", "bpsk", "31.25", 1000, None, TEXT),
    ("bpsk63", "BPSK63", "bpsk", "62.5", 1500, None, TEXT),
    ("bpsk125", "BPSK125", "bpsk", "125", 1500, None, TEXT),
    ("bpsk250", "BPSK250", "bpsk", "250", 1500, None, TEXT),
    ("qpsk31", "QPSK31", "qpsk", "31.25", 1200, None, TEXT),
    ("qpsk63", "QPSK63", "qpsk", "62.5", 1500, None, TEXT),
    ("qpsk125", "QPSK125", "qpsk", "125", 1500, None, TEXT),
    ("qpsk250", "QPSK250", "qpsk", "250", 1500, None, TEXT),
    ("rtty45", "RTTY", "rtty", "45.45", 1500, 1, TEXT),
    ("rtty45punct", "RTTY", "rtty", "45.45", 1500, 1, PUNCT),
    ("rtty75", "RTTY", "rtty", "75", 1500, 4, TEXT),
    ("rtty110", "RTTY", "rtty", "110", 1500, 6, TEXT),
    ("mfsk4", "MFSK4", "mfsk", "3.9063", 1500, None, SHORT),
    ("mfsk8", "MFSK8", "mfsk", "7.8125", 1500, None, SHORT),
    ("mfsk11", "MFSK11", "mfsk", "10.767", 1500, None, SHORT),
    ("mfsk16", "MFSK16", "mfsk", "15.625", 1500, None, TEXT),
    ("mfsk22", "MFSK22", "mfsk", "21.533", 1500, None, TEXT),
    ("mfsk31", "MFSK31", "mfsk", "31.25", 1500, None, TEXT),
    ("mfsk32", "MFSK32", "mfsk", "32", 1500, None, TEXT),
    ("mfsk64", "MFSK64", "mfsk", "62.5", 1500, None, TEXT),
]


def edit_distance(a, b):
    row = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        prev, row[0] = row[0], i
        for j, cb in enumerate(b, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (ca != cb))
    return row[len(b)]


def carried(mode, sent):
    """What of the text the mode can carry (RTTY: the figures' characters only)."""
    return "".join(c for c in sent if c in RTTY_CHARS) if mode == "rtty" else sent


def cleaned(received):
    # Control characters frame a transmission (MFSK opens with STX and closes with EOT) and
    # are not text; line breaks and runs of blanks count as one blank.
    return " ".join("".join(c if c >= " " else " " for c in received).split())


def cer(sent, received):
    return 100.0 * edit_distance(sent, cleaned(received)) / len(sent)


def junk(sent, received):
    """Characters (blanks aside) before the place where the text best starts."""
    text = cleaned(received)
    best, start = None, 0
    for i in range(len(text) + 1):
        d = edit_distance(sent, text[i:i + len(sent)])
        if best is None or d < best:
            best, start = d, i
    return len(text[:start].replace(" ", ""))


def noisy(wav, out, db, seed=46):
    """`wav` with white noise at `db` in 3 kHz added, after a second of noise alone."""
    import random
    import math
    import wave
    with wave.open(wav) as w:
        rate, channels, n = w.getframerate(), w.getnchannels(), w.getnframes()
        frames = struct.unpack("<%dh" % (n * channels), w.readframes(n))[::channels]
    x = [v / 32768.0 for v in frames]
    power = [v * v for v in x if v != 0.0]
    p = sum(power) / max(1, len(power))
    sigma = math.sqrt(p / 10 ** (db / 10) * (rate / 2) / 3000.0)
    rng = random.Random(seed)
    y = [v + rng.gauss(0, sigma) for v in [0.0] * rate + x + [0.0] * (rate // 2)]
    scale = min(1.0, 0.9 / max(abs(v) for v in y))
    with wave.open(out, "wb") as o:
        o.setnchannels(1)
        o.setsampwidth(2)
        o.setframerate(rate)
        o.writeframes(struct.pack("<%dh" % len(y), *[int(v * scale * 32767) for v in y]))
    return out


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wav_seconds(path):
    with open(path, "rb") as f:
        data = f.read()
    pos, rate, size, frame = 12, 0, 0, 2
    while pos + 8 <= len(data):
        tag, length = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if tag == b"fmt ":
            channels, rate = struct.unpack("<HI", data[pos + 10:pos + 16])
            frame = channels * struct.unpack("<H", data[pos + 22:pos + 24])[0] // 8
        elif tag == b"data":
            size = length
        pos += 8 + length + (length & 1)
    return size / frame / rate if rate else 0.0


class Fldigi:
    """One fldigi on its own X display, configuration and XML-RPC port."""

    def __init__(self, display, work, rtty_baud):
        self.display = display
        self.cfg = os.path.join(work, "cfg")
        self.home = os.path.join(work, "home")
        shutil.rmtree(self.cfg, ignore_errors=True)
        os.makedirs(self.cfg)
        os.makedirs(self.home, exist_ok=True)
        settings = {
            "MYCALL": "EA4ZVK", "AUDIOIO": 3, "WAV_SAMPLERATE": 0, "LOOPPLAYBACK": 0,
            "RECORD_BOTH_CHANNELS": 0, "RECEIVERSID": 0, "TRANSMITRSID": 0, "CHECK_FOR_UPDATES": 0,
            "RTTYSHIFT": 3, "RTTYBAUD": rtty_baud, "RTTYBITS": 0, "RTTYSTOP": 1, "RTTYAUTOCRLF": 0,
            "CONFIRMEXIT": 0, "SAVECONFIG": 0,
        }
        with open(os.path.join(self.cfg, "fldigi_def.xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<FLDIGI_DEFS>\n')
            for k, v in settings.items():
                f.write(f"<{k}>{v}</{k}>\n")
            f.write("</FLDIGI_DEFS>\n")
        port = free_port()
        env = dict(os.environ, DISPLAY=display, HOME=self.home)
        self.proc = subprocess.Popen(
            ["fldigi", "--config-dir", self.cfg, "--home-dir", self.home,
             "--xmlrpc-server-address", "127.0.0.1", "--xmlrpc-server-port", str(port)],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.rpc = xmlrpc.client.ServerProxy(f"http://127.0.0.1:{port}/")
        self._wait(lambda: self._answers(), 60, "fldigi's XML-RPC")
        self._wait(lambda: self._main_window() is not None, 30, "fldigi's window")

    def close(self):
        try:
            self.rpc.fldigi.terminate(0)
        except Exception:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

    def _answers(self):
        try:
            self.rpc.fldigi.version()
            return True
        except OSError:
            return False

    @staticmethod
    def _wait(ready, seconds, what):
        end = time.time() + seconds
        while time.time() < end:
            if ready():
                return
            time.sleep(0.2)
        raise RuntimeError(f"timed out waiting for {what}")

    def _x(self, *args):
        return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display),
                              capture_output=True, text=True).stdout

    def _windows(self):
        """(id, name, x, y, w, h) of the viewable top-level windows."""
        out = subprocess.run(["xwininfo", "-root", "-children"], env=dict(os.environ, DISPLAY=self.display),
                             capture_output=True, text=True).stdout
        found = []
        for line in out.splitlines():
            line = line.strip()
            if not line.startswith("0x") or '"Fldigi"' not in line:
                continue
            wid = line.split()[0]
            name = line.split('"')[1] if line.split()[1].startswith('"') else ""
            geo = line.split()[-2]   # WxH+X+Y
            w, rest = geo.split("x", 1)
            h, x, y = rest.replace("+", " +").replace("-", " -").split()
            info = subprocess.run(["xwininfo", "-id", wid], env=dict(os.environ, DISPLAY=self.display),
                                  capture_output=True, text=True).stdout
            if "IsViewable" in info:
                found.append((wid, name, int(x), int(y), int(w), int(h)))
        return found

    def _main_window(self):
        for w in self._windows():
            if w[1].startswith("fldigi ver"):
                return w
        return None

    def _click(self, x, y):
        self._x("mousemove", str(x), str(y))
        time.sleep(0.4)
        self._x("click", "1")
        time.sleep(0.4)

    def _audio_menu(self, item):
        """Clicks File > Audio > item (offsets in fldigi 4.1's main window)."""
        _, _, x, y, _, _ = self._main_window()
        self._click(x + 18, y + 10)
        self._x("mousemove", str(x + 50), str(y + 112))   # the submenu opens on hover
        time.sleep(0.5)
        self._click(x + 190, y + {"generate": 131, "playback": 150}[item])

    def _choose_file(self, path):
        chooser = lambda: [w for w in self._windows() if w[1] == "Audio file"]
        self._wait(lambda: bool(chooser()), 20, "the file chooser")
        for _ in range(3):
            _, _, x, y, w, h = chooser()[0]
            self._x("mousemove", str(x + w // 2), str(y + h // 2))   # keys go where the pointer is
            time.sleep(0.3)
            self._x("key", "ctrl+l")   # the chooser's location field, selected
            time.sleep(0.5)
            self._x("key", "ctrl+a")
            self._x("type", "--delay", "30", path)
            time.sleep(0.3)
            self._x("key", "Return")
            end = time.time() + 10
            while time.time() < end and chooser():
                time.sleep(0.2)
            if not chooser():
                return
        raise RuntimeError("the file chooser did not take " + path)

    def set_mode(self, modem, hz):
        self.mode = (modem, hz)
        self.rpc.modem.set_by_name(modem)
        self.rpc.modem.set_carrier(int(hz))
        self.rpc.main.set_afc(True)
        self.rpc.main.set_squelch(True)
        self.rpc.main.set_squelch_level(30.0)   # above the noise, as an operator sets it
        time.sleep(0.5)

    def send(self, text, wav):
        """fldigi sends `text`; its transmission is recorded into `wav`."""
        self._audio_menu("generate")
        self._choose_file(wav)
        self.rpc.text.clear_tx()
        self.rpc.text.add_tx(text + "^r")
        self.rpc.main.tx()
        self._wait(lambda: self.rpc.main.get_trx_state() == "TX", 20, "fldigi to transmit")
        self._wait(lambda: self.rpc.main.get_trx_state() == "RX", 300, "fldigi to finish sending")
        self._audio_menu("generate")   # closes the recording

    def receive(self, wav):
        """fldigi decodes `wav` (played in real time); returns its receive text."""
        # A fresh receiver: another mode and back, so nothing of the file before (or of
        # the silence after it) is still in the decoder.
        self.rpc.modem.set_by_name("CW")
        time.sleep(1.0)
        self.set_mode(*self.mode)
        self.rpc.text.clear_rx()
        self._audio_menu("playback")
        self._choose_file(wav)
        # "Playback continuous loop?": No (the right-hand button of the question).
        self._wait(lambda: any(w[1] == "" and w[5] < 150 for w in self._windows()), 20, "the loop question")
        _, _, x, y, w, h = next(w for w in self._windows() if w[1] == "" and w[5] < 150)
        self._click(x + w - 30, y + h - 23)
        # fldigi decodes the digital silence after the end of a file as garbage soon after:
        # the text is read as the file (whose end flushes every decoder) ends.
        time.sleep(wav_seconds(wav) + 0.2)
        return self.rpc.text.get_rx(0, self.rpc.text.get_rx_length()).data.decode("utf-8", "replace")


def start_display():
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(r)
    return xvfb, ":" + number.decode().strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", default=os.path.join(ROOT, "build", "tools", "zvk-tool"))
    parser.add_argument("--only", default="", help="comma-separated mode names (default: all)")
    parser.add_argument("--fixtures", default="", help="keep fldigi's recordings in this folder")
    parser.add_argument("--verbose", action="store_true", help="show the received texts on stderr")
    parser.add_argument("--noise", type=float, default=None, help="band noise, dB S/N in 3 kHz")
    args = parser.parse_args()
    for program in ("fldigi", "Xvfb", "xdotool", "xwininfo", args.tool):
        if not shutil.which(program):
            sys.exit(f"fldigi_peer: {program} is missing")
    wanted = [m for m in MODES if not args.only or m[0] in args.only.split(",")]
    work = tempfile.mkdtemp(prefix="zvk-fldigi-")
    xvfb, display = start_display()
    try:
        for rtty_baud in sorted({m[5] or 1 for m in wanted}):
            session = [m for m in wanted if (m[5] or 1) == rtty_baud]
            fl = Fldigi(display, work, rtty_baud)
            try:
                for name, modem, mode, baud, hz, _, text in session:
                    fl.set_mode(modem, hz)
                    expect = carried(mode, text)
                    theirs = os.path.join(work, f"{name}.wav")
                    fl.send(text, theirs)
                    heard = theirs if args.noise is None else noisy(theirs, theirs + ".noisy.wav", args.noise)
                    got = subprocess.run([args.tool, "modem", "rx", mode, baud, str(hz), heard],
                                         capture_output=True, text=True).stdout
                    if args.verbose:
                        print(f"{name} fldigi -> zvk: {got!r}", file=sys.stderr)
                    print(f"fldigi_{name}_rx_cer: {cer(expect, got):.1f} %", flush=True)
                    print(f"fldigi_{name}_rx_junk: {junk(expect, got)} chars", flush=True)
                    got = fl.receive(heard)
                    if args.verbose:
                        print(f"{name} fldigi -> fldigi: {got!r}", file=sys.stderr)
                    print(f"fldigi_{name}_own_cer: {cer(expect, got):.1f} %", flush=True)
                    print(f"fldigi_{name}_own_junk: {junk(expect, got)} chars", flush=True)
                    ours = os.path.join(work, f"{name}-ours.wav")
                    subprocess.run([args.tool, "modem", "tx", mode, baud, str(hz), text, ours], check=True)
                    if args.noise is not None:
                        ours = noisy(ours, ours + ".noisy.wav", args.noise)
                    got = fl.receive(ours)
                    if args.verbose:
                        print(f"{name} zvk -> fldigi: {got!r}", file=sys.stderr)
                    print(f"fldigi_{name}_tx_cer: {cer(expect, got):.1f} %", flush=True)
                    print(f"fldigi_{name}_tx_junk: {junk(expect, got)} chars", flush=True)
                    if args.fixtures:
                        os.makedirs(args.fixtures, exist_ok=True)
                        shutil.copy(theirs, os.path.join(args.fixtures, f"{name}.wav"))
                        with open(os.path.join(args.fixtures, "cases.tsv"), "a") as f:
                            f.write(f"{name}.wav\t{mode}\t{baud}\t{hz}\t{expect}\n")
            finally:
                fl.close()
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

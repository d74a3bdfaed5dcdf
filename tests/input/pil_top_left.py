#!/usr/bin/python3
"""Prints what PIL decodes of each picture named on standard input, one line each:
"ok WIDTH HEIGHT HEX" with the straight RGBA bytes of the top-left 461 x 61 pixels
(or fewer), row by row, or "error REASON". A second decoder for the corpus test."""
import sys

from PIL import Image

for line in sys.stdin:
    path = line.rstrip("\n")
    try:
        with Image.open(path) as picture:
            picture.seek(0)
            picture.load()
            width, height = picture.size
            top = picture.crop((0, 0, min(width, 461), min(height, 61)))
            # PIL clamps deep grey to 8 bits when it converts; scale it to the
            # nearest 8-bit value instead (v / 257, which never falls on a half).
            if top.mode in ("I;16", "I;16B", "I;16L", "I"):
                near = bytes((2 * min(max(v, 0), 65535) + 257) // 514 for v in top.getdata())
                top = Image.frombytes("L", top.size, near)
            # PIL shows an XBM's set bits white; X11, gdk-pixbuf and this
            # program show them as the foreground, black.
            if picture.format == "XBM":
                top = top.point(lambda v: 255 - v)
            rgba = top.convert("RGBA").tobytes()
        print("ok", width, height, rgba.hex())
    except Exception as fault:  # every fault of PIL is a refusal here
        print("error", str(fault).replace("\n", " ") or type(fault).__name__)
    sys.stdout.flush()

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
            # PIL clamps deep grey to 8 bits when it converts; keep the high byte instead.
            if top.mode in ("I;16", "I;16B", "I;16L", "I"):
                top = top.point(lambda v: v * (1 / 256)).convert("L")
            rgba = top.convert("RGBA").tobytes()
        print("ok", width, height, rgba.hex())
    except Exception as fault:  # every fault of PIL is a refusal here
        print("error", str(fault).replace("\n", " ") or type(fault).__name__)
    sys.stdout.flush()

#!/usr/bin/env python3
"""Wall time and peak memory of `vfdconv PICTURE` for every format, beside
ImageMagick's cheapest pipeline that reads the same pixels (crop the
top-left 140 x 16, take the blue channel, threshold it) in the same run, and
beside a floor: a small program that reads the logo's 61 rows with libpng.
A second table gives each format with 1, 10 and 100 times the view's bytes
after it, where a reader that stops at the view costs the same. A third gives
`vfdconv --fit PICTURE` beside `convert PICTURE -resize 140x16`, which both
read the whole picture, and a fourth `vfdconv --fit` of a 12000 x 12000 PNG,
of noise and of a plain picture, beside PIL's `Image.thumbnail((140, 16))` of
the same file. A fifth gives `vfdconv --frames` on two animated GIFs of 200
frames beside ImageMagick's `-coalesce` pipeline, which composes each frame
too. Each row's commands run in turn, round after round, with the floor in
every round of the first table, so a change in the machine's load reaches
both sides of a ratio alike. Inputs are made here. Prints Markdown tables.

Another gives `vfdconv --text` with the default bitmap fonts and a 95-glyph
`--font-table`, as whole runs beside the logo's conversion. A last table times loading the default font as a run with text does, as a
process of its own (FONT_LOAD) beside the logo's conversion.

Usage: loader_bench.py VFDCONV PNG_FLOOR [FONT_LOAD] (each is timed as a copy, made here)"""

import glob
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

RUNS = int(os.environ.get("BENCH_RUNS", "9"))
MAX_ROUNDS = 20 * RUNS
# The system's own ImageMagick and Python with PIL, not whatever comes first
# on the path.
CONVERT = "/usr/bin/convert"
PYTHON = "/usr/bin/python3"


def write_png(path, width, height, noise=False):
    """A large RGB PNG written row by row, so making it needs little memory:
    a plain pattern that inflates cheaply, or noise of a quarter of each
    sample's range, which deflate codes as literals."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    quarter = bytes(range(64)) * 4
    packer = zlib.compressobj(1)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        base = bytes((x * 7) & 0xFF for x in range(width * 3))
        for y in range(height):
            if noise:
                row = b"\x00" + os.urandom(width * 3).translate(quarter)
            else:
                row = b"\x00" + (bytes([y & 0xFF]) * 3 * 16 + base)[: width * 3]
            data = packer.compress(row)
            if data:
                out.write(chunk(b"IDAT", data))
        out.write(chunk(b"IDAT", packer.flush()))
        out.write(chunk(b"IEND", b""))


def magick(*args):
    subprocess.run([CONVERT, *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# What each format is written as from a source picture: (suffix, options).
FORMATS = {
    "PNG": ("png", []),
    "interlaced PNG": ("png", ["-interlace", "PNG"]),
    "baseline JPEG": ("jpg", ["-quality", "90"]),
    "progressive JPEG": ("jpg", ["-quality", "90", "-interlace", "JPEG"]),
    "TIFF in strips": ("tiff", ["-compress", "lzw"]),
    "TIFF in one strip": ("tiff", ["-compress", "lzw", "-define", "tiff:rows-per-strip=100000"]),
    "lossy WebP": ("webp", ["-quality", "80"]),
    "lossless WebP": ("webp", ["-define", "webp:lossless=true"]),
    "GIF": ("gif", []),
    "interlaced GIF": ("gif", ["-interlace", "GIF"]),
    "BMP": ("bmp", ["-type", "TrueColor"]),
    "BMP RLE8": ("bmp", ["-type", "Palette", "-colors", "200", "-compress", "RLE", "BMP3:"]),
    "PPM": ("ppm", []),
    "TGA": ("tga", []),
}


def write_as(source, folder, stem, fmt):
    suffix, options = FORMATS[fmt]
    path = os.path.join(folder, f"{stem}.{suffix}")
    # A format prefix such as BMP3: goes before the output name.
    prefix = [o for o in options if o.endswith(":")]
    options = [o for o in options if not o.endswith(":")]
    magick(source, *options, (prefix[0] if prefix else "") + path)
    return path


def make_inputs(folder):
    inputs = {}
    logo = os.path.join(folder, "logo.png")
    magick("-size", "300x40", "xc:black", "-fill", "blue", "-draw", "rectangle 4,3,120,12", logo)
    inputs["logo PNG (300 x 40)"] = logo
    photo = os.path.join(folder, "photo.ppm")
    magick("-size", "4000x3000", "gradient:navy-gold", "-attenuate", "0.3", "+noise", "Gaussian", photo)
    square = os.path.join(folder, "square.ppm")
    magick("-size", "4000x4000", "gradient:navy-gold", "-attenuate", "0.2", "+noise", "Gaussian", square)
    small = os.path.join(folder, "small.ppm")
    magick(square, "-resize", "2000x2000", small)
    for fmt in FORMATS:
        if fmt.endswith("JPEG"):
            source, label = photo, "12 MP"
        elif "GIF" in fmt or "RLE" in fmt:
            source, label = small, "2000 x 2000"
        else:
            source, label = square, "4000 x 4000"
        inputs[f"{label} {fmt}"] = write_as(source, folder, fmt.replace(" ", "_"), fmt)
    huge = os.path.join(folder, "huge.png")
    write_png(huge, 12000, 12000)
    inputs["12000 x 12000 PNG"] = huge
    icon = os.path.join(folder, "icon.ico")
    magick(small, "-resize", "256x256", icon)
    inputs["256 x 256 ICO"] = icon
    for path in (photo, square, small):
        os.remove(path)
    return inputs


# Formats whose cost should not grow with the bytes after the view.
AFTER_VIEW = ["PNG", "baseline JPEG", "progressive JPEG", "GIF", "BMP", "TIFF in strips", "lossy WebP",
              "lossless WebP", "PPM", "TGA"]


def make_tall_inputs(folder):
    """Each format 1000 pixels wide with 61 rows of view and then 1, 10 or
    100 times as many rows again."""
    inputs = {}
    for times in (1, 10, 100):
        source = os.path.join(folder, f"tall{times}.ppm")
        magick("-size", f"1000x{61 + 61 * times}", "xc:gray", "-attenuate", "0.5", "+noise", "Gaussian", source)
        for fmt in AFTER_VIEW:
            inputs[(fmt, times)] = write_as(source, folder, f"tall{times}_{fmt.replace(' ', '_')}", fmt)
        os.remove(source)
    return inputs


def make_animations(folder):
    """Two GIFs of 200 frames: shapes moving over a still background, stored
    as ImageMagick optimises them (each frame only what changed), and frames
    of noise, each whole."""
    moving = os.path.join(folder, "moving.gif")
    args = ["-delay", "5"]
    for i in range(200):
        args += ["(", "-size", "480x120", "xc:black", "-fill", "white", "-draw",
                 f"rectangle {i * 2},{i % 40},{i * 2 + 60},{i % 40 + 30}", "-fill", "gray", "-draw",
                 f"circle {300 - i},60,{320 - i},60", ")"]
    magick(*args, "-layers", "Optimize", moving)
    noise = os.path.join(folder, "noise.gif")
    args = ["-delay", "5"]
    for i in range(200):
        args += ["(", "-size", "200x100", "-seed", str(i + 1), "xc:gray", "+noise", "Random", ")"]
    magick(*args, noise)
    return {"200 moving frames of 480 x 120": moving, "200 frames of 200 x 100 noise": noise}


def run_once(command):
    """Wall time in ms of one run, or None if it failed. Spawned without a
    shell or /usr/bin/time, whose own start would count."""
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = (time.perf_counter() - start) * 1000
    return wall if done.returncode == 0 else None


def peak_memory(command):
    """Peak resident memory of one more run, in MB, from /usr/bin/time."""
    with tempfile.NamedTemporaryFile() as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(report.name) as f:
            return int(f.read().split()[-1]) / 1024


def measure_together(*commands):
    """Runs the commands in turn, round after round, after one round not
    counted; each round starts at the next command, so that none always
    follows the same one (a heavy run leaves the caches cold for the next).
    RUNS rounds, or about a second's worth of rounds of a few milliseconds,
    whose ratios swing by a fifth from one round to the next, up to
    MAX_ROUNDS. Gives each command's wall times in ms, round by round, with
    its peak memory, or None for one that failed."""
    first = sum(run_once(command) or 0 for command in commands)
    rounds = max(RUNS, min(MAX_ROUNDS, int(1000 / max(first, 1))))
    walls = [[] for _ in commands]
    failed = [False] * len(commands)
    for round_ in range(rounds):
        for step in range(len(commands)):
            i = (round_ + step) % len(commands)
            command = commands[i]
            if not failed[i]:
                wall = run_once(command)
                failed[i] = wall is None
                walls[i].append(wall)
    return [None if failed[i] else (walls[i], peak_memory(command)) for i, command in enumerate(commands)]


def median(result):
    return statistics.median(result[0])


def ratio(ours, theirs, digits=3):
    """The median of the ratios of the rounds, each of two runs side by side."""
    if not ours or not theirs:
        return "n/a"
    return f"{statistics.median(a / b for a, b in zip(ours[0], theirs[0])):.{digits}f}"


def magick_pipeline(path):
    return [CONVERT, path, "-crop", "140x16+0+0", "+repage", "-channel", "B", "-separate", "+channel",
            "-threshold", "50.2%", "gray:-"]


def cell(result):
    return "refused" if result is None else f"{median(result):.1f} ms, {result[1]:.1f} MB"


def print_beside(title, ours_heading, theirs_heading, rows):
    """A table of (name, ours, theirs) results and the ratio of their times."""
    print(f"\n{title}:\n")
    print(f"| input | {ours_heading} | {theirs_heading} | time ratio |")
    print("|---|---|---|---|")
    for name, ours, theirs in rows:
        print(f"| {name} | {cell(ours)} | {cell(theirs)} | {ratio(ours, theirs)} |")


# PIL's thumbnail of the whole picture, then the blue channel thresholded
# as ImageMagick's pipelines do. PIL warns of so large a picture as a
# possible bomb; the bound is lifted as a program taking it on purpose would.
PIL_THUMBNAIL = """import sys
from PIL import Image
Image.MAX_IMAGE_PIXELS = None
picture = Image.open(sys.argv[1])
picture.thumbnail((140, 16))
sys.stdout.buffer.write(picture.getchannel("B").point(lambda v: 255 if v > 128 else 0).tobytes())
"""


def pil_thumbnail(path):
    return [PYTHON, "-c", PIL_THUMBNAIL, path]


def installed_copy(program, folder):
    """The program copied whole into `folder` with the modules and programs
    it opens from beside it, as an install writes them: the file as the
    linker left it took some 4 % longer to start here, the same bytes."""
    os.makedirs(folder)
    for path in [program, *glob.glob(os.path.join(os.path.dirname(program), "vfdconv-*"))]:
        shutil.copy2(path, folder)
    return os.path.join(folder, os.path.basename(program))


def main():
    with tempfile.TemporaryDirectory() as folder:
        program = installed_copy(sys.argv[1] if len(sys.argv) > 1 else "build-test/vfdconv", os.path.join(folder, "bin"))
        floor_program = installed_copy(sys.argv[2] if len(sys.argv) > 2 else "build-test/bench/png_floor",
                                       os.path.join(folder, "floor"))
        inputs = make_inputs(folder)
        floor_command = [floor_program, inputs["logo PNG (300 x 40)"]]
        rows = []
        floor_walls = []
        for name, path in inputs.items():
            ours, theirs, floor = measure_together([program, path], magick_pipeline(path), floor_command)
            rows.append((name, ours, theirs, floor))
            floor_walls += floor[0] if floor else []
        floor_memory = rows[0][3][1] if rows[0][3] else 0
        tall = make_tall_inputs(folder)
        tall_rows = {key: measure_together([program, path])[0] for key, path in tall.items()}
        sizes = {key: os.path.getsize(path) for key, path in tall.items()}
        fitted = []
        for name in ("logo PNG (300 x 40)", "12 MP baseline JPEG", "12000 x 12000 PNG"):
            path = inputs[name]
            fitted.append((name, *measure_together([program, "--fit", path],
                                                   [CONVERT, path, "-resize", "140x16", "-channel", "B", "-separate",
                                                    "-threshold", "50.2%", "gray:-"])))
        trimmed = [(name, *measure_together([program, "--trim", "--fit", inputs[name]],
                                            [program, "--fit", inputs[name]]))
                   for name in ("logo PNG (300 x 40)", "12 MP baseline JPEG", "12000 x 12000 PNG")]
        thumbnails = []
        for name, path in (("plain", inputs["12000 x 12000 PNG"]), ("noise", os.path.join(folder, "noise.png"))):
            if name == "noise":
                write_png(path, 12000, 12000, noise=True)
            thumbnails.append((f"12000 x 12000 PNG, {name} ({os.path.getsize(path) >> 20} MB)",
                               *measure_together([program, "--fit", path], pil_thumbnail(path))))
            if name == "noise":
                os.remove(path)
        # The font module and FreeType as a text's run opens them, beside the logo's whole conversion.
        fonts = []
        if len(sys.argv) > 3:
            font_load = shutil.copy2(sys.argv[3], os.path.dirname(program))
            logo = inputs["logo PNG (300 x 40)"]
            for name, args in (("the default font for \"READY\" (5 glyphs)", []),
                               ("the default font for a 95-glyph table", ["--table"])):
                fonts.append((name, *measure_together([font_load, *args], [program, logo])))
        # A text drawn with the default bitmap font, and a 95-glyph table, each a whole run.
        logo = inputs["logo PNG (300 x 40)"]
        table = os.path.join(folder, "font.h")
        texts = [(name, *measure_together(command, [program, logo])) for name, command in (
            ("`vfdconv --text READY`", [program, "--text", "READY"]),
            ("`vfdconv --text 'TEMP 21.5 C\\nFAN ON'` (the 8-row font)", [program, "--text", "TEMP 21.5 C\\nFAN ON"]),
            ("`vfdconv --font-table -o font.h` (95 glyphs)", [program, "--font-table", "-o", table]))]
        animations = make_animations(folder)
        framed = [(name, *measure_together([program, "--frames", path],
                                           [CONVERT, path, "-coalesce", *magick_pipeline(path)[2:]]))
                  for name, path in animations.items()]

    print(f"Median wall time of {RUNS} rounds or more (a row of a few milliseconds runs about a second's worth, "
          f"at most {MAX_ROUNDS}), each command of a row once a round in turn; a ratio is the median of the rounds' "
          f"own; peak resident memory of one more run. The libpng floor runs in every round of this table: its "
          f"median is "
          f"{statistics.median(floor_walls):.1f} ms, {floor_memory:.1f} MB.\n")
    print("| input | vfdconv | ImageMagick | ratio to ImageMagick | ratio to the libpng floor |")
    print("|---|---|---|---|---|")
    for name, ours, theirs, floor in rows:
        print(f"| {name} | {cell(ours)} | {cell(theirs)} | {ratio(ours, theirs)} | {ratio(ours, floor, 2)} |")

    print("\nThe same view (1000 pixels wide, 61 rows) with 1, 10 and 100 times its bytes after it:\n")
    print("| format | 1x | 10x | 100x | 100x / 1x |")
    print("|---|---|---|---|---|")
    for fmt in AFTER_VIEW:
        results = [tall_rows[(fmt, times)] for times in (1, 10, 100)]
        cells = [f"{cell(r)} ({sizes[(fmt, t)] >> 10} KB)" for r, t in zip(results, (1, 10, 100))]
        growth = f"{median(results[2]) / median(results[0]):.2f}" if results[0] and results[2] else "n/a"
        print(f"| {fmt} | {' | '.join(cells)} | {growth} |")

    print_beside("The whole picture scaled into the display: `vfdconv --fit` beside `convert -resize 140x16`",
                 "vfdconv --fit", "ImageMagick -resize", fitted)
    print_beside("Its margin trimmed first: `vfdconv --trim --fit`, which reads the picture twice, beside "
                 "`vfdconv --fit`", "vfdconv --trim --fit", "vfdconv --fit", trimmed)
    print_beside("A 12000 x 12000 PNG scaled into the display: `vfdconv --fit` beside PIL's "
                 "`Image.thumbnail((140, 16))`, each a whole process", "vfdconv --fit", "PIL thumbnail", thumbnails)
    print_beside("Every frame of an animation: `vfdconv --frames` beside `convert IN -coalesce` and the same crop",
                 "vfdconv --frames", "ImageMagick -coalesce", framed)
    print_beside("Text and a font table as whole runs, beside `vfdconv` converting the logo PNG",
                 "vfdconv with text", "vfdconv logo.png", texts)
    if fonts:
        print_beside("Loading a font as a run with text does (the font module, FreeType, the PCF inflated and its "
                     "glyphs drawn), as a whole process, beside `vfdconv` converting the logo PNG",
                     "font load", "vfdconv logo.png", fonts)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Wall time and peak memory of `vfdconv PICTURE` beside the equivalent
ImageMagick pipeline (crop the top-left 140 x 16, threshold the blue channel
at 128), on inputs this script makes, and beside a floor: a small program
that reads the logo's 61 rows with libpng and thresholds them; then
`vfdconv --fit PICTURE` beside `convert PICTURE -resize 140x16`, which reads
the whole picture. Prints Markdown tables and whether the targets are met.

Usage: loader_bench.py VFDCONV PNG_FLOOR"""

import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

RUNS = int(os.environ.get("BENCH_RUNS", "7"))


def write_png(path, width, height):
    """A large RGB PNG written row by row, so making it needs little memory."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    packer = zlib.compressobj(1)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        base = bytes((x * 7) & 0xFF for x in range(width * 3))
        for y in range(height):
            row = b"\x00" + (bytes([y & 0xFF]) * 3 * 16 + base)[: width * 3]
            data = packer.compress(row)
            if data:
                out.write(chunk(b"IDAT", data))
        out.write(chunk(b"IDAT", packer.flush()))
        out.write(chunk(b"IEND", b""))


def make_inputs(folder):
    def magick(*args):
        subprocess.run(["convert", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    inputs = {}
    inputs["small logo PNG (300 x 40)"] = os.path.join(folder, "logo.png")
    magick("-size", "300x40", "xc:black", "-fill", "blue", "-draw", "rectangle 4,3,120,12", inputs["small logo PNG (300 x 40)"])
    photo = os.path.join(folder, "photo.jpg")
    magick("-size", "4000x3000", "gradient:navy-gold", "-attenuate", "0.3", "+noise", "Gaussian", "-quality", "90", photo)
    inputs["12 MP baseline JPEG"] = photo
    inputs["12 MP progressive JPEG"] = os.path.join(folder, "progressive.jpg")
    magick(photo, "-interlace", "JPEG", inputs["12 MP progressive JPEG"])
    inputs["12000 x 12000 PNG"] = os.path.join(folder, "huge.png")
    write_png(inputs["12000 x 12000 PNG"], 12000, 12000)
    inputs["8000 x 8000 TIFF"] = os.path.join(folder, "big.tiff")
    magick("-size", "8000x8000", "gradient:red-blue", "-depth", "8", "-compress", "lzw", inputs["8000 x 8000 TIFF"])
    square = os.path.join(folder, "square.ppm")
    magick("-size", "4000x4000", "gradient:navy-gold", "-attenuate", "0.2", "+noise", "Gaussian", square)
    for name, file, options in (("4000 x 4000 WebP", "square.webp", ["-quality", "80"]),
                                ("4000 x 4000 GIF", "square.gif", []),
                                ("4000 x 4000 BMP", "square.bmp", ["-type", "TrueColor"])):
        inputs[name] = os.path.join(folder, file)
        magick(square, *options, inputs[name])
    os.remove(square)
    return inputs


def measure(command):
    """Median wall time in ms and peak resident memory in MB, or None if it
    failed. The time is taken without /usr/bin/time, whose own start would
    count; the memory comes from one more run under it."""
    walls = []
    for _ in range(RUNS):
        start = time.perf_counter()
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        walls.append((time.perf_counter() - start) * 1000)
        if done.returncode != 0:
            return None
    with tempfile.NamedTemporaryFile() as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(report.name) as f:
            peak = int(f.read().split()[-1]) / 1024
    return statistics.median(walls), peak


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/vfdconv"
    floor_program = sys.argv[2] if len(sys.argv) > 2 else "build/bench/png_floor"
    with tempfile.TemporaryDirectory() as folder:
        inputs = make_inputs(folder)
        rows = []
        for name, path in inputs.items():
            ours = measure([program, path])
            theirs = measure(["convert", path, "-crop", "140x16+0+0", "+repage", "-channel", "B", "-separate",
                              "-threshold", "50.2%", "pbm:-"])
            rows.append((name, ours, theirs))
        floor = measure([floor_program, inputs["small logo PNG (300 x 40)"]])
        fitted = []
        for name in ("small logo PNG (300 x 40)", "12 MP baseline JPEG", "12000 x 12000 PNG"):
            path = inputs[name]
            ours = measure([program, "--fit", path])
            theirs = measure(["convert", path, "-resize", "140x16", "-channel", "B", "-separate", "-threshold",
                              "50.2%", "pbm:-"])
            fitted.append((name, ours, theirs))

    def cell(result):
        return "refused" if result is None else f"{result[0]:.1f} ms, {result[1]:.1f} MB"

    print(f"Median wall time of {RUNS} runs; peak resident memory of one more.\n")
    print("| input | vfdconv | ImageMagick | time ratio |")
    print("|---|---|---|---|")
    for name, ours, theirs in rows:
        ratio = f"{ours[0] / theirs[0]:.3f}" if ours and theirs else "n/a"
        print(f"| {name} | {cell(ours)} | {cell(theirs)} | {ratio} |")
    print(f"| small logo PNG, libpng floor | {cell(floor)} | | |")

    print("\nThe whole picture scaled into the display: `vfdconv --fit` beside `convert -resize 140x16`.\n")
    print("| input | vfdconv --fit | ImageMagick -resize | time ratio |")
    print("|---|---|---|---|")
    for name, ours, theirs in fitted:
        ratio = f"{ours[0] / theirs[0]:.3f}" if ours and theirs else "n/a"
        print(f"| {name} | {cell(ours)} | {cell(theirs)} | {ratio} |")

    by_name = {name: (ours, theirs) for name, ours, theirs in rows}
    fit_by_name = {name: (ours, theirs) for name, ours, theirs in fitted}
    fit_jpeg, fit_jpeg_im = fit_by_name["12 MP baseline JPEG"]
    fit_huge, _ = fit_by_name["12000 x 12000 PNG"]
    logo, logo_im = by_name["small logo PNG (300 x 40)"]
    huge, _ = by_name["12000 x 12000 PNG"]
    others = [n for n in by_name if n != "small logo PNG (300 x 40)" and by_name[n][1]]
    checks = [
        ("the logo within 0.03 of ImageMagick's time", logo and logo_im and logo[0] <= 0.03 * logo_im[0]),
        ("the logo within 3 times the libpng floor", logo and floor and logo[0] <= 3 * floor[0]),
        ("every other input within 0.05 of ImageMagick's time",
         all(by_name[n][0] and by_name[n][0][0] <= 0.05 * by_name[n][1][0] for n in others)),
        ("12000 x 12000 PNG within 3 times the logo's time", huge and logo and huge[0] <= 3 * logo[0]),
        ("under 10 MB for every input", all(by_name[n][0] and by_name[n][0][1] < 10 for n in by_name)),
        ("--fit of the 12 MP JPEG within 0.1 of ImageMagick's time",
         fit_jpeg and fit_jpeg_im and fit_jpeg[0] <= 0.1 * fit_jpeg_im[0]),
        ("--fit of the 12000 x 12000 PNG under 20 MB", fit_huge and fit_huge[1] < 20),
    ]
    print()
    for text, ok in checks:
        print(f"- {'met' if ok else 'MISSED'}: {text}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

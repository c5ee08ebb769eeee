#!/usr/bin/env python3
"""Draws the pictures the identify overlays show: the digits 1 to 8, white on a dark,
slightly transparent rounded square, as img_identify_<n>_100.png in the installation's
ui/common/img folder. Run it again after changing the look; the PNGs are committed."""
import pathlib
import struct
import sys
import zlib

SIZE = 120          # pixels, square
SCALE = 12          # pixels per dot of the 5 x 7 digit
RADIUS = 16         # corner radius of the square
BACKGROUND = (24, 40, 72, 208)
FOREGROUND = (255, 255, 255, 255)

DIGITS = {
    1: ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    2: [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    3: [".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###."],
    4: ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    5: ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    6: [".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."],
    7: ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    8: [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
}


def inside_rounded_square(x, y):
    cx = min(max(x, RADIUS), SIZE - 1 - RADIUS)
    cy = min(max(y, RADIUS), SIZE - 1 - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def picture(number):
    rows = DIGITS[number]
    left = (SIZE - 5 * SCALE) // 2
    top = (SIZE - 7 * SCALE) // 2
    lines = []
    for y in range(SIZE):
        line = bytearray([0])  # filter: none
        for x in range(SIZE):
            dx, dy = (x - left) // SCALE, (y - top) // SCALE
            if 0 <= dx < 5 and 0 <= dy < 7 and x >= left and y >= top and rows[dy][dx] == "#":
                line += bytes(FOREGROUND)
            elif inside_rounded_square(x, y):
                line += bytes(BACKGROUND)
            else:
                line += bytes(4)
        lines.append(bytes(line))
    return b"".join(lines)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(pixels):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9))
            + chunk(b"IEND", b""))


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parent.parent / "installation" / "ui" / "common" / "img"
    folder.mkdir(parents=True, exist_ok=True)
    for number in DIGITS:
        (folder / f"img_identify_{number}_100.png").write_bytes(png(picture(number)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the program's icon, a monitor with a brightness dial on its screen, and writes it as a
Windows .ico file with 16, 24, 32 and 48 pixel images (32-bit BGRA with an AND mask each) and a
256 pixel image for Explorer's large views, PNG-compressed as Windows expects at that size.

    tools/icon/make-icon.py app/resources/Monovue.ico

The output is committed; run this again only to change the drawing.
"""
import math
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48)
PNG_SIZE = 256
SAMPLES = 4  # per axis, for smooth edges


def rounded_box(x, y, left, top, right, bottom, radius):
    """Signed distance from (x, y) to a rounded rectangle; negative inside."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
    return outside + min(max(dx, dy), 0.0) - radius


def blend(under, over):
    """Porter-Duff 'over' of two (r, g, b, a) colours with components in 0..1."""
    r1, g1, b1, a1 = under
    r2, g2, b2, a2 = over
    a = a2 + a1 * (1 - a2)
    if a == 0:
        return (0.0, 0.0, 0.0, 0.0)
    mix = lambda c1, c2: (c2 * a2 + c1 * a1 * (1 - a2)) / a
    return (mix(r1, r2), mix(g1, g2), mix(b1, b2), a)


def colour(hex_rgb, alpha=1.0):
    return (((hex_rgb >> 16) & 255) / 255, ((hex_rgb >> 8) & 255) / 255, (hex_rgb & 255) / 255, alpha)


def sample(u, v):
    """The colour at (u, v), both in 0..1 across the icon."""
    pixel = (0.0, 0.0, 0.0, 0.0)
    # The stand: a neck and a foot.
    if rounded_box(u, v, 0.44, 0.70, 0.56, 0.86, 0.01) < 0 or rounded_box(u, v, 0.28, 0.84, 0.72, 0.92, 0.03) < 0:
        pixel = blend(pixel, colour(0x3A4250))
    # The bezel and the screen, which shades from blue at the top to teal at the bottom.
    if rounded_box(u, v, 0.04, 0.10, 0.96, 0.74, 0.07) < 0:
        pixel = blend(pixel, colour(0x222831))
    if rounded_box(u, v, 0.10, 0.16, 0.90, 0.67, 0.03) < 0:
        t = (v - 0.16) / 0.51
        top, bottom = colour(0x2F6FD6), colour(0x1FB5A8)
        pixel = blend(pixel, tuple(top[i] * (1 - t) + bottom[i] * t for i in range(3)) + (1.0,))
        # A brightness dial: a bright disc with rays around it.
        du, dv = u - 0.5, v - 0.415
        distance = math.hypot(du, dv)
        if distance < 0.09:
            pixel = blend(pixel, colour(0xFFD34D))
        elif 0.13 < distance < 0.19:
            angle = math.atan2(dv, du) % (math.pi / 4)
            if abs(angle - math.pi / 8) < 0.18:
                pixel = blend(pixel, colour(0xFFE9A0))
    return pixel


def render(size):
    """Rows from the top of (r, g, b, a) bytes."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = sample((x + (sx + 0.5) / SAMPLES) / size, (y + (sy + 0.5) / SAMPLES) / size)
                    total = [total[0] + r * a, total[1] + g * a, total[2] + b * a, total[3] + a]
            count = SAMPLES * SAMPLES
            alpha = total[3] / count
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(total[i] / total[3] * 255) for i in range(3)) + (round(alpha * 255),))
        rows.append(row)
    return rows


def dib(size, rows):
    """A 32-bit icon image: BITMAPINFOHEADER (height doubled), bottom-up BGRA, then the AND mask."""
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + colours + bytes(mask)


def png(size, rows):
    """An 8-bit RGBA PNG file."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\0' + bytes(channel for pixel in row for channel in pixel) for row in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make-icon.py OUTPUT.ico')
    sizes = SIZES + (PNG_SIZE,)
    images = [dib(size, render(size)) for size in SIZES] + [png(PNG_SIZE, render(PNG_SIZE))]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        # A width and height of 0 stand for 256.
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b''.join(images)
    with open(sys.argv[1], 'wb') as file:
        file.write(out)


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Draws the desktop partition's pictures: the layout menu icons, the title-bar button icon,
the check mark, the send-to panel's monitor picture and the editor toolbar's background and
button images at 96, 144 and 192 DPI, into the installation's ui/common/img folder. The files
are committed; run this again after changing the look.

Every picture is one colour of its own over a one-pixel dark frame, so that a test tells from
the pixels which picture was drawn: the colour of the n-th name of PICTURES (counting from 0)
is 0xFF000000 | (0x10 + n) << 16 | (0x80 ^ (n * 37 % 256)) << 8 | (0x40 + n * 3) % 256."""
import pathlib
import struct
import sys
import zlib

LAYOUT_ICONS = [
    "deskpart_full_on.ico", "deskpart_full_off.ico", "deskpart_vert_on.ico", "deskpart_vert_off.ico",
    "deskpart_vert_split_right_2_on.ico", "deskpart_vert_split_right_2.ico",
    "deskpart_vert_split_left_2_on.ico", "deskpart_vert_split_left_2.ico",
    "deskpart_one_to_three_split_right_on.ico", "deskpart_one_to_three_split_right_off.ico",
    "deskpart_three_to_one_split_left_on.ico", "deskpart_three_to_one_split_left_off.ico",
    "deskpart_triple_on.ico", "deskpart_triple_off.ico", "deskpart_quad_on.ico", "deskpart_quad_off.ico",
    "deskpart_vert_4_split_left_on.ico", "deskpart_vert_4_split_left_off.ico",
    "deskpart_vert_4_split_right_on.ico", "deskpart_vert_4_split_right_off.ico",
    "deskpart_6_split_on.ico", "deskpart_6_split_off.ico",
    "deskpart_triple_split_right_on.ico", "deskpart_triple_split_right_off.ico",
    "deskpart_three_to_one_on.ico", "deskpart_three_to_one_off.ico", "deskpart_one_to_three_on.ico", "deskpart_one_to_three_off.ico",
    "deskpart_vert_split_left_on.ico", "deskpart_vert_split_left_off.ico",
    "deskpart_vert_split_right_on.ico", "deskpart_vert_split_right_off.ico",
    "deskpart_hor_on.ico", "deskpart_hor_off.ico", "deskpart_hor_split_bot_on.ico", "deskpart_hor_split_bot_off.ico",
    "deskpart_hor_split_top_on.ico", "deskpart_hor_split_top_off.ico", "deskpart_four_split_on.ico",
    "deskpart_four_split_off.ico", "deskpart_custom_on.ico", "deskpart_custom_off.ico", "deskpart_factory_default.ico",
    "deskpart_custom1_off.ico", "deskpart_custom2_off.ico", "deskpart_custom3_off.ico",
    "deskpart_titlemenu_old.ico",
]
BUTTONS = ["dp_btn_remove", "dp_btn_undo", "dp_btn_save", "dp_btn_exit", "dp_btn_eraseall"]
# (suffix, scale) of the three DPIs: 96, 144 (150 %) and 192 (200 %).
DPIS = [("", 1.0), ("_150", 1.5), ("_200", 2.0)]
TOOLBAR = (214, 40)
BUTTON = 30
PANEL_PICTURE = (160, 100)


def pictures():
    """(name, width, height) of every picture, in the order that gives them their colours."""
    listed = [(name, 32, 32) for name in LAYOUT_ICONS]
    listed.append(("check4.png", 16, 16))
    listed.append(("deskpart_popup_off.bmp",) + PANEL_PICTURE)
    for suffix, scale in DPIS:
        listed.append((f"dp_background{suffix}.png", round(TOOLBAR[0] * scale), round(TOOLBAR[1] * scale)))
    for button in BUTTONS:
        for state in ("off", "over", "down"):
            for suffix, scale in DPIS:
                size = round(BUTTON * scale)
                listed.append((f"{button}_{state}{suffix}.png", size, size))
    return listed


def colour(index):
    return (0x10 + index, 0x80 ^ (index * 37 % 256), (0x40 + index * 3) % 256)


FRAME = (32, 32, 32)


def rows(width, height, rgb):
    """Rows of (r, g, b, a) pixels from the top: the colour inside a dark frame."""
    result = []
    for y in range(height):
        row = []
        for x in range(width):
            edge = x in (0, width - 1) or y in (0, height - 1)
            row.append((FRAME if edge else rgb) + (255,))
        result.append(row)
    return result


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, pixels):
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def bmp(width, height, pixels):
    """A 24-bit bottom-up BMP file."""
    stride = (width * 3 + 3) // 4 * 4
    data = b""
    for row in reversed(pixels):
        line = b"".join(bytes((b, g, r)) for r, g, b, _ in row)
        data += line + b"\x00" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 0, 0, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(data), 0, 0, 14 + len(info)) + info + data


def ico_entry(size, pixels):
    """A 32-bit BMP icon image: header with the doubled height, bottom-up BGRA, AND mask."""
    data = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for r, g, b, a in row)
    mask = b"\x00" * ((size + 31) // 32 * 4) * size
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(data) + len(mask), 0, 0, 0, 0)
    return info + data + mask


def ico(rgb):
    """Icon file with a 16 pixel BMP image and a 32 pixel PNG image of the same look."""
    images = [(16, ico_entry(16, rows(16, 16, rgb))), (32, png(32, 32, rows(32, 32, rgb)))]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(image for _, image in images)


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parent.parent / "installation" / "ui" / "common" / "img"
    folder.mkdir(parents=True, exist_ok=True)
    for index, (name, width, height) in enumerate(pictures()):
        rgb = colour(index)
        if name.endswith(".ico"):
            data = ico(rgb)
        elif name.endswith(".bmp"):
            data = bmp(width, height, rows(width, height, rgb))
        else:
            data = png(width, height, rows(width, height, rgb))
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the product's mark into resources/vellicor-logo.png: a falling white stroke and four
rising cyan bars that together read as a "V" climbing into the drop. Run it again after a change
to the shapes below; the image is deterministic (plain Python, 4 x 4 supersampling)."""

import math
import os
import struct
import zlib

SIZE = 64
SUB = 4

WHITE = (255, 255, 255)
CYAN = (63, 209, 255)


def in_capsule(x, y, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx - x, ay + t * dy - y
    return px * px + py * py <= r * r


def in_rounded_rect(x, y, left, top, right, bottom, r):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(x, y):
    if in_capsule(x, y, 10.0, 12.0, 29.0, 52.0, 5.5):
        return WHITE
    for i in range(4):
        left = 33.0 + i * 7.5
        top = 42.0 - i * 10.0
        if in_rounded_rect(x, y, left, top, left + 5.5, 57.5, 2.0):
            return CYAN
    return None


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter type: none
        for px in range(SIZE):
            r = g = b = a = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    c = colour_at(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB)
                    if c is not None:
                        r += c[0]; g += c[1]; b += c[2]; a += 1
            if a:
                row += bytes([r // a, g // a, b // a, round(255 * a / (SUB * SUB))])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(render(), 9)) + chunk(b"IEND", b"")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "vellicor-logo.png")
    with open(out, "wb") as f:
        f.write(png)
    print(os.path.normpath(out), len(png), "bytes")


if __name__ == "__main__":
    main()

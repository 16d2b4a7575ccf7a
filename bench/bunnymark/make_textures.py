#!/usr/bin/env python3
"""Draws the benchmark's pictures: a small rabbit (26x37), a sheet of eight tinted
rabbits in a row and a picture of one pixel (for the "tiny" variant, whose frames cost
the rasteriser next to nothing), written as RGBA PNGs with nothing but the standard library."""
import struct
import sys
import zlib

W, H = 26, 37


def rabbit(tint):
    """Rows of RGBA pixels: two ears, a head, a body, an eye; transparent around."""
    r, g, b = tint
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            inside = False
            # ears
            if 2 <= y <= 14 and (5 <= x <= 8 or 15 <= x <= 18):
                inside = True
            # head: circle at (12, 19) radius 7
            if (x - 12) ** 2 + (y - 19) ** 2 <= 49:
                inside = True
            # body: ellipse at (13, 29)
            if ((x - 13) / 9.0) ** 2 + ((y - 29) / 7.0) ** 2 <= 1.0:
                inside = True
            if not inside:
                row.append((0, 0, 0, 0))
            elif (x - 9) ** 2 + (y - 18) ** 2 <= 2:
                row.append((20, 20, 20, 255))  # eye
            else:
                shade = 1.0 - 0.25 * y / H
                row.append((int(r * shade), int(g * shade), int(b * shade), 255))
        rows.append(row)
    return rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


TINTS = [(250, 250, 250), (250, 190, 190), (190, 250, 190), (190, 190, 250),
         (250, 250, 170), (250, 170, 250), (170, 250, 250), (220, 200, 160)]

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    write_png(f"{out}/bunny.png", rabbit(TINTS[0]))
    sheet = [[] for _ in range(H)]
    for tint in TINTS:
        for y, row in enumerate(rabbit(tint)):
            sheet[y].extend(row)
    write_png(f"{out}/bunnies.png", sheet)
    write_png(f"{out}/dot.png", [[(250, 250, 250, 255)]])

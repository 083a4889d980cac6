#!/usr/bin/env python3
"""Writes the golden images of the sliced panel test, straight from the layout table of
the sliced panel (not from the engine's code), so a misreading in the engine cannot agree
with itself. Run from this folder; the test draws the same frames through the painter.

Window 110 x 60, cleared to black; panel at (3, 2), 100 x 50. Frame i is w_i x h_i with
w_i = 5 + (3 i mod 4), h_i = 4 + (5 i mod 3); its pixel (x, y) is opaque
RGB(28 i + 20, 30 x, 30 y)."""
import struct
import zlib

WIN_W, WIN_H = 110, 60
X, Y, W, H = 3, 2, 100, 50


def size(i):
    return 5 + (3 * i) % 4, 4 + (5 * i) % 3


def pixel(i, x, y):
    return (28 * i + 20, 30 * x, 30 * y)


def layout(n, vertical):
    w = [size(i)[0] for i in range(n)]
    h = [size(i)[1] for i in range(n)]
    if n == 2 and not vertical:
        return [(X, Y, w[0], h[0]), (X + W - w[0], Y, w[1], h[1])]
    if n == 2:
        return [(X, Y, w[0], h[0]), (X, Y + H - h[0], w[1], h[1])]
    if n == 3 and not vertical:
        return [(X, Y, w[0], h[0]), (X + w[0], Y, W - w[0] - w[2], h[1]),
                (X + W - w[2], Y, w[2], h[2])]
    if n == 3:
        return [(X, Y, w[0], h[0]), (X, Y + h[0], w[1], H - h[0] - h[2]),
                (X, Y + H - h[2], w[2], h[2])]
    if n == 4:
        return [(X, Y, w[0], h[0]), (X + W - w[1], Y, w[1], h[1]),
                (X, Y + H - h[2], w[2], h[2]), (X + W - w[3], Y + H - h[3], w[3], h[3])]
    if n == 8:
        return [(X, Y, w[0], h[0]), (X + w[0], Y, W - w[0] - w[2], h[1]),
                (X + W - w[2], Y, w[2], h[2]), (X, Y + h[0], w[3], H - h[0] - h[6]),
                (X + W - w[4], Y + h[2], w[4], H - h[2] - h[7]),
                (X, Y + H - h[5], w[5], h[5]), (X + w[5], Y + H - h[6], W - w[5] - w[7], h[6]),
                (X + W - w[7], Y + H - h[7], w[7], h[7])]
    if n == 9:
        return [(X, Y, w[0], h[0]), (X + w[0], Y, W - w[0] - w[2], h[1]),
                (X + W - w[2], Y, w[2], h[2]), (X, Y + h[0], w[3], H - h[0] - h[6]),
                (X + w[3], Y + h[1], W - w[3] - w[5], H - h[1] - h[7]),
                (X + W - w[5], Y + h[2], w[5], H - h[2] - h[8]),
                (X, Y + H - h[6], w[6], h[6]), (X + w[6], Y + H - h[7], W - w[6] - w[8], h[7]),
                (X + W - w[8], Y + H - h[8], w[8], h[8])]
    # Not a sliced layout: the current frame (0) once, at its own size.
    return [(X, Y, w[0], h[0])]


def render(n, vertical):
    img = [[(0, 0, 0)] * WIN_W for _ in range(WIN_H)]
    for i, (rx, ry, rw, rh) in enumerate(layout(n, vertical)):
        fw, fh = size(i)
        for py in range(max(ry, 0), min(ry + rh, WIN_H)):
            for px in range(max(rx, 0), min(rx + rw, WIN_W)):
                img[py][px] = pixel(i, (px - rx) % fw, (py - ry) % fh)
    return img


def write_png(path, img):
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in img)
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIN_W, WIN_H, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


for n, vertical in [(2, False), (2, True), (3, False), (3, True), (4, False), (8, False),
                    (9, False), (5, False)]:
    name = "sliced_panel_%d%s.png" % (n, "v" if vertical else "")
    write_png(name, render(n, vertical))

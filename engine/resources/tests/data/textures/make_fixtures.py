#!/usr/bin/env python3
"""Writes the texture fixtures byte by byte from the file format descriptions (never with
the engine's own writers). Run it only to change the fixtures deliberately; the outputs
are committed. JPEG needs cjpeg (Debian libjpeg-turbo-progs)."""
import os
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# 5 x 3 test image as (B, G, R, A) rows, top row first.
IMAGE = [
    [(0, 0, 255, 255), (0, 255, 0, 255), (255, 0, 0, 255), (10, 20, 30, 128), (0, 0, 0, 0)],
    [(1, 2, 3, 4), (50, 60, 70, 255), (255, 255, 255, 255), (9, 8, 7, 6), (100, 110, 120, 200)],
    [(11, 12, 13, 255), (21, 22, 23, 0), (31, 32, 33, 64), (41, 42, 43, 255), (51, 52, 53, 255)],
]
W, H = 5, 3


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


def raw_rows(pitch_pixels):
    out = b''
    for row in IMAGE:
        line = b''.join(bytes(p) for p in row)
        out += line + b'\0' * (pitch_pixels * 4 - len(line))
    return out


def qim(width, height, pitch_bytes, storage, payload, header_size=48):
    header = b'\x89QIM' + struct.pack('<IIIIIII', 0x020004B8, 1, 0, header_size, width, height,
                                      pitch_bytes)
    header += bytes([4, 32, storage, 0]) + struct.pack('<I', len(payload)) + b'\0' * 8
    return header + payload


def png_chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


def png_rgba():
    raw = b''
    for row in IMAGE:
        raw += b'\0' + b''.join(bytes((r, g, b, a)) for (b, g, r, a) in row)
    ihdr = struct.pack('>IIBBBBB', W, H, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', ihdr) +
            png_chunk(b'IDAT', zlib.compress(raw)) + png_chunk(b'IEND', b''))


def png_gray():
    # 2 x 2 greyscale, 8 bits: becomes opaque grey BGRA.
    raw = b'\0' + bytes([0, 255]) + b'\0' + bytes([128, 64])
    ihdr = struct.pack('>IIBBBBB', 2, 2, 8, 0, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', ihdr) +
            png_chunk(b'IDAT', zlib.compress(raw)) + png_chunk(b'IEND', b''))


def bmp(width, height, bits, rows_bottom_up_bytes, size_field=None, palette=b''):
    image = rows_bottom_up_bytes
    offset = 14 + 40 + len(palette)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0,
                       len(image) if size_field is None else size_field, 2835, 2835, 0, 0)
    return b'BM' + struct.pack('<IHHI', offset + len(image), 0, 0, offset) + info + palette + image


def bmp24():
    rows = []
    for row in IMAGE:
        line = b''.join(bytes(p[:3]) for p in row)
        rows.append(line + b'\0' * ((-len(line)) % 4))
    return bmp(W, H, 24, b''.join(reversed(rows)))


def bmp32_top_down():
    rows = [b''.join(bytes(p) for p in row) for row in IMAGE]
    return bmp(W, -H, 32, b''.join(rows))


def tga(bits, top_down, rows):
    header = bytes([0, 0, 2, 0, 0, 0, 0, 0]) + struct.pack('<HHHH', 0, 0, W, H)
    header += bytes([bits, 0x28 if top_down else 0x08])
    return header + b''.join(rows)


def main():
    write('raw_zlib.qim', qim(W, H, 48, 1, zlib.compress(raw_rows(12))))
    write('raw_plain.qim', qim(W, H, 48, 0, raw_rows(12)))
    write('raw_empty.qim', qim(W, H, 48, 2, b'\0'))
    write('rgba.png', png_rgba())
    write('gray.png', png_gray())
    write('rgb24.bmp', bmp24())
    write('bgra32_top_down.bmp', bmp32_top_down())
    rows = [b''.join(bytes(p) for p in row) for row in IMAGE]
    write('bgra32.tga', tga(32, False, list(reversed(rows))))
    write('bgra32_top_down.tga', tga(32, True, rows))

    # 16 x 16 of one colour (R 200, G 40, B 40) through cjpeg.
    ppm = b'P6 16 16 255\n' + bytes((200, 40, 40)) * 256
    jpeg = subprocess.run(['cjpeg', '-quality', '100'], input=ppm, capture_output=True,
                          check=True).stdout
    write('red16.jpg', jpeg)

    # Malformed files: each must be refused cleanly.
    write('bad_8bit.bmp', bmp(2, 2, 8, bytes([0, 1, 0, 0, 1, 0, 0, 0]),
                              palette=bytes([0, 0, 0, 0, 255, 255, 255, 0])))
    write('bad_size_field.bmp', bmp(W, H, 24, bmp24()[54:54 + 24], size_field=24))
    png = png_rgba()
    write('bad_truncated.png', png[:len(png) - 20])
    write('bad_truncated.jpg', jpeg[:len(jpeg) // 2])
    write('bad_24bit.tga', tga(24, False, [b'\1\2\3' * W] * H))
    write('bad_short.tga', tga(32, False, list(reversed(rows)))[:18 + 4 * W * H - 1])
    write('bad_pitch.qim', qim(W, H, W * 4, 0, raw_rows(5)))
    write('bad_header47.qim', qim(W, H, 48, 0, raw_rows(12), header_size=47))
    write('bad_overflow.qim', qim(0x10000, 0x10000, 0x40010, 2, b'\0' * 16))
    write('bad_short_inflate.qim', qim(W, H, 48, 1, zlib.compress(raw_rows(12)[:-48])))
    write('bad_long_plain.qim', qim(W, H, 48, 0, raw_rows(12) + b'\0' * 4))
    write('bad_length_field.qim', qim(W, H, 48, 0, raw_rows(12))[:-4])


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Writes the fuzzers' packed animation seeds byte by byte from the packed animation
layout (never with the engine's own writer). The texture seeds are the texture test
fixtures in engine/resources/tests/data/textures. Run only to change the seeds deliberately."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def text(s):
    data = s.encode('ascii')
    return struct.pack('<I', len(data)) + data


def frame(keyword, texture, x, y, w, h, alpha, ox, oy, delay, effect):
    record = (text(keyword) + text(texture) + struct.pack('<5i', 0, x, y, w, h) +
              struct.pack('<B', alpha) + struct.pack('<3i', ox, oy, delay) + text(effect))
    return struct.pack('<I', len(record)) + record


def animation(width, height, clip, frames):
    header = b'\x89ANI' + struct.pack('<3I', 0x020502D2, 1, 56)
    header += struct.pack('<3iI', width, height, clip, len(frames))
    return header + b''.join(frames)


def write(name, data):
    os.makedirs(os.path.join(HERE, 'animation'), exist_ok=True)
    with open(os.path.join(HERE, 'animation', name), 'wb') as f:
        f.write(data)


write('two_frames.ani', animation(40, 20, 1, [
    frame('open', 'Btn', 0, 0, 40, 20, 255, 0, 0, 3, ''),
    frame('', 'SKIN.Btn', 40, 0, 40, 20, 128, -2, 5, 0, 'Click'),
]))
write('one_frame.ani', animation(0, 0, 0, [
    frame('k', 'T', 1, 2, 3, 4, 9, 0, 0, 1, 'PUBLIC.Beep'),
]))

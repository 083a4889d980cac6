#!/usr/bin/env python3
"""Writes the login fuzzers' seeds byte by byte from the message tables of the
authentication protocol (never with the client's own encoders): one message per decoder
for login_messages, and whole server conversations for login_conversation. Run only to
change the seeds deliberately."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def packed(data):
    return bytes([len(data)]) + data


def success():
    p = b'\x00' + struct.pack('<i', 100001)
    p += packed(b'huiyuan') + packed(b't2') + packed(b'') + packed('小明'.encode('gbk'))
    p += b'1' + struct.pack('<i', 0x0103) + struct.pack('<i', 5000)
    p += struct.pack('<9i', *range(5, 14))
    p += packed(b'') + struct.pack('<ii', 3, 77)
    return p


def refusal(code, message):
    p = bytes([code]) + struct.pack('<i', 0) + packed(b'') * 4 + b'\x00'
    p += struct.pack('<11i', *([0] * 11)) + packed(message) + struct.pack('<ii', 0, 0)
    return p


CONTENT = b'<domain caption="x"/>\n'
DATA = zlib.compress(CONTENT)


def entry(name, file_id):
    return packed(b'tag') + struct.pack('<iiH', len(DATA), len(CONTENT), file_id) + packed(name)


def chunk(name, count, index, data):
    return packed(name) + struct.pack('<iiH', count, index, len(data)) + data


def record(action, payload):
    return bytes([action]) + struct.pack('<H', len(payload)) + payload


# Actions of the conversation fuzzer: 0 hello, 3 key, 5 result, 7 file list, 8 chunk.
def conversation(key, list_payload, chunks):
    out = record(0, struct.pack('<i', 1)) + record(3, bytes([len(key)]) + key)
    out += record(5, success()) + record(7, list_payload)
    for c in chunks:
        out += record(8, c)
    return out


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(os.path.join(HERE, folder, name), 'wb') as f:
        f.write(data)


write('messages', 'hello', b'\x00' + struct.pack('<i', 1))
write('messages', 'key', b'\x01' + bytes([16]) + bytes(range(16)))
write('messages', 'result', b'\x02' + success())
write('messages', 'refusal', b'\x02' + refusal(1, '维护中'.encode('gbk')))
write('messages', 'file_list', b'\x03' + struct.pack('<h', 1) + entry(b'vimbry.zip', 7))
write('messages', 'chunk', b'\x04' + chunk(b'vimbry.zip', 1, 0, DATA))

one_file = struct.pack('<h', 1) + entry(b'vimbry.zip', 7)
write('conversation', 'default_key', conversation(
    bytes(20), one_file, [chunk(b'vimbry.zip', 1, 0, DATA)]))
write('conversation', 'connection_key', conversation(
    bytes(range(16)), one_file,
    [chunk(b'vimbry.zip', 2, 0, DATA[:5]), chunk(b'vimbry.zip', 2, 1, DATA[5:])]))
write('conversation', 'hostile_names', conversation(
    bytes(32), struct.pack('<h', 3) + entry(b'..\\x', 1) + entry(b'Panels\\Ostrel.dll', 2) +
    entry(b'Notice\\a.txt', 3), [chunk(b'Notice\\a.txt', 1, 0, DATA)]))

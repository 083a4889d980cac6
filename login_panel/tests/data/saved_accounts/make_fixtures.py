#!/usr/bin/env python3
"""Writes the "Userinfo.dat" fixtures of the saved-accounts tests.

A second implementation of the file's layout and cipher, written from the format's
description alone and sharing nothing with the client's code, so that a misreading in
one cannot agree with itself in the other. Run it from anywhere; it writes beside itself.

The cipher is DES (standard tables) with every bit numbered from the least significant
bit of its byte, S-box outputs taken least significant bit first; keys over 8 bytes give
two-key triple DES (E k1, D k2, E k1). Run with --check to test the tables against the
published DES vectors in the usual most-significant-first numbering.
"""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

IP = [58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
      62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
      57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19, 11, 3,
      61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7]
FP = [40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
      38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
      36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
      34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9, 49, 17, 57, 25]
E = [32, 1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
     16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30,
     31, 32, 1]
P = [16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
     2, 8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25]
PC1 = [57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18,
       10, 2, 59, 51, 43, 35, 27, 19, 11, 3, 60, 52, 44, 36,
       63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22,
       14, 6, 61, 53, 45, 37, 29, 21, 13, 5, 28, 20, 12, 4]
PC2 = [14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10, 23, 19, 12, 4,
       26, 8, 16, 7, 27, 20, 13, 2, 41, 52, 31, 37, 47, 55, 30, 40,
       51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32]
SHIFTS = [1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1]
SBOX = [
    [14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7,
     0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,
     4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0,
     15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13],
    [15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10,
     3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15,
     13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9],
    [10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8,
     13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,
     13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7,
     1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12],
    [7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15,
     13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,
     10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4,
     3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14],
    [2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9,
     14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,
     4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14,
     11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3],
    [12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11,
     10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,
     9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6,
     4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13],
    [4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1,
     13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,
     1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2,
     6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12],
    [13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7,
     1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,
     7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8,
     2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11],
]


class Des:
    """One DES key. lsb=True numbers bits from the least significant bit of each byte
    (the saved-accounts form); lsb=False is the published standard's numbering."""

    def __init__(self, key8, lsb=True):
        self.lsb = lsb
        bits = self.to_bits(key8)
        cd = [bits[i - 1] for i in PC1]
        c, d = cd[:28], cd[28:]
        self.keys = []
        for s in SHIFTS:
            c = c[s:] + c[:s]
            d = d[s:] + d[:s]
            both = c + d
            self.keys.append([both[i - 1] for i in PC2])

    def to_bits(self, data):
        if self.lsb:
            return [(data[i // 8] >> (i % 8)) & 1 for i in range(8 * len(data))]
        return [(data[i // 8] >> (7 - i % 8)) & 1 for i in range(8 * len(data))]

    def from_bits(self, bits):
        out = bytearray(len(bits) // 8)
        for i, b in enumerate(bits):
            out[i // 8] |= b << ((i % 8) if self.lsb else (7 - i % 8))
        return bytes(out)

    def f(self, r, k):
        x = [r[i - 1] ^ k[n] for n, i in enumerate(E)]
        out = []
        for box in range(8):
            six = x[6 * box:6 * box + 6]
            row = (six[0] << 1) | six[5]
            col = (six[1] << 3) | (six[2] << 2) | (six[3] << 1) | six[4]
            v = SBOX[box][16 * row + col]
            if self.lsb:
                out += [(v >> j) & 1 for j in range(4)]
            else:
                out += [(v >> (3 - j)) & 1 for j in range(4)]
        return [out[i - 1] for i in P]

    def block(self, data8, encrypt):
        bits = self.to_bits(data8)
        m = [bits[i - 1] for i in IP]
        left, right = m[:32], m[32:]
        order = range(16) if encrypt else range(15, -1, -1)
        for n in order:
            left, right = right, [a ^ b for a, b in zip(left, self.f(right, self.keys[n]))]
        pre = right + left
        return self.from_bits([pre[i - 1] for i in FP])


def cipher(key, data, encrypt):
    """ECB over whole 8-byte blocks with a key text of at most 16 bytes."""
    assert len(data) % 8 == 0
    padded = (bytes(key[:16]) + bytes(16))[:16]
    k1 = Des(padded[:8])
    k2 = Des(padded[8:]) if len(key) > 8 else None
    out = b""
    for i in range(0, len(data), 8):
        b = data[i:i + 8]
        if k2 is None:
            b = k1.block(b, encrypt)
        elif encrypt:
            b = k1.block(k2.block(k1.block(b, True), False), True)
        else:
            b = k1.block(k2.block(k1.block(b, False), True), False)
        out += b
    return out


def check_tables():
    vectors = [("133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"),
               ("0E329232EA6D0D73", "8787878787878787", "0000000000000000")]
    for key, plain, expected in vectors:
        d = Des(bytes.fromhex(key), lsb=False)
        got = d.block(bytes.fromhex(plain), True)
        assert got.hex().upper() == expected, (key, got.hex())
        assert d.block(got, False) == bytes.fromhex(plain)
    print("DES tables agree with the published vectors")


def packed(text):
    n = len(text)
    if n <= 254:
        return bytes([n]) + text
    if n <= 65533:
        return b"\xff" + struct.pack("<H", n) + text
    return b"\xff\xff\xff" + struct.pack("<I", n) + text


HEADER = struct.pack("<IIII", 0x32525189, 16, 0x0132B4D7, 0)


def entry_bytes(flag, account, password, third=b""):
    return struct.pack("<i", flag) + packed(account) + packed(password) + packed(third)


def record(serialised, key, n=None):
    padded = serialised + bytes(-len(serialised) % 8)
    block = cipher(key, padded, True)
    return struct.pack("<I", len(serialised) if n is None else n) + (block + bytes(512))[:512]


def raw_record(n, block):
    return struct.pack("<I", n) + (block + bytes(512))[:512]


def legacy_entry(flag, account, password, third=b""):
    return (struct.pack("<i", flag) + (account + bytes(128))[:128] +
            (password + bytes(128))[:128] + (third + bytes(8))[:8])


def legacy_record(plain, n=None):
    packed_entry = zlib.compress(plain)
    return struct.pack("<I", len(packed_entry) if n is None else n) + \
        (packed_entry + bytes(512))[:512]


# Machine identification texts: one processor character, 24 hex digits, 16 characters of
# disk serial right-aligned. Only the first 16 characters key the cipher.
HERE_CODE = b"G" + b"bfebfbff" + b"000906ea" + b"00000000" + b" S3Z9NB0K123456X"
OTHER_CODE = b"4" + b"178bfbff" + b"00a20f12" + b"00000000" + b"     WX41A12B34C"
assert len(HERE_CODE) == 41 and len(OTHER_CODE) == 41

ZHANG_SAN = "张三".encode("gbk")


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    check_tables()

    with open(os.path.join(HERE, "cipher_vectors.txt"), "w") as f:
        f.write("# key (hex)  plain (hex)  enciphered (hex), made by make_fixtures.py\n")
        cases = [
            (b"8bytekey", b"\x00" * 8),
            (b"12345678", bytes(range(16))),
            (b"short", b"ABCDEFGH"),
            (b"0123456789abcdef", b"\x00" * 8),
            (b"0123456789abcdefIGNORED", bytes(range(8, 32))),
            (b"nine-byte", b"\xff" * 8),
            (HERE_CODE, b"saved accounts!!"),
        ]
        for key, plain in cases:
            f.write("%s %s %s\n" % (key.hex(), plain.hex(), cipher(key, plain, True).hex()))

    here = HERE_CODE
    write("two_accounts.dat", HEADER +
          record(entry_bytes(1, b"alice", b"secret-1"), here) +
          record(entry_bytes(0, ZHANG_SAN, b""), here))

    write("other_machine.dat", HEADER +
          record(entry_bytes(1, b"alice", b"secret-1"), OTHER_CODE) +
          record(entry_bytes(0, b"bob", b""), OTHER_CODE))

    too_long_account = entry_bytes(1, b"a" * 128, b"pw")
    too_long_third = entry_bytes(0, b"henry", b"", b"12345678")
    write("damaged_records.dat", HEADER +
          raw_record(0, b"") +                                        # 0: n of 0
          record(entry_bytes(1, b"erin", b"pw-erin"), here) +         # 1: good
          record(entry_bytes(1, b"x", b"y"), here, n=600) +           # 2: n above 512
          record(too_long_account, here) +                            # 3: account 128
          record(too_long_third, here) +                              # 4: third 8
          record(entry_bytes(0, b"frank", b""), here) +               # 5: good
          record(entry_bytes(1, b"ivan", b"pw"), here)[:100])         # 6: cut short

    write("legacy_two_accounts.dat",
          legacy_record(legacy_entry(1, b"carol", b"pw-carol")) +
          legacy_record(legacy_entry(0, ZHANG_SAN, b"")))

    write("legacy_damaged.dat",
          raw_record(0, b"") +                                            # 0: n of 0
          legacy_record(legacy_entry(1, b"gina", b"pw-gina")[:200]) +     # 1: 200 bytes
          legacy_record(legacy_entry(1, b"gina", b"pw-gina")) +           # 2: good
          legacy_record(b"\x01\x00\x00\x00" + b"a" * 264) +               # 3: no NUL
          raw_record(40, b"this is not a zlib stream at all........") +   # 4: damaged
          legacy_record(legacy_entry(0, b"hal", b"")) +                   # 5: good
          raw_record(513, b"") +                                          # 6: n above 512
          legacy_record(legacy_entry(0, b"gina2", b"") + b"\x00"))        # 7: 269 bytes


if __name__ == "__main__":
    if "--check" in sys.argv:
        check_tables()
    else:
        main()

#!/usr/bin/env python3
"""Writes the local platform fuzzers' seeds byte by byte from the message tables of the
authentication protocol (never with the platform's own writer): whole client
conversations for auth_session, and request targets for http_request. Run only to change
the seeds deliberately."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def packed(data):
    return bytes([len(data)]) + data


def login_request(account, password):
    return (b'\x00\x00' + struct.pack('<i', 1) + packed(account) + packed(password) +
            packed(b'') + struct.pack('<ii', 6, 0) + b'\x00' + struct.pack('<iiii', 0, 800, 600, 0))


# Message choices of the fuzzer: 0 hello, 1 key request, 2 login request, 3 file list
# request, 4 file request.
def record(choice, payload):
    return bytes([choice]) + struct.pack('<H', len(payload)) + payload


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(os.path.join(HERE, folder, name), 'wb') as f:
        f.write(data)


greeting = record(0, struct.pack('<i', 1)) + record(1, b'')
write('auth', 'whole_login', greeting + record(2, login_request(b'demo', b'pw')) +
      record(3, struct.pack('<i', 0)) + record(4, struct.pack('<H', 1)) +
      record(4, struct.pack('<H', 2)))
write('auth', 'wrong_password', greeting + record(2, login_request(b'demo', b'px')))
write('auth', 'unknown_account', greeting + record(2, login_request(b'nobody', b'pw')))

for name, target in [('home', b''), ('page', b'index.html'), ('help', b'gameintra/go.html'),
                     ('key', b'VudeVori/Games/go.key'), ('game', b'VudeVori/Games/go/go'),
                     ('online', b'online?roomid=1,2,'), ('parent', b'../secret.txt'),
                     ('encoded', b'%2e%2e/secret.txt'), ('link', b'link.txt')]:
    write('http', name, target)

#!/usr/bin/python3
"""A small SOCKS5 proxy that insists on RFC 1929 user/password authentication.

Dante checks such credentials against system accounts, which a test cannot create
without changing the machine; this proxy checks them against its command line instead.
Usage: socks5_auth_proxy.py PORT USER PASSWORD
"""
import socket
import struct
import sys
import threading


def read_exactly(conn, count):
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            raise ConnectionError("client went away")
        data += chunk
    return data


def relay(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    finally:
        try:
            target.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def serve(conn, user, password):
    version, count = read_exactly(conn, 2)
    methods = read_exactly(conn, count)
    if version != 5 or 2 not in methods:
        conn.sendall(b"\x05\xff")
        return
    conn.sendall(b"\x05\x02")
    _, ulen = read_exactly(conn, 2)
    got_user = read_exactly(conn, ulen)
    (plen,) = read_exactly(conn, 1)
    got_password = read_exactly(conn, plen)
    if got_user != user or got_password != password:
        conn.sendall(b"\x01\x01")
        return
    conn.sendall(b"\x01\x00")
    _, command, _, kind = read_exactly(conn, 4)
    if kind == 1:
        host = socket.inet_ntoa(read_exactly(conn, 4))
    elif kind == 3:
        (length,) = read_exactly(conn, 1)
        host = read_exactly(conn, length).decode()
    else:
        conn.sendall(b"\x05\x08\x00\x01\x00\x00\x00\x00\x00\x00")
        return
    (port,) = struct.unpack(">H", read_exactly(conn, 2))
    if command != 1:
        conn.sendall(b"\x05\x07\x00\x01\x00\x00\x00\x00\x00\x00")
        return
    try:
        upstream = socket.create_connection((host, port), timeout=5)
    except OSError:
        conn.sendall(b"\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00")
        return
    upstream.settimeout(None)
    conn.sendall(b"\x05\x00\x00\x01\x7f\x00\x00\x01" + struct.pack(">H", port))
    back = threading.Thread(target=relay, args=(upstream, conn), daemon=True)
    back.start()
    relay(conn, upstream)
    back.join()
    upstream.close()


def handle(conn, user, password):
    try:
        serve(conn, user, password)
    except (OSError, ValueError, ConnectionError):
        pass
    finally:
        conn.close()


def main():
    port, user, password = int(sys.argv[1]), sys.argv[2].encode(), sys.argv[3].encode()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handle, args=(conn, user, password), daemon=True).start()


if __name__ == "__main__":
    main()

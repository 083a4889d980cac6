#!/usr/bin/python3
"""HTTP(S) server for the download and web request tests, with staged faults.

Usage: web_test_server.py PORT ROOT [CERT KEY]
  /files/NAME            the file ROOT/NAME with its length
  /status/CODE           that status with a short body
  /redirect/CODE?to=LOC  that status with Location: LOC
  /loop                  302 to itself, for ever
  /auth                  200 "welcome" for Basic lobby:s3cret, otherwise 401 asking for them
  /headers               the request's Authorization header as the body ("none" without)
  /proxy-auth            407
  /short                 announces 1000 bytes, sends 100 and closes
  /chunked               a complete chunked body (no length)
  /chunked-cut           a chunked body that stops without its last chunk
  /echo                  the request line's path as the body
  /slow                  answers after one second
"""
import http.server
import os
import ssl
import sys
import time
import urllib.parse

GOOD_CREDENTIALS = "bG9iYnk6czNjcmV0"  # base64 of "lobby:s3cret"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        sys.stderr.write("%s\n" % (fmt % args))

    def send_body(self, code, body, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        parts = url.path.split("/")
        query = urllib.parse.parse_qs(url.query)
        if url.path.startswith("/files/"):
            name = os.path.basename(url.path[len("/files/"):])
            path = os.path.join(self.server.root, name)
            if not os.path.isfile(path):
                return self.send_body(404, b"no such file")
            with open(path, "rb") as f:
                return self.send_body(200, f.read())
        if parts[1:2] == ["status"]:
            return self.send_body(int(parts[2]), b"status body")
        if parts[1:2] == ["redirect"]:
            return self.send_body(int(parts[2]), b"", [("Location", query["to"][0])])
        if url.path == "/loop":
            return self.send_body(302, b"", [("Location", "/loop")])
        if url.path == "/auth":
            if self.headers.get("Authorization") == "Basic " + GOOD_CREDENTIALS:
                return self.send_body(200, b"welcome")
            return self.send_body(401, b"who are you", [("WWW-Authenticate", 'Basic realm="t"')])
        if url.path == "/headers":
            return self.send_body(200, self.headers.get("Authorization", "none").encode())
        if url.path == "/proxy-auth":
            return self.send_body(407, b"proxy says no", [("Proxy-Authenticate", 'Basic realm="t"')])
        if url.path == "/short":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"s" * 100)
            self.wfile.flush()
            self.close_connection = True
            return
        if url.path in ("/chunked", "/chunked-cut"):
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for _ in range(3):
                self.wfile.write(b"400\r\n" + b"c" * 1024 + b"\r\n")
            if url.path == "/chunked":
                self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
            self.close_connection = True
            return
        if url.path == "/slow":
            time.sleep(1)
            return self.send_body(200, b"late")
        if url.path == "/echo":
            return self.send_body(200, self.path.encode())
        return self.send_body(404, b"unknown")


def main():
    port, root = int(sys.argv[1]), sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    server.root = root
    if len(sys.argv) >= 5:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

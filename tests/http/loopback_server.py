#!/usr/bin/env python3
"""A loopback HTTP server for the proxy tests: fixed answers per path, plus a log of what it got.

Prints its port on the first line of standard output, then serves until killed."""
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

received = []
lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if status not in (204, 304):
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def raw_header(self, name, value_bytes):
        self._headers_buffer.append(name.encode("latin-1") + b": " + value_bytes + b"\r\n")

    def handle_any(self):
        url = urlparse(self.path)
        query = {k: v[0] for k, v in parse_qs(url.query).items()}
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if url.path != "/log":
            with lock:
                received.append({"path": url.path, "method": self.command, "peer": self.client_address[1],
                                 "headers": [[k.lower(), v] for k, v in self.headers.items()],
                                 "body": body.decode("latin-1")})
        if url.path == "/log":
            with lock:
                self.answer(200, json.dumps(received).encode(), [("Content-Type", "application/json")])
        elif url.path == "/not-found":
            self.answer(404, b'{"error":"missing"}', [("Content-Type", "application/json")])
        elif url.path == "/empty":
            self.answer(204)
        elif url.path == "/cookies":
            self.answer(200, b"ok", [("Set-Cookie", "first=1"), ("Set-Cookie", "second=2")])
        elif url.path == "/non-ascii-header":
            self.send_response(200)
            self.raw_header("X-Latin", b"caf\xe9")
            self.raw_header("X-Plain", b"plain value")
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.wfile.write(b"ok")
        elif url.path == "/latin1":
            self.answer(200, "café über ©".encode("latin-1"), [("Content-Type", "text/plain; charset=ISO-8859-1")])
        elif url.path == "/invalid-utf8":
            self.answer(200, b"ok \xff\xfe end", [("Content-Type", "text/plain")])
        elif url.path == "/echo":
            reply = {"method": self.command, "headers": dict((k.lower(), v) for k, v in self.headers.items()),
                     "body": body.decode("utf-8", "replace")}
            self.answer(200, json.dumps(reply).encode(), [("Content-Type", "application/json")])
        elif url.path == "/redirect":
            self.answer(int(query.get("status", "302")), b"", [("Location", query["to"])])
        elif url.path == "/loop":
            self.answer(302, b"", [("Location", "/loop")])
        elif url.path == "/sized":
            self.answer(200, b"x" * int(query.get("bytes", "2048")), [("Content-Type", "application/json")])
        elif url.path == "/stall":
            time.sleep(float(query.get("seconds", "30")))
            self.answer(200, b"late")
        else:
            self.answer(500, b"no such path")

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = handle_any


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

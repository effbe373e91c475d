#!/usr/bin/env python3
"""A loopback HTTPS file server for download tests.

Usage: tls_file_server.py ROOT CERT KEY
Serves the files under ROOT (a missing one is a real 404) and prints its port on the first line of
standard output. A request whose path starts with /hold/ is accepted and left unanswered until a
file named "release" appears in ROOT; it is then answered 503. Ends when standard input closes.
"""
import http.server
import os
import ssl
import sys
import threading
import time

root, cert, key = sys.argv[1:4]


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(os.path.join(root, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        if self.path.startswith("/hold/"):
            while not os.path.exists(os.path.join(root, "release")):
                time.sleep(0.05)
            self.send_error(503)
            return
        super().do_GET()


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()

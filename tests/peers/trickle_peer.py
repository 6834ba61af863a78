#!/usr/bin/python3
"""tests/peers/trickle_peer.py PORTFILE SECONDS - an HTTP peer on 127.0.0.1 whose answers are
slow by design: every GET is answered with a text whose lines arrive one by one, ten a second,
for SECONDS seconds, so a load of it lasts that long however fast the machine is.

Each line reads "trickle line N of PATH". A request is noted on stdout as "GET PATH" the
moment it arrives (a test waits for that note to know its load has reached the peer), and
"sent PATH N lines" or "gone PATH after N lines" when the answer ends or the client hangs up.
The body has no Content-Length and is ended by the close. The chosen port is written to
PORTFILE.
"""
import http.server
import os
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    seconds = 20.0

    def log_message(self, *args):
        pass

    def do_GET(self):
        print("GET %s" % self.path, flush=True)
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Connection", "close")
        self.end_headers()
        end = time.monotonic() + self.seconds
        n = 0
        try:
            while time.monotonic() < end:
                n += 1
                self.wfile.write(b"trickle line %d of %s\n" % (n, self.path.encode()))
                self.wfile.flush()
                time.sleep(0.1)
        except OSError:
            print("gone %s after %d lines" % (self.path, n), flush=True)
            return
        print("sent %s %d lines" % (self.path, n), flush=True)


def main():
    portfile, seconds = sys.argv[1], float(sys.argv[2])
    Handler.seconds = seconds
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    tmp = portfile + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, portfile)
    server.serve_forever()


if __name__ == "__main__":
    main()

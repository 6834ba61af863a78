#!/usr/bin/python3
"""tests/peers/http_peer.py ROOT PORTFILE - an HTTP peer on 127.0.0.1 for the network tests.

Plain files come from python's http.server (ThreadingHTTPServer over ROOT). Paths below these
prefixes answer by hand, for what http.server does not do:
  /chunked/NAME        NAME in chunks of varying sizes
  /redirect/N/NAME     N relative redirects, then NAME (N = 0 serves it); also to HEAD
  /loop                redirects to itself for ever
  /longlocation        a redirect whose Location is longer than a client holds
  /silent              accepts and never answers
  /broken/NAME         announces NAME's length, sends half, closes
  /brokenchunk         announces a chunk of 1000 bytes, sends 10, closes
  /badchunk            a chunk size that is no number
  /nolength/NAME       NAME without Content-Length, ended by the close
  /echo                200 with the request head as body
  /away/PORT/PATH      redirects to http://127.0.0.1:PORT/PATH; also to HEAD
  /endlesshead         head lines without end, until the client hangs up
  /longhead            a head of 60,000 bytes, then 11,000 bytes of body
  /slowhead            head lines without end, ten a second, until the client hangs up ("gone
                       /slowhead" is noted on stdout then)
  /stall               500 bytes without Content-Length, a 3 s pause, then the rest
  /chunkedlength       "Content-Length: 100" beside a chunked body of 11,000 bytes
  /length/VALUE        "Content-Length: VALUE" and 11,000 bytes, ended by the close
  /longline            a head with a line of 20,000 bytes and a header name of 5,000, then
                       11,000 bytes of body
  /loc/PATH?to=L       redirects with the Location L (URL-decoded) as it stands
  /loc/PATH            any other query: 200 with "reached " and the path asked for as body
The chosen port is written to PORTFILE.
"""
import http.server
import os
import sys
import threading
import time
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def file_bytes(self, name):
        with open(os.path.join(self.directory, name), "rb") as f:
            return f.read()

    def body_bytes(self):
        """11,000 bytes of numbered lines."""
        return b"".join(b"body line %04d .........\n" % i for i in range(440))[:11000]

    def head_only(self, code, headers):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()

    def redirect(self, location):
        self.head_only(302, [("Location", location), ("Content-Length", "0"), ("Connection", "close")])

    def do_GET(self):
        p = self.path
        if p.startswith("/chunked/"):
            data = self.file_bytes(p[len("/chunked/"):])
            self.head_only(200, [("Content-Type", "text/plain"), ("Transfer-Encoding", "chunked"),
                                 ("Connection", "close")])
            pos, step = 0, 1
            while pos < len(data):
                size = min(len(data) - pos, 1 + (step * 7919) % 300000)
                self.wfile.write(b"%x\r\n" % size + data[pos:pos + size] + b"\r\n")
                pos += size
                step += 1
            self.wfile.write(b"0\r\n\r\n")
        elif p.startswith("/redirect/"):
            n, name = p[len("/redirect/"):].split("/", 1)
            if int(n) == 0:
                self.path = "/" + name
                return super().do_GET()
            self.redirect("../%d/%s" % (int(n) - 1, name))
        elif p == "/loop":
            self.redirect("loop")
        elif p == "/longlocation":
            self.redirect("/" + "x" * 400)
        elif p == "/silent":
            time.sleep(30)
        elif p.startswith("/broken/"):
            data = self.file_bytes(p[len("/broken/"):])
            self.head_only(200, [("Content-Type", "text/plain"), ("Content-Length", str(len(data))),
                                 ("Connection", "close")])
            self.wfile.write(data[:len(data) // 2])
        elif p == "/brokenchunk":
            self.head_only(200, [("Transfer-Encoding", "chunked"), ("Connection", "close")])
            self.wfile.write(b"3e8\r\n" + b"y" * 10)
        elif p == "/badchunk":
            self.head_only(200, [("Transfer-Encoding", "chunked"), ("Connection", "close")])
            self.wfile.write(b"zz\r\nabc\r\n0\r\n\r\n")
        elif p.startswith("/nolength/"):
            data = self.file_bytes(p[len("/nolength/"):])
            self.head_only(200, [("Content-Type", "text/plain"), ("Connection", "close")])
            self.wfile.write(data)
        elif p == "/echo":
            body = (self.requestline + "\r\n" + str(self.headers)).encode()
            self.head_only(200, [("Content-Type", "text/plain"), ("Content-Length", str(len(body))),
                                 ("Connection", "close")])
            self.wfile.write(body)
        elif p == "/endlesshead":
            self.send_response(200)
            n = 0
            try:
                while True:
                    self.wfile.write(b"X-Filler-%d: %s\r\n" % (n, b"f" * 60))
                    n += 1
            except OSError:
                pass
        elif p == "/slowhead":
            self.send_response(200)
            self.wfile.flush()
            try:
                for n in range(100000):
                    self.wfile.write(b"X-Slow-%d: %s\r\n" % (n, b"s" * 40))
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                print("gone /slowhead", flush=True)
        elif p == "/longhead":
            body = self.body_bytes()
            self.send_response(200)
            for n in range(600):
                self.send_header("X-Filler-%03d" % n, "f" * 84)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
        elif p == "/stall":
            body = self.body_bytes()
            self.head_only(200, [("Content-Type", "text/plain"), ("Connection", "close")])
            self.wfile.write(body[:500])
            self.wfile.flush()
            time.sleep(3)
            self.wfile.write(body[500:])
        elif p == "/chunkedlength":
            body = self.body_bytes()
            self.head_only(200, [("Content-Type", "text/plain"), ("Content-Length", "100"),
                                 ("Transfer-Encoding", "chunked"), ("Connection", "close")])
            for pos in range(0, len(body), 3000):
                part = body[pos:pos + 3000]
                self.wfile.write(b"%x\r\n" % len(part) + part + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        elif p.startswith("/length/"):
            self.head_only(200, [("Content-Type", "text/plain"), ("Content-Length", p[len("/length/"):]),
                                 ("Connection", "close")])
            self.wfile.write(self.body_bytes())
        elif p.startswith("/away/"):
            port, rest = p[len("/away/"):].split("/", 1)
            self.redirect("http://127.0.0.1:%s/%s" % (port, rest))
        elif p == "/longline":
            body = self.body_bytes()
            self.head_only(200, [("X-Long", "l" * 20000), ("X-" + "n" * 5000, "v"),
                                 ("Content-Type", "text/plain"), ("Content-Length", str(len(body))),
                                 ("Connection", "close")])
            self.wfile.write(body)
        elif p.startswith("/loc/"):
            query = p.partition("?")[2]
            if query.startswith("to="):
                self.redirect(urllib.parse.unquote(query[3:]))
            else:
                body = ("reached %s\n" % p).encode("latin-1")
                self.head_only(200, [("Content-Type", "text/plain"), ("Content-Length", str(len(body))),
                                     ("Connection", "close")])
                self.wfile.write(body)
        else:
            return super().do_GET()
        self.close_connection = True


    def do_HEAD(self):
        # Redirects are answered to HEAD as to GET, without a body.
        p = self.path
        if p.startswith("/redirect/"):
            n, name = p[len("/redirect/"):].split("/", 1)
            if int(n) > 0:
                return self.redirect("../%d/%s" % (int(n) - 1, name))
            self.path = "/" + name
        elif p.startswith("/away/"):
            port, rest = p[len("/away/"):].split("/", 1)
            return self.redirect("http://127.0.0.1:%s/%s" % (port, rest))
        return super().do_HEAD()


def main():
    root, port_file = sys.argv[1], sys.argv[2]
    handler = lambda *a, **k: Handler(*a, directory=root, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()

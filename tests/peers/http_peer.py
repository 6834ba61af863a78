#!/usr/bin/python3
"""tests/peers/http_peer.py ROOT PORTFILE - an HTTP peer on 127.0.0.1 for the network tests.

Plain files come from python's http.server (ThreadingHTTPServer over ROOT). Paths below these
prefixes answer by hand, for what http.server does not do:
  /chunked/NAME        NAME in chunks of varying sizes
  /redirect/N/NAME     N relative redirects, then NAME (N = 0 serves it)
  /loop                redirects to itself for ever
  /longlocation        a redirect whose Location is longer than a client holds
  /silent              accepts and never answers
  /broken/NAME         announces NAME's length, sends half, closes
  /brokenchunk         announces a chunk of 1000 bytes, sends 10, closes
  /badchunk            a chunk size that is no number
  /nolength/NAME       NAME without Content-Length, ended by the close
  /echo                200 with the request head as body
  /away/PORT/PATH      redirects to http://127.0.0.1:PORT/PATH
The chosen port is written to PORTFILE.
"""
import http.server
import os
import sys
import threading
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def file_bytes(self, name):
        with open(os.path.join(self.directory, name), "rb") as f:
            return f.read()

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
        elif p.startswith("/away/"):
            port, rest = p[len("/away/"):].split("/", 1)
            self.redirect("http://127.0.0.1:%s/%s" % (port, rest))
        else:
            return super().do_GET()
        self.close_connection = True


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

#!/usr/bin/python3
"""tests/peers/proxy_peer.py PORTFILE LOGFILE - a forwarding HTTP proxy on 127.0.0.1.

Takes "GET http://host:port/path HTTP/1.1" requests, logs the request line to LOGFILE, sends
"GET /path HTTP/1.1" with the other head lines to host:port and copies the answer back.
"""
import os
import socket
import socketserver
import sys
import threading
import urllib.parse


class Proxy(socketserver.StreamRequestHandler):
    def handle(self):
        first = self.rfile.readline().decode("latin-1").rstrip("\r\n")
        head = []
        while True:
            line = self.rfile.readline()
            if line in (b"\r\n", b"\n", b""):
                break
            head.append(line.decode("latin-1").rstrip("\r\n"))
        with open(self.server.log, "a") as f:
            f.write(first + "\n")
        method, url, version = first.split(" ")
        parts = urllib.parse.urlsplit(url)
        path = parts.path or "/"
        upstream = socket.create_connection((parts.hostname, parts.port or 80))
        lines = ["%s %s %s" % (method, path, version)]
        lines += [h for h in head if not h.lower().startswith("proxy-connection")]
        lines.append("Connection: close")
        upstream.sendall(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1"))
        while True:
            data = upstream.recv(65536)
            if not data:
                break
            self.wfile.write(data)
        upstream.close()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    port_file, log = sys.argv[1], sys.argv[2]
    server = Server(("127.0.0.1", 0), Proxy)
    server.log = log
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()

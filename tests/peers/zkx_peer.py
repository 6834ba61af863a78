#!/usr/bin/python3
"""tests/peers/zkx_peer.py ROOT PORTFILE LOGFILE [VERSION] - an FTP control-connection peer that
speaks the ZKX extension on 127.0.0.1, serving the files of ROOT.

Wire format, as the client expects it:
  greeting  "220 zkx test peer . zkx VERSION ready"
  USER -> 331, PASS -> 230, TYPE I -> 200
  SLST PATH -> "150 ..." , one line per entry "-rw-r--r--t 1 u g SIZE YYYYMMDDHHMMSS NAME"
               (eleventh permission character t text, b binary; d... for folders), "226 ..."
  SGET PATH (bulk) / SOPEN PATH (block) -> "200 ..." CR LF, the meta length (4 bytes, least
      significant first) and the meta block: the size (8 bytes, most significant first), then
      from version 102 on the time and the flags (8 bytes each), below 102 the MD5 digest.
      Version 102+ bulk: the bytes, the 16-byte digest and "226 ..." follow at once.
      Version 102+ block: "SREAD N" sends the next N bytes, "SSUM" the digest, "SCLOSE" "226 ...".
      Below 102 the bytes follow at once.
  The client then answers "OK\\n\\n" or "EE\\n\\n"; each answer and each command is logged.
A path holding "corrupt" gets a wrong digest; one holding "skip" gets a "SKIP 5" block first;
one holding "long" a meta block of 513 bytes; one holding "huge" the size 600,000,000 in its
meta block (the real bytes follow as for any file).
"""
import hashlib
import os
import socketserver
import struct
import sys
import time


class Zkx(socketserver.StreamRequestHandler):
    def log(self, text):
        with open(self.server.log, "a") as f:
            f.write(text + "\n")

    def send(self, data):
        self.wfile.write(data)
        self.wfile.flush()

    def line(self):
        while True:
            raw = self.rfile.readline()
            if not raw:
                return None
            text = raw.decode("latin-1").rstrip("\r\n")
            if text:
                return text

    def handle(self):
        version = self.server.version
        self.send(b"220 zkx test peer . zkx %d ready\r\n" % version)
        while True:
            command = self.line()
            if command is None:
                return
            self.log(command)
            verb, _, arg = command.partition(" ")
            if verb == "USER":
                self.send(b"331 send password\r\n")
            elif verb == "PASS":
                self.send(b"230 logged in\r\n")
            elif verb == "TYPE":
                self.send(b"200 binary\r\n")
            elif verb == "SLST":
                self.listing(arg)
            elif verb in ("SGET", "SOPEN"):
                self.download(arg, verb == "SGET")
            elif verb in ("OK", "EE"):
                pass
            else:
                self.send(b"500 unknown\r\n")

    def listing(self, path):
        folder = os.path.join(self.server.root, path.strip("/").replace("..", "")) if path != "." else self.server.root
        self.send(b"150 listing\r\n")
        for name in sorted(os.listdir(folder)):
            full = os.path.join(folder, name)
            st = os.stat(full)
            stamp = time.strftime("%Y%m%d%H%M%S", time.localtime(st.st_mtime))
            if os.path.isdir(full):
                perm = "drwxr-xr-x-"
            else:
                with open(full, "rb") as f:
                    kind = "b" if b"\0" in f.read(1024) else "t"
                perm = "-rw-r--r--" + kind
            self.send(("%s 1 u g %d %s %s\r\n" % (perm, st.st_size, stamp, name)).encode("latin-1"))
        self.send(b"226 done\r\n")

    def download(self, path, bulk):
        version = self.server.version
        with open(os.path.join(self.server.root, path.strip("/").replace("..", "")), "rb") as f:
            data = f.read()
        digest = hashlib.md5(data).digest()
        if "corrupt" in path:
            digest = bytes([digest[0] ^ 0xFF]) + digest[1:]
        if "skip" in path:
            self.send(b"SKIP 5\r\nxxxxx")
        if version >= 102:
            meta = struct.pack(">QQQ", len(data), int(time.time()), 0)
        else:
            meta = struct.pack(">Q", len(data)) + digest
        if "huge" in path:
            meta = struct.pack(">Q", 600000000) + meta[8:]
        if "long" in path:
            meta = meta + b"\0" * (513 - len(meta))
        self.send(b"200 sending\r\n" + struct.pack("<I", len(meta)) + meta)
        if version < 102:
            self.send(data)
        elif bulk:
            self.send(data + digest + b"226 done\r\n")
        else:
            pos = 0
            while True:
                command = self.line()
                if command is None:
                    return
                self.log(command)
                verb, _, arg = command.partition(" ")
                if verb == "SREAD":
                    n = int(arg)
                    self.send(data[pos:pos + n])
                    pos += n
                elif verb == "SSUM":
                    self.send(digest)
                elif verb == "SCLOSE":
                    self.send(b"226 closed\r\n")
                    break
        answer = self.rfile.read(4)
        self.log("answer " + answer.decode("latin-1").strip())


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    root, port_file, log = sys.argv[1], sys.argv[2], sys.argv[3]
    server = Server(("127.0.0.1", 0), Zkx)
    server.root, server.log = root, log
    server.version = int(sys.argv[4]) if len(sys.argv) > 4 else 102
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""tests/peers/ftp_script_peer.py ROOT PORTFILE LOGFILE - a plain FTP peer on 127.0.0.1 with
passive mode for the faults pyftpdlib never shows, serving the files of ROOT:
  RETR of a name holding "no226" sends the data, then "426 aborted" instead of "226";
  RETR of a name holding "cut" sends the first half of the data, then "426 aborted";
  after a RETR of a name holding "expire" is finished the control connection is closed, as a
  server does when a session times out;
  LIST of "." lists the files of ROOT;
  LIST of any other path sends one entry and then nothing more without closing the data
  connection (a listing that never ends); "gone LIST" is logged once the client has closed it.
Each command is logged to LOGFILE."""
import os
import socket
import socketserver
import sys


class Plain(socketserver.StreamRequestHandler):
    def reply(self, text):
        self.wfile.write(text.encode("latin-1") + b"\r\n")
        self.wfile.flush()

    def handle(self):
        self.reply("220 plain test peer ready")
        passive = None
        while True:
            raw = self.rfile.readline()
            if not raw:
                return
            command = raw.decode("latin-1").rstrip("\r\n")
            with open(self.server.log, "a") as f:
                f.write(command + "\n")
            verb, _, arg = command.partition(" ")
            if verb == "USER":
                self.reply("331 send password")
            elif verb == "PASS":
                self.reply("230 logged in")
            elif verb == "TYPE":
                self.reply("200 binary")
            elif verb == "PASV":
                passive = socket.socket()
                passive.bind(("127.0.0.1", 0))
                passive.listen(1)
                port = passive.getsockname()[1]
                self.reply("227 Entering Passive Mode (127,0,0,1,%d,%d)" % (port // 256, port % 256))
            elif verb == "RETR":
                with open(os.path.join(self.server.root, os.path.basename(arg)), "rb") as f:
                    data = f.read()
                self.reply("150 sending")
                connection, _ = passive.accept()
                connection.sendall(data[:len(data) // 2] if "cut" in arg else data)
                connection.close()
                passive.close()
                if "no226" in arg or "cut" in arg:
                    self.reply("426 aborted")
                else:
                    self.reply("226 done")
                if "expire" in arg:
                    return
            elif verb == "LIST" and arg == ".":
                self.reply("150 listing")
                connection, _ = passive.accept()
                for name in sorted(os.listdir(self.server.root)):
                    full = os.path.join(self.server.root, name)
                    if os.path.isfile(full):
                        line = "-rw-r--r-- 1 user group %d Jun 04 12:00 %s\r\n" % (os.path.getsize(full), name)
                        connection.sendall(line.encode("latin-1"))
                connection.close()
                passive.close()
                self.reply("226 done")
            elif verb == "LIST":
                self.reply("150 listing")
                connection, _ = passive.accept()
                connection.sendall(b"-rw-r--r-- 1 user group 12 Jun 04 12:00 first.txt\r\n")
                while connection.recv(100):
                    pass
                connection.close()
                passive.close()
                with open(self.server.log, "a") as f:
                    f.write("gone LIST\n")
            else:
                self.reply("500 unknown")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    root, port_file, log = sys.argv[1], sys.argv[2], sys.argv[3]
    server = Server(("127.0.0.1", 0), Plain)
    server.root, server.log = root, log
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()

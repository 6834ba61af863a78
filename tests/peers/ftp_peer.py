#!/usr/bin/python3
"""tests/peers/ftp_peer.py ROOT PORTFILE [ADDRESS] - an anonymous, read-only FTP server
(pyftpdlib) on 127.0.0.1 over ROOT, with passive mode. The chosen port is written to PORTFILE.
With ADDRESS its PASV replies name that address instead of its own."""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, port_file = sys.argv[1], sys.argv[2]
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(root)
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.masquerade_address = sys.argv[3] if len(sys.argv) > 3 else None
    server = FTPServer(("127.0.0.1", 0), handler)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.socket.getsockname()[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()

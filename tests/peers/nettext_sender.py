#!/usr/bin/env python3
"""tests/peers/nettext_sender.py - a network-text sender of our own, written from the wire format.

usage: nettext_sender.py PORT [--from ADDR] [--lines N] [--prefix TEXT] [--tagged]
                         [--colour LETTER] [--clear] [--copy] [--resend] [--text TEXT]
                         [--delay MS]

Sends to 127.0.0.1:PORT. Each datagram is a header line
":zmttxt:v100,req<n>[,copy],rt<r>[,cs1[,sc<letter>]],fl" (or ",sl" when it ends inside a line),
optional command lines (":clear"), an empty line and the text. Lines are packed into datagrams of
at most 996 bytes of header and text, each ending at a line end. With --copy every datagram asks
for a reply, which is awaited (1 s, up to five sends with rt 0..4); with --resend every datagram
is sent a second time with the next rt, as a sender does whose reply was lost. Prints the replies
received, one per line, and "sent N" at the end.

With --tagged each numbered line carries its number at both ends and a filler whose length
follows from it: "PREFIX NNNNN <(NNNNN % 40) dashes> NNNNN". A line read while it was being
written shows as a line whose ends or length disagree.
"""
import argparse
import socket
import sys
import time

COLOUR_CODE = b"\x1f"


def build(request, retry, copy, colour, commands, text, ends_line):
    fields = ["v100", "req%d" % request]
    if copy:
        fields.append("copy")
    fields.append("rt%d" % retry)
    if colour:
        fields += ["cs1", "sc" + colour]
    fields.append("fl" if ends_line else "sl")
    head = ":zmttxt:" + ",".join(fields) + "\n"
    for command in commands:
        head += ":" + command + "\n"
    return head.encode("latin-1") + b"\n" + text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("--from", dest="source", default="127.0.0.1")
    parser.add_argument("--lines", type=int, default=0)
    parser.add_argument("--prefix", default="py line ")
    parser.add_argument("--tagged", action="store_true")
    parser.add_argument("--colour", default="")
    parser.add_argument("--clear", action="store_true")
    parser.add_argument("--copy", action="store_true")
    parser.add_argument("--resend", action="store_true")
    parser.add_argument("--text", action="append", default=[])
    parser.add_argument("--delay", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=1.0, help="seconds to wait for a reply")
    args = parser.parse_args()

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((args.source, 0))
    target = ("127.0.0.1", args.port)
    lines = [t.encode("latin-1") + b"\n" for t in args.text]
    if args.tagged:
        lines += [("%s %05d %s %05d\n" % (args.prefix, i + 1, "-" * ((i + 1) % 40), i + 1)).encode("latin-1")
                  for i in range(args.lines)]
    else:
        lines += [("%s%05d\n" % (args.prefix, i + 1)).encode("latin-1") for i in range(args.lines)]

    datagrams = []
    pending = b""
    for line in lines:
        if len(pending) + len(line) > 900:
            datagrams.append(pending)
            pending = b""
        pending += line
    if pending or args.clear:
        datagrams.append(pending)

    request = 0
    for i, text in enumerate(datagrams):
        request += 1
        commands = ["clear"] if args.clear and i == 0 else []
        if args.colour:
            # the first datagram states the colour; the code in the text says it again
            text = COLOUR_CODE + args.colour.encode() + text
        for retry in range(5):
            data = build(request, retry, args.copy, args.colour, commands, text, True)
            sock.sendto(data, target)
            if args.resend:
                sock.sendto(build(request, retry + 1, args.copy, args.colour, commands, text, True), target)
            if not args.copy:
                time.sleep(args.delay / 1000.0)
                break
            sock.settimeout(args.timeout)
            try:
                reply = sock.recv(200)
            except socket.timeout:
                continue
            print(reply.decode("latin-1").replace("\n", "\\n"))
            if args.resend:
                try:
                    print(sock.recv(200).decode("latin-1").replace("\n", "\\n"))
                except socket.timeout:
                    pass
            break
        else:
            print("no reply for request %d" % request)
            return 1
    print("sent %d" % request)
    return 0


if __name__ == "__main__":
    sys.exit(main())

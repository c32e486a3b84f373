"""Holds many idle keep-alive connections open to vlet for bench/run.

    idle_conns.py PORT HEXKEY COUNT READY_FILE [HOLD_SECONDS]

Opens COUNT connections to 127.0.0.1:PORT, sends one signed /font/version request on each and
reads its answer, so every connection sits in keep-alive after a finished exchange. Then writes
the number of connections held to READY_FILE and keeps them open until it is ended or
HOLD_SECONDS (default 300) have passed.
"""

import os
import re
import socket
import sys
import time

from soak_http import get_request, signed_target

PATH = "/font/version"


def is_whole(data: bytes) -> bool:
    head_end = data.find(b"\r\n\r\n")
    if head_end < 0:
        return False
    length = re.search(rb"(?im)^content-length:[ \t]*(\d+)[ \t]*\r?$", data[:head_end])
    if length is None:
        raise OSError("answer without Content-Length")
    return len(data) >= head_end + 4 + int(length.group(1))


def read_answer(sock: socket.socket) -> bytes:
    """The whole answer: its head, then as many bytes as its Content-Length says."""
    data = b""
    while not is_whole(data):
        chunk = sock.recv(4096)
        if not chunk:
            raise OSError("connection closed before the answer")
        data += chunk
        if len(data) > 65536:
            raise OSError("answer too long")
    return data


def main() -> int:
    port, key, count, ready = int(sys.argv[1]), bytes.fromhex(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    hold = float(sys.argv[5]) if len(sys.argv) > 5 else 300.0
    held = []
    for n in range(count):
        sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        sock.sendall(get_request(signed_target(key, PATH)))
        answer = read_answer(sock)
        if not answer.startswith(b"HTTP/1.1 200"):
            print(f"idle_conns: connection {n}: {answer.splitlines()[0]!r}", file=sys.stderr)
            return 1
        held.append(sock)
    with open(ready + ".tmp", "w") as f:
        f.write(f"{len(held)}\n")
    os.replace(ready + ".tmp", ready)
    deadline = time.monotonic() + hold
    while time.monotonic() < deadline:
        time.sleep(0.5)
    return 0


if __name__ == "__main__":
    sys.exit(main())

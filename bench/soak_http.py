"""The client side of the wire for bench/soak: signed targets, and a strict reader of vlet's
HTTP/1.1 answers that refuses anything not well formed (status line, header lines, framing).

A request is sent as raw bytes so that the soak can send malformed ones as easily as good ones.
"""

import hashlib
import hmac
import os
import re
import socket
import time

STATUS_LINE = re.compile(rb"HTTP/1\.1 ([1-5][0-9][0-9]) ([\t\x20-\x7e\x80-\xff]*)")
HEADER_LINE = re.compile(rb"([!#$%&'*+\-.^_`|~0-9A-Za-z]+):[ \t]*([\t\x20-\x7e\x80-\xff]*?)[ \t]*")
HEAD_LIMIT = 64 * 1024


class Malformed(Exception):
    """The answer breaks HTTP/1.1's message syntax or framing."""


class Closed(Exception):
    """The peer closed the connection; `got` says how far the answer had come."""

    def __init__(self, got: str):
        super().__init__(f"connection closed {got}")
        self.got = got


class Answer:
    """One parsed answer: status, reason, header fields (names in lower case), body."""

    def __init__(self, status: int, reason: str, headers: list, body: bytes):
        self.status = status
        self.reason = reason
        self.headers = headers
        self.body = body

    def header(self, name: str):
        """The value of the one field called `name`, or None."""
        values = [v for n, v in self.headers if n == name]
        return values[0] if values else None

    def closes(self) -> bool:
        """The server announced that it closes the connection after this answer."""
        value = self.header("connection") or ""
        return "close" in value.lower()


def signed_target(key: bytes, path: str, extra: str = "", when: float = None) -> str:
    """A target for `path` signed as clients sign it: HMAC-SHA256 (RFC 2104) under the key
    of path, Unix time and random text; `extra` is appended to the query unsigned."""
    t = str(int(time.time() if when is None else when))
    r = os.urandom(8).hex()
    s = hmac.new(key, (path + t + r).encode(), hashlib.sha256).hexdigest()
    return f"{path}?t={t}&r={r}&s={s}{extra}"


def get_request(target: str, method: str = "GET", close: bool = False) -> bytes:
    """A plain request without a body."""
    connection = "close" if close else "keep-alive"
    return f"{method} {target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: {connection}\r\n\r\n".encode()


class Conn:
    """One client connection to 127.0.0.1:port with a read buffer of its own."""

    def __init__(self, port: int, timeout: float = 10.0):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.buf = bytearray()

    def close(self, reset: bool = False) -> None:
        """Closes; with `reset` the kernel sends a TCP reset instead of a FIN (SO_LINGER 0)."""
        if reset:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
        self.sock.close()

    def send(self, data: bytes) -> None:
        self.sock.sendall(data)

    def _fill(self, got: str) -> None:
        chunk = self.sock.recv(1 << 20)
        if not chunk:
            raise Closed(got)
        self.buf += chunk

    def read_line(self, limit: int, got: str) -> bytes:
        """One line ended by CRLF, without it."""
        while True:
            end = self.buf.find(b"\r\n")
            if end >= 0:
                line = bytes(self.buf[:end])
                del self.buf[:end + 2]
                return line
            if len(self.buf) > limit:
                raise Malformed(f"line longer than {limit} bytes")
            self._fill(got)

    def read_exact(self, n: int, got: str) -> bytes:
        """Exactly n bytes; Closed when the peer ends first."""
        while len(self.buf) < n:
            try:
                self._fill(got)
            except Closed as closed:
                closed.got = f"{got} after {len(self.buf)} of {n} body bytes"
                raise
        data = bytes(self.buf[:n])
        del self.buf[:n]
        return data

    def read_some(self, n: int) -> bytes:
        """Up to n bytes of what arrives next (what the buffer holds first)."""
        if not self.buf:
            self._fill("before any byte")
        data = bytes(self.buf[:n])
        del self.buf[:n]
        return data

    def read_answer(self, head_request: bool = False) -> Answer:
        """Reads one whole answer; Malformed or Closed when it is not one."""
        status_line = self.read_line(HEAD_LIMIT, "before the status line")
        matched = STATUS_LINE.fullmatch(status_line)
        if not matched:
            raise Malformed(f"status line {status_line[:80]!r}")
        status = int(matched.group(1))
        headers = self._read_fields()
        body = self._read_body(status, headers, head_request)
        return Answer(status, matched.group(2).decode("latin-1"), headers, body)

    def exchange(self, request: bytes, head_request: bool = False) -> Answer:
        self.send(request)
        return self.read_answer(head_request)

    def _read_fields(self) -> list:
        headers = []
        while True:
            line = self.read_line(HEAD_LIMIT, "inside the head")
            if not line:
                return headers
            matched = HEADER_LINE.fullmatch(line)
            if not matched:
                raise Malformed(f"header line {line[:80]!r}")
            headers.append((matched.group(1).decode().lower(), matched.group(2).decode("latin-1")))

    def _read_body(self, status: int, headers: list, head_request: bool) -> bytes:
        lengths = [v for n, v in headers if n == "content-length"]
        codings = [v for n, v in headers if n == "transfer-encoding"]
        if lengths and codings:
            raise Malformed("both Content-Length and Transfer-Encoding")
        if len(lengths) > 1 or (lengths and not lengths[0].isdigit()):
            raise Malformed(f"Content-Length {lengths}")
        if head_request or status < 200 or status in (204, 304):
            return b""
        if codings:
            if [c.strip().lower() for c in codings] != ["chunked"]:
                raise Malformed(f"Transfer-Encoding {codings}")
            return self._read_chunked()
        if not lengths:
            raise Malformed("an answer with a body but no length")
        return self.read_exact(int(lengths[0]), "inside the body")

    def _read_chunked(self) -> bytes:
        pieces = []
        while True:
            size_line = self.read_line(1024, "inside a chunk size")
            size_text = size_line.split(b";", 1)[0].strip()
            if not re.fullmatch(rb"[0-9A-Fa-f]{1,15}", size_text):
                raise Malformed(f"chunk size {size_line[:40]!r}")
            size = int(size_text, 16)
            if size == 0:
                while self.read_line(HEAD_LIMIT, "inside the trailer"):
                    pass
                return b"".join(pieces)
            pieces.append(self.read_exact(size, "inside a chunk"))
            if self.read_exact(2, "after a chunk") != b"\r\n":
                raise Malformed("chunk not ended by CRLF")

"""The hostile requests of bench/soak: malformed and smuggling-style requests, each with the
answers it may get, decided from RFC 9112 (message syntax and framing) and RFC 9110, and from
how vlet's HTTP layer reads requests (src/http/request_parser.h, connection.cpp, dispatch.cpp).

A case gives the bytes to send, in pieces sent one after the other, and the set of outcomes
that are right: a status code, or "closed" for a connection the server ends unanswered.
"""

from soak_http import signed_target

VERSION = "/font/version"


def _head(key: bytes, fields: str = "", method: str = "GET", line_end: str = "\r\n") -> bytes:
    """A signed /font/version request line with Host and `fields` (each ending in CRLF)."""
    return (f"{method} {signed_target(key, VERSION)} HTTP/1.1{line_end}Host: 127.0.0.1{line_end}"
            f"{fields}{line_end}").encode("latin-1")


def _client_hello() -> bytes:
    """The first bytes of a TLS 1.2/1.3 ClientHello record, as a browser sends to https://."""
    hello = bytes.fromhex("0303") + bytes(32) + b"\x00" + bytes.fromhex("0002c02f0100")
    handshake = b"\x01" + len(hello).to_bytes(3, "big") + hello
    return bytes.fromhex("160301") + len(handshake).to_bytes(2, "big") + handshake


def cases(key: bytes) -> list:
    """(name, pieces, allowed outcomes, why) for every hostile request; signed now."""
    big_fields = "".join(f"X-Fill-{i}: {'a' * 1000}\r\n" for i in range(100))  # about 100 KiB
    huge_fields = "".join(f"X-Fill-{i}: {'a' * 1000}\r\n" for i in range(1100))  # past 1 MiB
    long_target = signed_target(key, VERSION, "&pad=" + "p" * (100 * 1024))
    return [
        ("Content-Length and Transfer-Encoding both",
         [_head(key, "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", "POST") + b"0\r\n\r\n"],
         {400}, "RFC 9112 6.1: a message with both may be an attempt at smuggling"),
        ("two different Content-Lengths",
         [_head(key, "Content-Length: 5\r\nContent-Length: 6\r\n", "POST") + b"hello!"],
         {400}, "RFC 9112 6.3: an invalid length is an unrecoverable error"),
        ("Content-Length with a sign", [_head(key, "Content-Length: -1\r\n", "POST")],
         {400}, "RFC 9112 6.3: not a valid length"),
        ("Transfer-Encoding chunked twice",
         [_head(key, "Transfer-Encoding: chunked, chunked\r\n", "POST") + b"0\r\n\r\n"],
         {400}, "RFC 9112 6.1: chunked must not be applied more than once"),
        ("Transfer-Encoding not ending in chunked",
         [_head(key, "Transfer-Encoding: gzip\r\n", "POST")],
         {400}, "RFC 9112 6.3: the request body length cannot be known"),
        ("space between field name and colon",
         [_head(key, "Content-Length : 5\r\n", "POST") + b"hello"],
         {400}, "RFC 9112 5.1: must be rejected with 400"),
        ("obs-fold header continuation", [_head(key, "X-Folded: one\r\n two\r\n")],
         {400, 200}, "RFC 9112 5.2: reject with 400, or read the fold as a space"),
        ("bare LF line ends", [_head(key, "X-Any: 1\n", line_end="\n")],
         {400, 200}, "RFC 9112 2.2: a recipient may take a lone LF as a line end"),
        ("NUL in a header value", [_head(key, "X-Nul: a\x00b\r\n")],
         {400, 200}, "RFC 9110 5.5: reject, or replace the NUL with a space"),
        ("chunk size of 2^64",
         [_head(key, "Transfer-Encoding: chunked\r\n", "POST") + b"10000000000000000\r\n"],
         {400}, "RFC 9112 7.1: a chunk size that overflows must not wrap around"),
        ("chunk size of 20 hex digits",
         [_head(key, "Transfer-Encoding: chunked\r\n", "POST") + b"FFFFFFFFFFFFFFFFFFFF\r\n"],
         {400}, "RFC 9112 7.1: as above"),
        ("absolute-form target",
         [f"GET http://127.0.0.1{signed_target(key, VERSION)} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode()],
         {200}, "RFC 9112 3.2.2: a server must accept the absolute form"),
        ("bad percent escapes in the path",
         [f"GET /font/ver%zz%2{signed_target(key, VERSION)[len(VERSION):]} HTTP/1.1\r\nHost: x\r\n\r\n".encode()],
         {400}, "RFC 3986 2.1: % must be followed by two hex digits"),
        ("a method of 1 KiB", [_head(key, method="M" * 1024)],
         {200}, "a method is any token; vlet answers every method alike"),
        ("100 KiB of header fields", [_head(key, big_fields)],
         {200}, "within vlet's 1 MiB head limit: a valid request"),
        ("over 1 MiB of header fields", [_head(key, huge_fields)],
         {431}, "past vlet's 1 MiB head limit"),
        ("a request line of 100 KiB",
         [f"GET {long_target} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode()],
         {200}, "within vlet's head limit; the padding is outside the signature"),
        ("HTTP/0.9 style request line", [b"GET /font/version\r\n\r\n"],
         {400}, "RFC 9112 2.3: HTTP/0.9 is not spoken; the line lacks a version"),
        ("an unknown HTTP version",
         [f"GET {signed_target(key, VERSION)} HTTP/2.0\r\nHost: x\r\n\r\n".encode()],
         {400, 505}, "RFC 9110 15.6.6: 505 or 400 for a major version not spoken"),
        ("garbage bytes", [bytes(range(256)) * 4],
         {400}, "not a request line"),
        ("TLS ClientHello", [_client_hello()],
         {400}, "a TLS client on the plain port"),
    ]

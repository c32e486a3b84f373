"""The change stream of vlet measured, for bench/event_stream.

    event_stream.py --vlet BIN --font FONT [--writes N] [--streams N] [--idle SECONDS]

Starts vlet over empty font directories of its own. Then:
- delay: N times, writes FONT into the user font directory under a new name (opened, written
  in two pieces, closed) and times from the close to the `fonts` event that names the file, on
  one stream opened before; prints the median, p99 and largest;
- idle streams: the service's VmRSS with no stream open, then with N streams open, each past
  its `ready`, and the processor time the service used over SECONDS while they stayed idle.
Ends the service by its pid on every way out.
"""

import argparse
import json
import os
import shutil
import socket
import statistics
import tempfile
import time

from soak_http import get_request, signed_target
from soak_service import Service

PATIENCE = 30.0  # the longest wait for one event: a hang guard, not a measure


class Stream:
    """One /font/events stream, read event by event."""

    def __init__(self, port: int, key: bytes):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=PATIENCE)
        self.sock.sendall(get_request(signed_target(key, "/font/events")))
        self.buf = b""
        head = self._read_until(b"\r\n\r\n")
        if not head.startswith(b"HTTP/1.1 200"):
            raise RuntimeError(f"the stream was refused: {head[:200]!r}")

    def _read_until(self, end: bytes) -> bytes:
        while end not in self.buf:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise RuntimeError("the service closed the stream")
            self.buf += chunk
        part, self.buf = self.buf.split(end, 1)
        return part

    def next_event(self):
        """The next event as (type, data); comments are skipped."""
        while True:
            block = self._read_until(b"\n\n").decode()
            fields = {}
            for line in block.split("\n"):
                if line.startswith(":") or ":" not in line:
                    continue
                name, value = line.split(":", 1)
                fields[name] = value[1:] if value.startswith(" ") else value
            if "data" in fields:
                return fields.get("event", "message"), fields["data"]

    def close(self) -> None:
        self.sock.close()


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def measure_delay(service, user_dir, font_bytes, writes):
    stream = Stream(service.port, service.key)
    try:
        kind, _ = stream.next_event()
        if kind != "ready":
            raise RuntimeError(f"the first event is {kind}, not ready")
        delays = []
        half = len(font_bytes) // 2
        for i in range(writes):
            path = os.path.join(user_dir, f"delay-{i}.ttf")
            with open(path, "wb") as out:
                out.write(font_bytes[:half])
                out.flush()
                out.write(font_bytes[half:])
            closed = time.monotonic()
            while True:
                kind, data = stream.next_event()
                if kind == "fonts" and path in json.loads(data).get("Changed", []):
                    break
            delays.append(time.monotonic() - closed)
        return delays
    finally:
        stream.close()


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure_idle_streams(service, count, idle_seconds):
    before = service.status_kib("VmRSS")
    streams = []
    try:
        for _ in range(count):
            streams.append(Stream(service.port, service.key))
        for stream in streams:
            kind, _ = stream.next_event()
            if kind != "ready":
                raise RuntimeError(f"a stream's first event is {kind}, not ready")
        with_streams = service.status_kib("VmRSS")
        cpu_before = cpu_seconds(service.pid)
        time.sleep(idle_seconds)
        cpu = cpu_seconds(service.pid) - cpu_before
        after_idle = service.status_kib("VmRSS")
        if not service.alive():
            raise RuntimeError("the service ended while the streams were open")
        return before, with_streams, after_idle, cpu
    finally:
        for stream in streams:
            stream.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vlet", required=True)
    parser.add_argument("--font", required=True)
    parser.add_argument("--writes", type=int, default=100)
    parser.add_argument("--streams", type=int, default=1000)
    parser.add_argument("--idle", type=float, default=20.0)
    options = parser.parse_args()
    font_bytes = open(options.font, "rb").read()
    work = tempfile.mkdtemp(prefix="vlet-events-bench-")
    service = None
    try:
        windir = os.path.join(work, "windows")
        localappdata = os.path.join(work, "local")
        user_dir = os.path.join(localappdata, "Microsoft", "Windows", "Fonts")
        os.makedirs(os.path.join(windir, "Fonts"))
        os.makedirs(user_dir)
        service = Service(options.vlet, work, windir, localappdata)

        delays = measure_delay(service, user_dir, font_bytes, options.writes)
        print(f"delay from close to event, {len(delays)} writes: "
              f"median {statistics.median(delays) * 1000:.0f} ms, "
              f"p99 {percentile(delays, 0.99) * 1000:.0f} ms, "
              f"largest {max(delays) * 1000:.0f} ms")

        before, with_streams, after_idle, cpu = measure_idle_streams(
            service, options.streams, options.idle)
        growth = with_streams - before
        print(f"{options.streams} idle streams: VmRSS {before} KiB without them, "
              f"{with_streams} KiB with them (+{growth / 1024:.1f} MiB, "
              f"{growth / options.streams:.1f} KiB each), {after_idle} KiB after "
              f"{options.idle:.0f} s idle; processor time over those {options.idle:.0f} s: "
              f"{cpu:.2f} s")
    finally:
        if service is not None:
            service.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Every face of every collection of Debian's fonts-noto-cjk through /font/face, checked with
fontTools against the same face inside the collection; then the largest member's extraction
timed against downloading its whole collection through /font/file, side by side in turns.

Usage (as root, from the repository's root, after a build):
    /usr/bin/python3 bench/extract_collections.py [--vlet build/src/service/vlet] [--rounds 7]

It installs fonts-noto-cjk when missing, runs itself again inside a network namespace of its
own (so the service's fixed ports meet nobody else's), starts the service with a random key
over a system font directory that holds links to the collections only, and stops it by pid.
Debian's python3 is needed for its python3-fonttools.
"""

import argparse
import hashlib
import hmac
import http.client
import io
import os
import secrets
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
from pathlib import Path

from fontTools.ttLib import TTFont

PACKAGE = "fonts-noto-cjk"
WHOLE_FONT_SUM = 0xB1B0AFBA


def installed_collections():
    status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE],
                            capture_output=True, text=True)
    if "install ok installed" not in status.stdout:
        print(f"installing {PACKAGE}", file=sys.stderr)
        subprocess.run(["apt-get", "update", "-qq", "-o", "DPkg::Lock::Timeout=600"], check=True)
        subprocess.run(["apt-get", "install", "-y", "-qq",
                        "-o", "DPkg::Lock::Timeout=600", PACKAGE], check=True,
                       env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})
    files = subprocess.run(["dpkg", "-L", PACKAGE], capture_output=True, text=True,
                           check=True).stdout.split()
    return sorted(Path(f) for f in files if f.endswith(".ttc") and Path(f).is_file())


def first_service_port(executable):
    """The first port the service tries, from vlet_release.py, which CMake writes into the build
    tree that holds `executable` (BUILD/src/service/vlet)."""
    sys.path.insert(0, str(Path(executable).parent.parent / "release" / "python"))
    import vlet_release
    return vlet_release.PORTS[0]


class Service:
    """The built service over a system font directory of links to `collections`, on its first
    port (free in the network namespace of this run)."""

    def __init__(self, executable, root, collections):
        self.port = first_service_port(executable)
        fonts = root / "windows" / "Fonts"
        fonts.mkdir(parents=True)
        for path in collections:
            (fonts / path.name).symlink_to(path)
        (root / "local").mkdir()
        work = root / "work"
        work.mkdir()
        self.key = secrets.token_hex(16)
        env = {"PATH": "/usr/bin:/bin", "HOME": str(root), "VLET_SIGN_KEY": self.key,
               "windir": str(root / "windows"), "localappdata": str(root / "local")}
        self.process = subprocess.Popen([executable], cwd=work, env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while True:
            if self.process.poll() is not None:
                raise SystemExit(f"the service ended with status {self.process.returncode}")
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                if time.monotonic() > deadline:
                    raise SystemExit("the service does not listen")
                time.sleep(0.05)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def get(self, path, name, value):
        """Status, headers and body of a signed GET."""
        t = str(int(time.time()))
        r = secrets.token_hex(8)
        s = hmac.new(bytes.fromhex(self.key), (path + t + r).encode(), hashlib.sha256).hexdigest()
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
        try:
            query = f"{name}={urllib.parse.quote(value, safe='')}&t={t}&r={r}&s={s}"
            connection.request("GET", f"{path}?{query}")
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()


def face_count(path):
    with open(path, "rb") as f:
        return struct.unpack(">I", f.read(12)[8:12])[0]


def names(font):
    return sorted((r.nameID, r.platformID, r.platEncID, r.langID, r.toUnicode())
                  for r in font["name"].names)


def classes(font):
    os2 = font["OS/2"]
    return os2.usWeightClass, os2.usWidthClass, os2.fsSelection, font["head"].macStyle


def check_face(service, path, index):
    """Problems with face index of path as the route sends it; empty when none."""
    inside = TTFont(path, fontNumber=index, lazy=True)
    postscript = inside["name"].getDebugName(6)
    status, headers, body = service.get("/font/face", "ps", postscript)
    if status != 200:
        return postscript, 0, [f"status {status}: {body.decode(errors='replace').strip()}"]
    problems = []
    cff = "CFF " in inside
    expected_type = "font/otf" if cff else "font/ttf"
    if headers.get("Content-Type") != expected_type:
        problems.append(f"type {headers.get('Content-Type')}")
    if headers.get("Content-Length") != str(len(body)):
        problems.append(f"length {headers.get('Content-Length')} for {len(body)} bytes")
    disposition = f"attachment; filename={postscript}.{'otf' if cff else 'ttf'}"
    if headers.get("Content-Disposition") != disposition:
        problems.append(f"disposition {headers.get('Content-Disposition')}")
    if sum(struct.unpack(f">{len(body) // 4}I", body)) & 0xFFFFFFFF != WHOLE_FONT_SUM:
        problems.append("the whole font does not sum to 0xB1B0AFBA")
    alone = TTFont(io.BytesIO(body), checkChecksums=2, lazy=True)
    try:
        for tag in alone.reader.keys():
            alone.reader[tag]
    except AssertionError as error:
        problems.append(str(error))
    if sorted(alone.keys()) != sorted(inside.keys()):
        problems.append("tables differ")
    if names(alone) != names(inside):
        problems.append("names differ")
    if classes(alone) != classes(inside):
        problems.append("classes differ")
    if alone["maxp"].numGlyphs != inside["maxp"].numGlyphs:
        problems.append("glyph counts differ")
    return postscript, len(body), problems


def timed_get(service, path, name, value):
    start = time.perf_counter()
    status, _, body = service.get(path, name, value)
    elapsed = time.perf_counter() - start
    if status != 200:
        raise SystemExit(f"{path}?{name}={value}: status {status}")
    return elapsed, len(body)


def run(arguments):
    collections = installed_collections()
    with tempfile.TemporaryDirectory(prefix="vlet-extract-") as temp:
        service = Service(arguments.vlet, Path(temp), collections)
        try:
            checked, failed, largest = 0, 0, None
            for path in collections:
                for index in range(face_count(path)):
                    postscript, size, problems = check_face(service, path, index)
                    checked += 1
                    if problems:
                        failed += 1
                    verdict = "ok" if not problems else "FAIL " + "; ".join(problems)
                    print(f"{path.name} face {index}: {postscript} {size} bytes {verdict}")
                    if largest is None or size > largest[2]:
                        largest = (path, postscript, size)
            print(f"faces checked: {checked}, failed: {failed}")

            path, postscript, _ = largest
            face_times, file_times = [], []
            for _ in range(arguments.rounds):
                face_seconds, face_bytes = timed_get(service, "/font/face", "ps", postscript)
                file_seconds, file_bytes = timed_get(service, "/font/file", "fn", path.name)
                face_times.append(face_seconds)
                file_times.append(file_seconds)
            print(f"largest member: {postscript} of {path.name}, {arguments.rounds} rounds "
                  "in turns, fresh connection each")
            print(f"{'request':<40} {'bytes':>10} {'median ms':>10} {'min ms':>8} {'max ms':>8}")
            for label, size, times in (
                    (f"/font/face?ps={postscript}", face_bytes, face_times),
                    (f"/font/file?fn={path.name}", file_bytes, file_times)):
                print(f"{label:<40} {size:>10} {statistics.median(times) * 1e3:>10.1f} "
                      f"{min(times) * 1e3:>8.1f} {max(times) * 1e3:>8.1f}")
            ratio = statistics.median(face_times) / statistics.median(file_times)
            print(f"median face / median file: {ratio:.2f}")
            return 1 if failed else 0
        finally:
            service.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vlet", default="build/src/service/vlet")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--in-namespace", action="store_true", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    arguments.vlet = str(Path(arguments.vlet).resolve())
    if not arguments.in_namespace:
        command = ["unshare", "-n", sys.executable, __file__, "--in-namespace",
                   "--vlet", arguments.vlet, "--rounds", str(arguments.rounds)]
        return subprocess.run(command).returncode
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    return run(arguments)


if __name__ == "__main__":
    sys.exit(main())

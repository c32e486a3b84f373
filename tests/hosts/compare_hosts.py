#!/usr/bin/env python3
"""Starts the Linux build and the Windows build (under Wine) of vlet, one after the other, over
the same font directories, and checks that they answer alike: /font/list with the same records
(each path compared below its font directory, since the two hosts write paths differently)
and /font/file with the same bytes and headers for every listed face, asked for by file name
and by full path; /font/face and /font/details for every listed face asked for inside its file
(fn, the record's Path), and found by the list's rules for the faces of the undamaged fixtures
(each such request walks and reads every font file). The details are compared as JSON with
their Path below its font directory.

Besides the committed fixtures, the font directories hold damaged copies of a few of them,
made here by bench/damaged_fonts.py: every table in turn cut, past the end, missing or
zeroed, and other version tags, each copy renamed so that no two share a face name. Both hosts
must open the same faces of each.

Usage: compare_hosts.py LINUX_VLET WINDOWS_VLET_EXE WINE_LOADER FONTS_DIR
Exits 0 when they agree; otherwise prints each difference and exits 1.
"""

import hashlib
import hmac
import importlib.util
import json
import os
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

PORTS = (31248, 32496, 34992, 39984, 49968)
START_PATIENCE_SECONDS = 60
# Headers both hosts must send alike on a font file; Date differs by nature.
FILE_HEADERS = ("Content-Type", "Content-Length", "Content-Disposition",
                "Access-Control-Allow-Origin")

# Where each fixture goes: the system directory, the user directory, and a folder below one,
# so that the walk, the replacement of system faces by user faces and the lookup by name all
# take part. Broken fixtures are included: both hosts must leave out the same files.
SYSTEM_FONTS = ("sans-regular.ttf", "sans-bold.ttf", "serif-italic.otf", "trio.ttc",
                "trio-broken-third.ttc", "condensed-light-oblique.ttf", "cff-no-postscript.otf",
                "mac-roman-only.ttf", "markup-names.ttf", "no-os2.ttf", "no-postscript.ttf",
                "non-english-only.ttf", "typographic-family.ttf", "weight-class-small.ttf",
                "weight-zero-macstyle-bold.ttf", "empty-family.ttf", "truncated.ttf",
                "random-bytes.ttf", "not-a-font.ttf", "empty.ttf", "short-ttf-magic.ttf",
                "variable-two-axes.ttf", "variable-cff2.otf", "localized-names.ttf",
                "colour-stubs.ttf", "cmap-overlap.ttf", "variable-damaged-fvar.ttf")
USER_FONTS = ("clash-one.ttf", "clash-two.ttf", "clash-three.ttf")
NESTED_FONTS = (("Sub Folder", "sans-regular.ttf", "Sans Copy.TTF"),)
# The fixtures whose damaged copies go into the system directory's folder DAMAGED_FOLDER: a
# TrueType font, a CFF font and a collection (damaged in its first face). Of the cuts at every
# sixteenth only a few are kept; the cuts at and inside each table cover the rest.
DAMAGED_SOURCES = ("sans-regular.ttf", "serif-italic.otf", "trio.ttc")
DAMAGED_FOLDER = "Damaged"
KEPT_CUTS = ("cut-4of16", "cut-8of16", "cut-12of16")
# Every fixture's names begin with this word; each damaged copy has it replaced by one of the
# same length of its own, in place, so that the damage stays as it was made.
NAME_WORD = b"Fixture"

# Files that Wine's DirectWrite reads differently from FreeType, with the reason; their
# differences are shown but do not fail the check. Wine makes no face of a font whose family
# name is empty, where FreeType and Windows itself do.
KNOWN_WINE_DIFFERENCES = {"empty-family.ttf"}


def load_damage_generator():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench",
                        "damaged_fonts.py")
    found = importlib.util.spec_from_file_location("damaged_fonts", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def renamed(font, number):
    """font with NAME_WORD replaced, in ASCII and in UTF-16, by a word of its own."""
    word = ("D%06d" % number).encode()
    font = font.replace(NAME_WORD, word)
    return font.replace(NAME_WORD.decode().encode("utf-16-be"), word.decode().encode("utf-16-be"))


def lay_out_damaged_fonts(fonts_dir, folder):
    generator = load_damage_generator()
    os.makedirs(folder)
    number = 0
    for source in DAMAGED_SOURCES:
        with open(os.path.join(fonts_dir, source), "rb") as font:
            original = font.read()
        stem, extension = os.path.splitext(source)
        for label, data in generator.variants(original):
            if label.startswith("cut-") and "of16" in label and label not in KEPT_CUTS:
                continue
            number += 1
            with open(os.path.join(folder, "%s-%s%s" % (stem, label, extension)), "wb") as out:
                out.write(renamed(data, number))
    return number


def lay_out_fonts(fonts_dir, root):
    system = os.path.join(root, "windir", "Fonts")
    user = os.path.join(root, "local", "Microsoft", "Windows", "Fonts")
    for folder, names in ((system, SYSTEM_FONTS), (user, USER_FONTS)):
        os.makedirs(folder)
        for name in names:
            shutil.copyfile(os.path.join(fonts_dir, name), os.path.join(folder, name))
    for sub, fixture, name in NESTED_FONTS:
        os.makedirs(os.path.join(user, sub))
        shutil.copyfile(os.path.join(fonts_dir, fixture), os.path.join(user, sub, name))
    print("%d damaged copies" % lay_out_damaged_fonts(fonts_dir,
                                                      os.path.join(system, DAMAGED_FOLDER)))
    return system, user


def signed_url(port, path, key, query=None):
    t = str(int(time.time()))
    r = secrets.token_hex(8)
    s = hmac.new(key, (path + t + r).encode(), hashlib.sha256).hexdigest()
    params = dict(query or {})
    params.update(t=t, r=r, s=s)
    return "http://127.0.0.1:%d%s?%s" % (port, path, urllib.parse.urlencode(params))


def fetch(url):
    """Status, headers and body of a GET; errors answered by the service count as answers."""
    try:
        with urllib.request.urlopen(url, timeout=30) as response:
            return response.status, response.headers, response.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers, error.read()


def find_service(key, process):
    """The port on which a service with our key answers, once it does."""
    deadline = time.monotonic() + START_PATIENCE_SECONDS
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError("the service ended with status %d before answering"
                               % process.returncode)
        for port in PORTS:
            try:
                status, _, body = fetch(signed_url(port, "/font/version", key))
            except (urllib.error.URLError, ConnectionError, OSError):
                continue
            if status == 200 and body == b'"v1.0.2"':
                return port
        time.sleep(0.2)
    raise RuntimeError("the service did not answer within %d s" % START_PATIENCE_SECONDS)


def disposition_of(name):
    """The Content-Disposition the service sends for a download asked for as name."""
    name = "".join("_" if ord(c) < 0x20 or c == "\x7f" else c for c in name)
    if not any(c in ';"\\ ' or ord(c) > 0x7f for c in name):
        return "attachment; filename=" + name
    stand_in = "".join("_" if c in '"\\' or ord(c) > 0x7f else c for c in name)
    encoded = urllib.parse.quote(name.encode(), safe="!#$&+-.^_`|~")
    return 'attachment; filename="%s"; filename*=UTF-8\'\'%s' % (stand_in, encoded)


def relative_path(path, font_dirs):
    """The path below its font directory, '/'-separated, and which directory it was."""
    unified = path.replace("\\", "/")
    for index, folder in enumerate(font_dirs):
        prefix = folder.replace("\\", "/").rstrip("/") + "/"
        if unified.lower().startswith(prefix.lower()):
            return index, unified[len(prefix):]
    return None, unified


def face_answers(port, key, record, font_dirs, with_file):
    """/font/face and /font/details of the record's face, inside its file when with_file."""
    query = {"ps": record["PostScript"]}
    if with_file:
        query["fn"] = record["Path"]
    status, headers, content = fetch(signed_url(port, "/font/face", key, query))
    face = {"status": status, "sha256": hashlib.sha256(content).hexdigest()}
    face.update({h: headers.get(h) for h in FILE_HEADERS})
    if status != 200:
        # An error that names the file ("extract face 0 of PATH: ...") names it the host's way.
        face = {"status": status, "body": content.decode().replace(record["Path"], "<Path>")}
    status, headers, content = fetch(signed_url(port, "/font/details", key, query))
    details = {"status": status, "Content-Type": headers.get("Content-Type")}
    if status == 200:
        described = json.loads(content)
        described["Path"] = relative_path(described["Path"], font_dirs)
        details["body"] = described
    else:
        details["body"] = content.decode()
    return face, details


def ask(command, env, cwd, key, font_dirs):
    """Everything one host answers: its records by face, and the file, face and details
    answers by request."""
    process = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL)
    try:
        port = find_service(key, process)
        status, _, body = fetch(signed_url(port, "/font/list", key))
        if status != 200:
            raise RuntimeError("/font/list answered %d: %r" % (status, body[:200]))
        records = {}
        files = {}
        for record in json.loads(body):
            directory, below = relative_path(record["Path"], font_dirs)
            face = dict(record, Path=(directory, below))
            records[(record["FamilyName"], record["PostScript"])] = face
            for how, name in (("by name", record["FileName"]), ("by path", record["Path"])):
                status, headers, content = fetch(
                    signed_url(port, "/font/file", key, {"fn": name}))
                answer = {"status": status, "sha256": hashlib.sha256(content).hexdigest()}
                answer.update({h: headers.get(h) for h in FILE_HEADERS})
                # The download is named as it was asked for: by path, a path of the host's.
                if answer["Content-Disposition"] == disposition_of(name):
                    answer["Content-Disposition"] = "attachment; filename=<as asked>"
                files[(how, below)] = answer
            undamaged = not below.startswith(DAMAGED_FOLDER + "/")
            for how, with_file in (("in its file", True), ("by the list", False)):
                if not with_file and not undamaged:
                    continue
                face, details = face_answers(port, key, record, font_dirs, with_file)
                name = (record["FamilyName"], record["PostScript"])
                files[("face " + how, below) + name] = face
                files[("details " + how, below) + name] = details
        # A name that matches nothing: the same error text on both hosts.
        status, _, content = fetch(signed_url(port, "/font/file", key, {"fn": "No Such.ttf"}))
        files[("missing", "No Such.ttf")] = {"status": status, "body": content.decode()}
        return records, files
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def file_of(what, name, answer):
    if what == "face":
        return answer["FileName"]
    return os.path.basename(name[1])


def differences(linux, windows, what):
    found = []
    for name in sorted(set(linux) | set(windows), key=repr):
        if linux.get(name) != windows.get(name):
            answer = linux.get(name) or windows.get(name)
            if file_of(what, name, answer) in KNOWN_WINE_DIFFERENCES:
                print("known under Wine: %s %r" % (what, name))
                continue
            found.append("%s %r:\n  Linux:   %r\n  Windows: %r"
                         % (what, name, linux.get(name), windows.get(name)))
    return found


def windows_path(path):
    """Wine shows the Linux file system as drive Z:."""
    return "Z:" + path.replace("/", "\\")


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    linux_vlet, windows_vlet, fonts_dir = (os.path.abspath(p) for p in
                                           (sys.argv[1], sys.argv[2], sys.argv[4]))
    wine = sys.argv[3]
    key = secrets.token_bytes(16)
    with tempfile.TemporaryDirectory(prefix="vlet-hosts-") as root:
        system, user = lay_out_fonts(fonts_dir, root)
        answers = {}
        for host in ("Linux", "Windows"):
            cwd = os.path.join(root, host)
            os.makedirs(cwd)
            env = dict(os.environ, VLET_SIGN_KEY=key.hex())
            if host == "Linux":
                command = [linux_vlet]
                dirs = (system, user)
                env.update(windir=os.path.join(root, "windir"),
                           localappdata=os.path.join(root, "local"))
            else:
                # Wine sets "windir" and "localappdata" itself, over what it inherits, so they
                # are set inside Windows, by the command interpreter that starts the service.
                dirs = (windows_path(system), windows_path(user))
                command = [wine, "cmd", "/c",
                           "set windir=%s&& set localappdata=%s&& %s"
                           % (windows_path(os.path.join(root, "windir")),
                              windows_path(os.path.join(root, "local")),
                              windows_path(windows_vlet))]
            try:
                answers[host] = ask(command, env, cwd, key, dirs)
            finally:
                if host == "Windows":
                    # Ending the interpreter leaves the service it started: end both with
                    # the Wine server of this prefix.
                    subprocess.run(["wineserver", "-k"], env=env, check=False)
            print("%s: %d faces, %d file answers" % (host, len(answers[host][0]),
                                                     len(answers[host][1])))
        linux, windows = answers["Linux"], answers["Windows"]
        if not linux[0]:
            print("the Linux service listed no face: the comparison would prove nothing")
            return 1
        found = (differences(linux[0], windows[0], "face")
                 + differences(linux[1], windows[1], "file"))
        for difference in found:
            print(difference)
        if found:
            print("%d differences between the hosts" % len(found))
            return 1
        print("both hosts answer alike")
        return 0


if __name__ == "__main__":
    sys.exit(main())

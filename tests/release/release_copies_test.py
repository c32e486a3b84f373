"""The copies of the release's version and of the service's ports that cannot be written by
CMake agree with it: the JavaScript module and its package.json, which sites copy and load as
they are, and the documents that state them for a reader. A release that changes either in the
top-level CMakeLists.txt fails here until every copy says the same.

Run by CTest: release_copies_test.py SOURCE_DIR, with vlet_release (written by CMake into
BUILD/src/release/python) on PYTHONPATH.
"""

import json
import re
import sys
import unittest
from pathlib import Path

import vlet_release

SOURCE_DIR = Path(sys.argv[1]).resolve()
# What a reader is told about the release as it is. docs/performance.md and bench/README.md keep
# dated runs, which name the version measured then.
DOCUMENTS = ["README.md", "docs/architecture.md", "docs/building.md", "docs/clients.md",
             "docs/protocol.md", "docs/testing.md", "docs/windows.md", "clients/js/README.md",
             "clients/js/vlet.d.ts", "packaging/windows/README.txt"]
VERSION = r"(\d+\.\d+\.\d+)"
# The ways a document names vlet's version: "v1.0.2", "version 1.0.2", the packages' file names.
VERSION_MENTIONS = [re.compile(r"\bv" + VERSION + r"\b"),
                    re.compile(r"\bversion " + VERSION + r"\b"),
                    re.compile(r"\bvlet[_-]" + VERSION + r"[_-]"),
                    re.compile(r"\bvlet-setup-" + VERSION + r"\.exe\b")]
# A list of three or more ports, as "31248, 32496, 34992" or "34992,\n39984 and 49968".
PORT_LIST = re.compile(r"\b\d{5}(?:(?:,\s+|\s+and\s+)\d{5}\b){2,}")


def read(relative):
    return (SOURCE_DIR / relative).read_text(encoding="utf-8")


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


class JavaScriptClient(unittest.TestCase):
    def test_default_ports_are_the_services(self):
        source = read("clients/js/vlet.js")
        found = re.findall(r"export const DEFAULT_PORTS = Object\.freeze\(\[([^\]]*)\]\);", source)
        self.assertEqual(len(found), 1, "vlet.js declares DEFAULT_PORTS once")
        ports = tuple(int(port) for port in found[0].split(","))
        self.assertEqual(ports, vlet_release.PORTS)

    def test_package_version_is_the_release(self):
        package = json.loads(read("clients/js/package.json"))
        self.assertEqual(package["version"], vlet_release.VERSION)


class Documents(unittest.TestCase):
    def test_every_version_named_is_the_release(self):
        for document in DOCUMENTS:
            text = read(document)
            for mention in VERSION_MENTIONS:
                for match in mention.finditer(text):
                    with self.subTest(document=document, line=line_of(text, match.start())):
                        self.assertEqual(match.group(1), vlet_release.VERSION, match.group(0))

    def test_every_list_of_ports_is_the_services(self):
        for document in DOCUMENTS:
            text = read(document)
            for match in PORT_LIST.finditer(text):
                with self.subTest(document=document, line=line_of(text, match.start())):
                    ports = tuple(int(port) for port in re.findall(r"\d{5}", match.group(0)))
                    self.assertEqual(ports, vlet_release.PORTS, match.group(0))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

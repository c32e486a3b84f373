"""The Debian package as a user gets it: built by cpack from the build tree, unpacked away from
that tree, its service started from the unpacked folder and asked a signed question, its user
unit checked by systemd.

Run by CTest: package_test.py BUILD_DIR FONTS_DIR, with vlet_release (the release's version
and the service's ports, written by CMake into BUILD_DIR/src/release/python) on PYTHONPATH.
"""

import hashlib
import hmac
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request
from pathlib import Path

import vlet_release

BUILD_DIR = Path(sys.argv[1]).resolve()
FONTS_DIR = Path(sys.argv[2]).resolve()
PORT = vlet_release.PORTS[0]

# Every file the package holds; a file missing or one more than these is a packaging fault.
EXPECTED_FILES = {
    "usr/bin/vlet",
    "usr/bin/vlet-client",
    "usr/share/vlet/js/vlet.js",
    "usr/share/vlet/js/font_axes.js",
    "usr/share/vlet/js/vlet.d.ts",
    "usr/share/vlet/js/package.json",
    "usr/share/vlet/js/README.md",
    "usr/share/vlet/js/demo/index.html",
    "usr/share/vlet/js/demo/demo.js",
    "usr/share/vlet/js/demo/face_details.js",
    "usr/share/vlet/js/demo/style.css",
    "usr/lib/systemd/user/vlet.service",
    "usr/lib/vlet/libvletfont.so",
    "usr/share/doc/vlet/README.md",
}


def run(*command, **options):
    done = subprocess.run(command, capture_output=True, text=True, **options)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed ({done.returncode}):\n"
                             f"{done.stdout}{done.stderr}")
    return done


def signed_url(key, path):
    t = str(int(time.time()))
    r = os.urandom(8).hex()
    s = hmac.new(bytes.fromhex(key), (path + t + r).encode(), hashlib.sha256).hexdigest()
    return f"http://127.0.0.1:{PORT}{path}?t={t}&r={r}&s={s}"


def fetch(url):
    with urllib.request.urlopen(url, timeout=5) as answer:
        return answer.status, answer.read()


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = Path(tempfile.mkdtemp(prefix="vlet-package-"))
        run("cpack", "-G", "DEB", "-B", str(cls.scratch / "out"),
            "--config", str(BUILD_DIR / "CPackConfig.cmake"), cwd=BUILD_DIR)
        debs = list((cls.scratch / "out").glob("vlet_*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]
        cls.root = cls.scratch / "root"
        run("dpkg-deb", "-x", str(cls.deb), str(cls.root))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def test_holds_exactly_the_installed_files(self):
        listing = run("dpkg-deb", "-c", str(self.deb)).stdout.splitlines()
        files = {line.split()[-1].removeprefix("./") for line in listing
                 if not line.startswith("d")}
        self.assertEqual(files, EXPECTED_FILES)

    def test_carries_the_release_version(self):
        version = run("dpkg-deb", "-f", str(self.deb), "Version").stdout.strip()
        self.assertEqual(version, vlet_release.VERSION)
        self.assertTrue(self.deb.name.startswith(f"vlet_{vlet_release.VERSION}_"), self.deb.name)

    def test_depends_on_the_libraries_it_links(self):
        depends = run("dpkg-deb", "-f", str(self.deb), "Depends").stdout
        for library in ("libfreetype6", "libssl3", "libutf8proc2", "libstdc++6"):
            self.assertIn(library, depends)

    def test_service_finds_its_font_library_beside_itself(self):
        service = self.root / "usr/bin/vlet"
        dynamic = run("readelf", "-d", str(service)).stdout
        self.assertIn("Library runpath: [$ORIGIN/../lib/vlet]", dynamic)
        self.assertNotIn(str(BUILD_DIR), dynamic)
        resolved = run("ldd", str(service), env={"PATH": os.environ["PATH"]}).stdout
        font_library = [line for line in resolved.splitlines() if "libvletfont.so" in line]
        self.assertEqual(len(font_library), 1, resolved)
        self.assertIn(f"=> {self.root}/usr/bin/../lib/vlet/libvletfont.so", font_library[0])

    def test_unpacked_service_and_client_work_as_under_the_user_unit(self):
        home = self.scratch / "home"
        system_fonts = home / "windows" / "Fonts"
        system_fonts.mkdir(parents=True)
        shutil.copy(FONTS_DIR / "sans-regular.ttf", system_fonts)
        # Where the user unit runs the service; the client looks for the key there.
        state = home / ".local" / "state" / "vlet"
        state.mkdir(parents=True)
        environment = {"PATH": os.environ["PATH"], "HOME": str(home),
                       "windir": str(home / "windows"), "localappdata": str(home / "local")}
        service = subprocess.Popen([str(self.root / "usr/bin/vlet")], cwd=state, env=environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            answer = None
            deadline = time.monotonic() + 20
            while answer is None and service.poll() is None and time.monotonic() < deadline:
                try:
                    key = (state / "vlet.key").read_text().strip()
                    answer = fetch(signed_url(key, "/font/version"))
                except (OSError, ValueError, urllib.error.URLError):
                    time.sleep(0.05)
            if service.poll() is not None:
                self.fail(f"the service ended: {service.communicate()}")
            self.assertEqual(answer, (200, vlet_release.VERSION_BODY))
            status, listing = fetch(signed_url(key, "/font/list"))
            self.assertEqual(status, 200)
            self.assertIn(b'"FileName":"sans-regular.ttf"', listing)

            client = str(self.root / "usr/bin/vlet-client")
            status = subprocess.run([client, "status"], env=environment, capture_output=True,
                                    text=True)
            self.assertEqual(status.returncode, 0, status.stdout + status.stderr)
            table = run(client, "list", env=environment).stdout
            self.assertIn("sans-regular.ttf", table)
        finally:
            service.terminate()
            service.communicate(timeout=10)

    def test_user_unit_verifies(self):
        unit = (self.root / "usr/lib/systemd/user/vlet.service").read_text()
        self.assertIn("ExecStart=/usr/bin/vlet\n", unit)
        # systemd checks that the command exists: point it at the unpacked service.
        checked = self.scratch / "unit" / "vlet.service"
        checked.parent.mkdir()
        checked.write_text(unit.replace("ExecStart=/usr/bin/vlet",
                                        f"ExecStart={self.root}/usr/bin/vlet"))
        runtime = self.scratch / "runtime"
        runtime.mkdir(mode=0o700)
        verified = subprocess.run(
            ["systemd-analyze", "--user", "verify", str(checked)], capture_output=True,
            text=True, env={**os.environ, "XDG_RUNTIME_DIR": str(runtime)})
        # A warning (an unknown key, say) is printed but does not fail the run: fail on both.
        self.assertEqual((verified.returncode, verified.stdout + verified.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

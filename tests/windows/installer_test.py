#!/usr/bin/python3
"""The Windows installer as a user meets it, under Wine in a fresh prefix: a silent install puts
the program files, the Startup shortcut (its target and "Start in") and the uninstall entry in
place and starts the service in its working folder; the service answers a signed request; after
the session ends and the prefix restarts, the log-on starts it again from the shortcut with the
same key; vlet-client.exe finds that key and the service; a silent uninstall ends the service
and leaves nothing but the key; a start that fails leaves its line in vlet.log. The version
resource and the manifest are read back from the built files.

Usage: installer_test.py PACKAGES_FOLDER WINE_LOADER
PACKAGES_FOLDER is what scripts/package-windows.sh made (the installer, the zip and the program
files in vlet/). Needs Debian's python3-pefile, and root for a read-only mount (run it inside
`unshare -n -m`, which also gives the services it starts their own loopback). Exits 0 when every
check passes; otherwise prints the first failure and exits 1. The version and the service's
ports come from vlet_release, which CMake writes into the build tree: put the Windows build's
src/release/python on PYTHONPATH (scripts/test-windows.sh does).
"""

import hashlib
import hmac
import os
import secrets
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import zipfile

import pefile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lnk  # noqa: E402
import vlet_release  # noqa: E402

VERSION = vlet_release.VERSION
PORTS = vlet_release.PORTS
# Hang guards only: each wait ends as soon as what it waits for has happened.
BOOT_LIMIT = 300
PROGRAM_LIMIT = 120
ANSWER_LIMIT = 60
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\vlet"
# The program files, as the installer and the zip hold them.
PROGRAM_FILES = ("vlet.exe", "vletfont.dll", "vlet-client.exe", "README.md", "README.txt",
                 "js/vlet.js", "js/font_axes.js", "js/vlet.d.ts", "js/package.json",
                 "js/README.md", "js/demo/index.html", "js/demo/demo.js",
                 "js/demo/face_details.js", "js/demo/style.css")
# A font of the user's own, for the list to show.
USER_FONT = "sans-regular.ttf"
FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fonts")
DESCRIPTIONS = {"vlet.exe": "vlet font service", "vletfont.dll": "vlet font library",
                "vlet-client.exe": "vlet command-line client"}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Prefix:
    """A fresh Wine prefix and the programs run in it."""

    def __init__(self, folder, wine):
        self.folder = folder
        self.wine = wine
        self.env = dict(os.environ, WINEPREFIX=folder, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        # The service and the client would take the key from here instead of the file.
        self.env.pop("VLET_SIGN_KEY", None)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        self.run(["wineboot", "--init"], limit=BOOT_LIMIT)
        users = [u for u in os.listdir(self.path("drive_c/users")) if u != "Public"]
        check(len(users) == 1, f"one user folder in the prefix, found {users}")
        self.user = self.path("drive_c/users", users[0])
        self.windows_user = "C:\\users\\" + users[0]

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def run(self, arguments, limit=PROGRAM_LIMIT, cwd=None):
        """Runs a program to its end. Its output goes through files, not pipes: a service it
        starts inherits them and would hold a pipe open past the program's end."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run([self.wine] + arguments, env=self.env, cwd=cwd,
                                    timeout=limit, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=err)
            out.seek(0)
            err.seek(0)
            result.stdout = out.read().decode("utf-8", "replace")
            result.stderr = err.read().decode("utf-8", "replace")
        return result

    def server(self, option, limit=PROGRAM_LIMIT):
        """wineserver -k (end every process of the prefix) or -w (wait until all have ended)."""
        subprocess.run(["wineserver", option], env=self.env, timeout=limit, check=False)

    def registry_values(self, key):
        """The values of a key as {name: text}, or None when the key does not exist."""
        result = self.run(["reg", "query", key])
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2]
        return values


def find_case_insensitive(root, relative):
    """The path of `relative` below root, matching each part regardless of case (Wine names
    the Startup folder "StartUp"); None when some part is missing."""
    path = root
    for part in relative.split("/"):
        if not os.path.isdir(path):
            return None
        matches = [n for n in os.listdir(path) if n.lower() == part.lower()]
        if not matches:
            return None
        path = os.path.join(path, matches[0])
    return path


def files_below(folder):
    found = set()
    for base, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(base, name), folder).replace(os.sep, "/"))
    return found


def signed_url(port, path, key):
    t = str(int(time.time()))
    r = secrets.token_hex(8)
    s = hmac.new(key, (path + t + r).encode(), hashlib.sha256).hexdigest()
    return f"http://127.0.0.1:{port}{path}?t={t}&r={r}&s={s}"


def answer(port, key):
    """Status and body of a signed /font/version on that port; None when nothing answers."""
    try:
        with urllib.request.urlopen(signed_url(port, "/font/version", key), timeout=10) as r:
            return r.status, r.read()
    except urllib.error.HTTPError as error:
        return error.code, error.read()
    except OSError:
        return None


def read_key(key_file):
    """The key's bytes: the file holds them as 32 hexadecimal digits."""
    with open(key_file, encoding="ascii") as f:
        return bytes.fromhex(f.read().strip())


def wait_for_service(key_file):
    """Waits until the key file exists and a port answers a request signed with it; returns
    the port and the key."""
    deadline = time.monotonic() + ANSWER_LIMIT
    while time.monotonic() < deadline:
        if os.path.isfile(key_file):
            key = read_key(key_file)
            for port in PORTS:
                if answer(port, key) == (200, vlet_release.VERSION_BODY):
                    return port, key
        time.sleep(0.1)
    raise Failure(f"no service answered a request signed with {key_file} within "
                  f"{ANSWER_LIMIT} s")


def wait_until_silent(port, key):
    deadline = time.monotonic() + ANSWER_LIMIT
    while answer(port, key) is not None:
        check(time.monotonic() < deadline, f"port {port} still answers after {ANSWER_LIMIT} s")
        time.sleep(0.1)


def check_resources(stage):
    for name, description in DESCRIPTIONS.items():
        pe = pefile.PE(os.path.join(stage, name))
        strings = {}
        for info in pe.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                for table in info.StringTable:
                    strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
        fixed = pe.VS_FIXEDFILEINFO[0]
        major, minor, patch = (int(part) for part in VERSION.split("."))
        check((fixed.FileVersionMS, fixed.FileVersionLS) == (major << 16 | minor, patch << 16),
              f"{name}: file version {VERSION}.0")
        for field, value in (("ProductName", "vlet"), ("ProductVersion", VERSION),
                             ("FileVersion", VERSION), ("FileDescription", description)):
            check(strings.get(field) == value,
                  f"{name}: {field} is {strings.get(field)!r}, expected {value!r}")
        if not name.endswith(".exe"):
            continue
        types = {entry.id: entry for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries}
        check(pefile.RESOURCE_TYPE["RT_GROUP_ICON"] in types, f"{name}: no icon")
        manifests = types.get(pefile.RESOURCE_TYPE["RT_MANIFEST"])
        check(manifests is not None, f"{name}: no manifest")
        entry = manifests.directory.entries[0]
        check(entry.id == 1, f"{name}: the manifest is not the one Windows reads at start")
        data = entry.directory.entries[0].data.struct
        manifest = pe.get_data(data.OffsetToData, data.Size).decode()
        for needed in ('level="asInvoker"', "<ws2:longPathAware>true</ws2:longPathAware>"):
            check(needed in manifest, f"{name}: the manifest lacks {needed}")
    print("ok: version resources, icons and manifests")


def check_zip(packages, stage):
    with zipfile.ZipFile(os.path.join(packages, f"vlet-{VERSION}-windows-x64.zip")) as archive:
        names = {n[len("vlet/"):] for n in archive.namelist() if not n.endswith("/")}
        check(names == set(PROGRAM_FILES), f"the zip holds {sorted(names)}")
        for name in PROGRAM_FILES:
            check(archive.read("vlet/" + name) == open(os.path.join(stage, name), "rb").read(),
                  f"the zip's {name} differs from the program file")
    print("ok: the portable zip holds the program files")


def check_installed(prefix, stage):
    programs = os.path.join(prefix.user, "AppData/Local/Programs/vlet")
    found = files_below(programs)
    check(found == set(PROGRAM_FILES) | {"uninstall.exe"},
          f"installed files: {sorted(found)}")
    for name in PROGRAM_FILES:
        check(open(os.path.join(programs, name), "rb").read() ==
              open(os.path.join(stage, name), "rb").read(), f"installed {name} differs")
    shortcut = find_case_insensitive(
        prefix.user, "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup/vlet.lnk")
    check(shortcut is not None, "no vlet.lnk in the Startup folder")
    link = lnk.read_shortcut(shortcut)
    local = prefix.windows_user + "\\AppData\\Local"
    check(link["target"] == local + "\\Programs\\vlet\\vlet.exe", f"shortcut target {link}")
    check(link["working_dir"] == local + "\\vlet", f"shortcut Start in {link}")
    entry = prefix.registry_values(UNINSTALL_KEY)
    check(entry is not None, "no uninstall entry")
    expected = {"DisplayName": "vlet", "DisplayVersion": VERSION, "Publisher": "vlet maintainers",
                "QuietUninstallString": f'"{local}\\Programs\\vlet\\uninstall.exe" /S'}
    for name, value in expected.items():
        check(entry.get(name) == value, f"uninstall entry {name} is {entry.get(name)!r}")
    size_kib = int(entry.get("EstimatedSize", "0"), 16)
    total_kib = sum(os.path.getsize(os.path.join(programs, n)) for n in found) // 1024
    check(abs(size_kib - total_kib) <= len(found), f"EstimatedSize {size_kib} KiB of {total_kib}")
    print("ok: program files, Startup shortcut and uninstall entry")
    return shortcut


def keys_in_prefix(prefix):
    """Every vlet.key on drive C: (a service started in the wrong folder makes a second)."""
    drive = prefix.path("drive_c")
    return sorted(os.path.join(drive, f) for f in files_below(drive)
                  if os.path.basename(f) == "vlet.key")


def check_client(prefix, port):
    client = os.path.join(prefix.user, "AppData/Local/Programs/vlet/vlet-client.exe")
    status = prefix.run([client, "status"])
    check(status.returncode == 0, f"vlet-client status: {status.returncode} {status.stdout} "
                                  f"{status.stderr}")
    check(f"port:    {port}" in status.stdout, f"vlet-client status said {status.stdout!r}")
    for arguments in (["list", "--json"], ["list"]):
        listed = prefix.run([client] + arguments)
        check(listed.returncode == 0 and USER_FONT in listed.stdout and
              "\r" not in listed.stdout,
              f"vlet-client {arguments}: {listed.returncode} {listed.stdout[:300]!r} "
              f"{listed.stderr}")
    with tempfile.TemporaryDirectory() as folder:
        # Wine's drive Z: is the root of the Linux file system.
        fetched = prefix.run([client, "file", USER_FONT, "-o", "Z:" + folder.replace("/", "\\")])
        check(fetched.returncode == 0, f"vlet-client file: {fetched.returncode} {fetched.stderr}")
        check(os.listdir(folder) == [USER_FONT], f"vlet-client file left {os.listdir(folder)}")
        check(open(os.path.join(folder, USER_FONT), "rb").read() ==
              open(os.path.join(FONTS, USER_FONT), "rb").read(), "the downloaded font differs")
    print("ok: vlet-client.exe status, list and file with the key it finds by itself")


def check_start_failures(prefix, stage):
    """A start that fails leaves its line in vlet.log: in the working folder when that can be
    written (here a lock that is a folder stops the start), else in %LOCALAPPDATA%\\vlet."""
    vlet = os.path.join(stage, "vlet.exe")
    with tempfile.TemporaryDirectory() as writable:
        os.mkdir(os.path.join(writable, "vlet.lock"))
        result = prefix.run([vlet], cwd=writable)
        check(result.returncode == 1, f"start with a folder as lock: {result.returncode}")
        check_logged(os.path.join(writable, "vlet.log"), result.stderr)
    with tempfile.TemporaryDirectory() as read_only:
        # Root writes anywhere; a read-only mount refuses even root.
        subprocess.run(["mount", "-t", "tmpfs", "-o", "ro", "tmpfs", read_only], check=True)
        try:
            result = prefix.run([vlet], cwd=read_only)
        finally:
            subprocess.run(["umount", read_only], check=True)
        check(result.returncode == 1, f"start in a read-only folder: {result.returncode}")
        check_logged(os.path.join(prefix.user, "AppData/Local/vlet/vlet.log"), result.stderr)
    print("ok: failed starts leave their line in vlet.log")


def check_logged(log, stderr):
    """Each line the failed start wrote to standard error ends the log, time-stamped."""
    check(stderr.startswith("vlet: cannot take the instance lock: "), f"stderr: {stderr!r}")
    check(os.path.isfile(log), f"no {log}")
    lines = stderr.splitlines()
    logged = open(log, encoding="utf-8").read().splitlines()[-len(lines):]
    for line, entry in zip(lines, logged):
        # "2026-12-15T03:30:12Z vlet: ..."
        check(len(entry) > 21 and entry[10] == "T" and entry[19:21] == "Z " and
              entry[21:] == line, f"{log} ends {logged!r}, standard error was {stderr!r}")


def main():
    packages, wine = sys.argv[1:3]
    stage = os.path.join(packages, "vlet")
    check_resources(stage)
    check_zip(packages, stage)

    prefix = Prefix(os.path.join(packages, "installer-prefix"), wine)
    try:
        user_fonts = os.path.join(prefix.user, "AppData/Local/Microsoft/Windows/Fonts")
        os.makedirs(user_fonts, exist_ok=True)
        shutil.copyfile(os.path.join(FONTS, USER_FONT), os.path.join(user_fonts, USER_FONT))
        setup = prefix.run([os.path.join(packages, f"vlet-setup-{VERSION}.exe"), "/S"])
        check(setup.returncode == 0, f"silent install: exit status {setup.returncode}")
        shortcut = check_installed(prefix, stage)
        work = os.path.join(prefix.user, "AppData/Local/vlet")
        port, key = wait_for_service(os.path.join(work, "vlet.key"))
        check(keys_in_prefix(prefix) == [os.path.join(work, "vlet.key")],
              f"keys in the prefix: {keys_in_prefix(prefix)}")
        check(os.path.isfile(os.path.join(work, "vlet.lock")), "no lock in the working folder")
        print(f"ok: the installed service answers on {port} from its working folder")

        # Log-off and restart: every process of the prefix ends, then Wine restarts. Wine's
        # restart (wineboot -r) runs no log-on programs; its plain boot is the log-on, which
        # runs the Run values and the Startup folder's shortcuts.
        prefix.server("-k")
        wait_until_silent(port, key)
        prefix.run(["wineboot", "-r"], limit=BOOT_LIMIT)
        prefix.run(["wineboot"], limit=BOOT_LIMIT)
        check(os.path.isfile(shortcut), "the shortcut is gone after the restart")
        port, key_again = wait_for_service(os.path.join(work, "vlet.key"))
        check(key_again == key, "the service made a new key after the restart")
        check(keys_in_prefix(prefix) == [os.path.join(work, "vlet.key")],
              f"keys in the prefix after the restart: {keys_in_prefix(prefix)}")
        print(f"ok: at log-on the Startup shortcut starts the service again on {port}, same key")

        check_client(prefix, port)

        uninstaller = prefix.windows_user + "\\AppData\\Local\\Programs\\vlet\\uninstall.exe"
        removed = prefix.run([uninstaller, "/S"])
        check(removed.returncode == 0, f"silent uninstall: exit status {removed.returncode}")
        # The uninstaller goes on from a copy of itself and ends the service: once every
        # process of the prefix has ended, it is done.
        prefix.server("-w")
        check(answer(port, key) is None, "the service still answers after the uninstall")
        check(not os.path.exists(os.path.join(prefix.user, "AppData/Local/Programs/vlet")),
              "the program folder is left after the uninstall")
        check(not os.path.exists(shortcut), "the shortcut is left after the uninstall")
        check(prefix.registry_values(UNINSTALL_KEY) is None, "the uninstall entry is left")
        check(os.listdir(work) == ["vlet.key"], f"left in the working folder: {os.listdir(work)}")
        check(read_key(os.path.join(work, "vlet.key")) == key, "the key changed")
        print("ok: the silent uninstall ends the service and leaves only the key")

        # Installed again it takes up the kept key; asked to, the uninstaller removes it too.
        setup = prefix.run([os.path.join(packages, f"vlet-setup-{VERSION}.exe"), "/S"])
        check(setup.returncode == 0, f"second silent install: exit status {setup.returncode}")
        port, key_again = wait_for_service(os.path.join(work, "vlet.key"))
        check(key_again == key, "the reinstalled service made a new key")
        removed = prefix.run([uninstaller, "/S", "/REMOVEKEY"])
        check(removed.returncode == 0, f"uninstall /REMOVEKEY: exit status {removed.returncode}")
        prefix.server("-w")
        check(not os.path.exists(work), f"left after /REMOVEKEY: {work}")
        print("ok: a reinstall keeps the key; uninstalling with /REMOVEKEY removes it")

        check_start_failures(prefix, stage)
    finally:
        prefix.server("-k")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"FAILED: {failure}")
        sys.exit(1)

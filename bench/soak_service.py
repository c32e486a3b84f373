"""The service under soak as a process owned by pid (started, measured through /proc, ended),
and the temporary font tree it serves, with the thread that changes fonts underneath it.
"""

import ctypes
import os
import random
import shutil
import signal
import socket
import subprocess
import threading
import time

import vlet_release

CANDIDATE_PORTS = vlet_release.PORTS
FONT_SUFFIXES = (".ttf", ".ttc", ".otf")
PR_SET_PDEATHSIG = 1


def port_in_use(port: int) -> bool:
    """Something already listens on 127.0.0.1:port."""
    with socket.socket() as probe:
        probe.settimeout(1)
        return probe.connect_ex(("127.0.0.1", port)) == 0


def _die_with_parent() -> None:
    # Should the soak itself be killed outright, the kernel ends the service with it.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class Service:
    """One vlet process with a working directory, font directories and a key of its own."""

    def __init__(self, binary: str, work: str, windir: str, localappdata: str):
        self.key = os.urandom(16)
        self.dir = os.path.join(work, "service")
        os.makedirs(self.dir)
        self.log_path = os.path.join(work, "service.log")
        env = dict(os.environ, VLET_SIGN_KEY=self.key.hex(), windir=windir, localappdata=localappdata)
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([binary], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=log, preexec_fn=_die_with_parent)
        self.pid = self.process.pid
        self.port = self._wait_listening()

    def _wait_listening(self) -> int:
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if not self.alive():
                raise RuntimeError(f"vlet ended at start (status {self.process.returncode}): {self.log()}")
            port = self._listening_port()
            if port:
                return port
            time.sleep(0.05)
        raise RuntimeError("vlet does not listen after 10 s")

    def _listening_port(self):
        inodes = set()
        for fd in os.listdir(f"/proc/{self.pid}/fd"):
            try:
                target = os.readlink(f"/proc/{self.pid}/fd/{fd}")
            except OSError:
                continue
            if target.startswith("socket:["):
                inodes.add(target[8:-1])
        with open(f"/proc/{self.pid}/net/tcp") as table:
            for line in table.readlines()[1:]:
                fields = line.split()
                if fields[3] == "0A" and fields[9] in inodes:  # 0A: LISTEN
                    return int(fields[1].split(":")[1], 16)
        return None

    def alive(self) -> bool:
        return self.process.poll() is None

    def log(self) -> str:
        with open(self.log_path, errors="replace") as log:
            return log.read().strip()

    def fd_count(self) -> int:
        return len(os.listdir(f"/proc/{self.pid}/fd"))

    def status_kib(self, field: str) -> int:
        """A memory figure of /proc/PID/status, such as VmRSS or VmHWM, in KiB."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        raise RuntimeError(f"no {field} in /proc/{self.pid}/status (the service ended: {not self.alive()})")

    def open_file_limit(self) -> int:
        with open(f"/proc/{self.pid}/limits") as limits:
            for line in limits:
                if line.startswith("Max open files"):
                    return int(line.split()[3])
        raise RuntimeError("no open file limit in /proc/PID/limits")

    def settle_fds(self, target: int, seconds: float) -> int:
        """Waits up to `seconds` for the descriptor count to fall to `target`; the last count."""
        deadline = time.monotonic() + seconds
        count = self.fd_count()
        while count > target and time.monotonic() < deadline:
            time.sleep(0.1)
            count = self.fd_count()
        return count

    def stop(self) -> None:
        """Ends the process by its pid: TERM, then KILL after three seconds."""
        if self.alive():
            self.process.terminate()
            try:
                self.process.wait(3)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.process.wait()


class FontTree:
    """A system font directory of links to the corpus's files and a writable user directory
    holding copies of the corpus's user fonts, laid out as windir and localappdata expect."""

    def __init__(self, work: str, corpus: str):
        self.windir = os.path.join(work, "system")
        self.localappdata = os.path.join(work, "user")
        self.system = os.path.join(self.windir, "Fonts")
        self.user = os.path.join(self.localappdata, "Microsoft", "Windows", "Fonts")
        os.makedirs(self.user)
        self.files = {}  # file name -> sizes of the files of that name
        self._link_system(os.path.join(corpus, "system", "Fonts"))
        self._copy_user(os.path.join(corpus, "user", "Microsoft", "Windows", "Fonts"))

    def _link_system(self, source: str) -> None:
        for folder, _, names in os.walk(source):
            for name in names:
                if not name.lower().endswith(FONT_SUFFIXES):
                    continue
                real = os.path.realpath(os.path.join(folder, name))
                place = os.path.join(self.system, os.path.relpath(folder, source))
                os.makedirs(place, exist_ok=True)
                os.symlink(real, os.path.join(place, name))
                self.files.setdefault(name, set()).add(os.path.getsize(real))

    def _copy_user(self, source: str) -> None:
        for name in sorted(os.listdir(source)):
            if name.lower().endswith(FONT_SUFFIXES):
                shutil.copyfile(os.path.join(source, name), os.path.join(self.user, name))
                self.files.setdefault(name, set()).add(os.path.getsize(os.path.join(self.user, name)))

    def paths(self):
        """Every font file of the tree with its size, links followed: (path, size)."""
        for top in (self.system, self.user):
            for folder, _, names in os.walk(top):
                for name in names:
                    path = os.path.join(folder, name)
                    yield path, os.path.getsize(path)


class FontChurn(threading.Thread):
    """Adds, replaces (a temporary file renamed over), overwrites in place, truncates and
    removes font files in the user directory until stopped. Names are churn-N.ttf/.otf.

    A client that downloads a churn file compares `generation(slot)` before and after: a file
    changed in place while it was sent may come short, and the service then closes the
    connection, which is its designed answer to a file that shrank under it."""

    SLOTS = 12

    def __init__(self, directory: str, sources: list, seed: int):
        super().__init__(daemon=True)
        self.directory = directory
        self.sources = [open(path, "rb").read() for path in sources]
        self.rng = random.Random(seed)
        self.stopping = threading.Event()
        self.counts = {"add": 0, "replace": 0, "overwrite": 0, "truncate": 0, "remove": 0}
        self._generations = [0] * self.SLOTS
        self.error = None

    @classmethod
    def name_of(cls, slot: int) -> str:
        return f"churn-{slot}" + (".otf" if slot % 3 == 0 else ".ttf")

    def generation(self, slot: int) -> int:
        return self._generations[slot]

    def run(self) -> None:
        try:
            while not self.stopping.wait(0.01):
                self._step()
        except OSError as error:
            self.error = f"font churn: {error}"

    def _step(self) -> None:
        slot = self.rng.randrange(self.SLOTS)
        path = os.path.join(self.directory, self.name_of(slot))
        if not os.path.exists(path):
            return self._rename_into(path, "add")
        action = self.rng.choice(["replace", "overwrite", "truncate", "remove"])
        if action == "replace":
            return self._rename_into(path, "replace")
        if action == "remove":
            os.unlink(path)
            self.counts["remove"] += 1
            return None
        # Changed in place: the generation is odd while the change is under way.
        self._generations[slot] += 1
        with open(path, "r+b") as file:
            if action == "overwrite":
                data = self.rng.choice(self.sources)
                file.write(data)
                file.truncate(len(data))
            else:
                file.truncate(self.rng.choice([0, 1000, os.path.getsize(path) // 2]))
        self._generations[slot] += 1
        self.counts[action] += 1
        return None

    def _rename_into(self, path: str, action: str) -> None:
        temporary = os.path.join(self.directory, f".churn-{self.rng.randrange(1 << 30)}.tmp")
        with open(temporary, "wb") as file:
            file.write(self.rng.choice(self.sources))
        os.rename(temporary, path)
        self.counts[action] += 1

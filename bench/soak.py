"""A bounded soak and hostile-load run of vlet on loopback; started by bench/soak.

    soak.py --vlet BIN --corpus DIR [--short] [--report-limits]

Four phases against one service over a temporary font tree: mixed signed load while fonts
change underneath, many idle connections with a slow client, malformed and smuggling-style
requests, and clients that disconnect at every stage of a download. Prints the numbers
measured; exits 0 when every check passed, else prints each failed check on one line and
exits 1. Every process it starts is ended by its pid, also on Ctrl-C or a failure.

Two kinds of check: correctness (whole and well-formed answers, the designed texts, nothing
lost, descriptors given back, the service alive, its one start line) always fails the run;
limits on time and memory (VmRSS after the load, /font/version beside the idle connections)
fail it too, unless --report-limits is given, as CTest does: on a machine shared with
other work those figures say how busy the machine was as much as how vlet behaves.
"""

import argparse
import json
import os
import random
import re
import resource
import shutil
import signal
import socket
import sys
import tempfile
import threading
import time
import urllib.parse

from soak_cases import cases as hostile_cases
from soak_http import Closed, Conn, Malformed, get_request, signed_target
from soak_service import CANDIDATE_PORTS, FontChurn, FontTree, Service, port_in_use
from vlet_release import VERSION_BODY
RECORD_KEYS = {"PostScript", "FileName", "FontName", "FamilyName", "Stretch", "Weight", "Slant",
               "Style", "Path"}
RSS_SLACK_KIB = 8 * 1024
PROMPT_SECONDS = 1.0  # "promptly": a fresh connection's answer with everything else held open


class Settings:
    """How long and how wide each phase runs."""

    def __init__(self, short: bool):
        self.short = short
        self.clients = 10 if short else 50
        self.warmup_seconds = 3
        self.load_seconds = 20 if short else 300
        self.idle_count = 1000 if short else 10000
        self.slow_seconds = 5 if short else 30
        self.latency_samples = 20 if short else 50


class Checks:
    """Failed checks, one line each, collected from every thread, and the limits that were
    exceeded, which fail the run only when limits are enforced."""

    def __init__(self, enforce_limits: bool = True):
        self.failed = []
        self.over_limit = []
        self.enforce_limits = enforce_limits
        self.lock = threading.Lock()

    def expect(self, ok: bool, what: str) -> bool:
        if not ok:
            with self.lock:
                self.failed.append(what)
        return ok

    def within_limit(self, ok: bool, what: str) -> bool:
        """A limit on time or memory: failed, or only reported when limits are not enforced."""
        if ok:
            return True
        if self.enforce_limits:
            return self.expect(False, what)
        with self.lock:
            self.over_limit.append(what)
        return False


def say(text: str) -> None:
    print(text, flush=True)


# --- designed answers -----------------------------------------------------------------------

def designed_file_error(text: str, churn: bool) -> bool:
    """A 500 text that /font/file gives by design for the name asked. A churn file may be
    removed between the lookup and the open, so 'open PATH: No such file...' is designed too."""
    if re.fullmatch(r"cannot find font '.*' in user or system directories", text):
        return churn
    return churn and re.fullmatch(r"open /.*: No such file or directory", text) is not None


def error_text(answer) -> str:
    """The one line of an error form, or None when the body is not one line of plain text."""
    body = answer.body
    if answer.header("content-type") != "text/plain; charset=utf-8" or not body.endswith(b"\n"):
        return None
    line = body[:-1].decode("utf-8", "replace")
    return None if "\n" in line or "\r" in line else line


# --- phase 1: mixed load while fonts change -------------------------------------------------

class Load:
    """The shared state of the load clients: what to ask for and what was seen."""

    def __init__(self, service: Service, tree: FontTree, churn: FontChurn, checks: Checks):
        self.service = service
        self.tree = tree
        self.churn = churn
        self.checks = checks
        self.stable = sorted(n for n, sizes in tree.files.items()
                             if max(sizes) < (4 << 20) and not n.startswith("churn-"))
        self.stable_paths = [p for p, size in tree.paths() if size < (1 << 20)]
        self.lock = threading.Lock()
        self.counts = {}
        self.short_bodies = 0
        self.errors_seen = {}

    def count(self, key: str) -> None:
        with self.lock:
            self.counts[key] = self.counts.get(key, 0) + 1

    def pick(self, rng: random.Random):
        """(kind, query, churn slot or None) for the next request."""
        kind = rng.choices(["version", "file", "list"], weights=[5, 5, 1])[0]
        if kind != "file":
            return kind, "", None
        roll = rng.random()
        if roll < 0.4:
            slot = rng.randrange(FontChurn.SLOTS)
            return kind, "&fn=" + FontChurn.name_of(slot), slot
        if roll < 0.5:
            return kind, "&fn=" + urllib.parse.quote(rng.choice(self.stable_paths), safe=""), None
        if roll < 0.55:
            return kind, "&fn=no-such-font-" + str(rng.randrange(1000)), -1
        return kind, "&fn=" + urllib.parse.quote(rng.choice(self.stable), safe=""), None

    def client(self, index: int, until: float) -> None:
        rng = random.Random(index)
        conn = None
        while time.monotonic() < until:
            if conn is None or rng.random() < 0.05:
                if conn is not None:
                    conn.close()
                conn = Conn(self.service.port)
            try:
                if not self.one_request(conn, rng):
                    conn.close()
                    conn = None
            except (OSError, Malformed, Closed) as error:
                self.checks.expect(False, f"load: {type(error).__name__}: {error}")
                conn.close()
                conn = None
                time.sleep(0.1)
        if conn is not None:
            conn.close()

    def one_request(self, conn: Conn, rng: random.Random) -> bool:
        """Sends one request and checks its answer; False when the connection must be left."""
        kind, query, slot = self.pick(rng)
        generation = self.churn.generation(slot) if slot is not None and slot >= 0 else None
        answer = None
        conn.send(get_request(signed_target(self.service.key, "/font/" + kind, query)))
        try:
            answer = conn.read_answer()
        except Closed as closed:
            changed = generation is not None and self.churn.generation(slot) != generation
            if not (kind == "file" and changed and "body" in closed.got):
                raise
            self.count("file short (changed in place while sent)")
            return False
        self.count(f"{kind} {answer.status}")
        self.check_answer(kind, query, slot, answer)
        return not answer.closes()

    def check_answer(self, kind: str, query: str, slot, answer) -> None:
        expect = self.checks.expect
        if answer.status == 500:
            text = error_text(answer)
            ok = text is not None and kind == "file" and designed_file_error(text, slot is not None)
            if expect(ok, f"load: /font/{kind}{query[:60]}: unexpected 500 {answer.body[:200]!r}"):
                with self.lock:
                    # "cannot find ..." or "open ...: CAUSE", without the name asked for
                    category = "cannot find" if text.startswith("cannot find") else "open: " + text.rsplit(": ", 1)[-1]
                    self.errors_seen[category] = self.errors_seen.get(category, 0) + 1
            return
        if not expect(answer.status == 200, f"load: /font/{kind}: status {answer.status}"):
            return
        expect(answer.header("access-control-allow-origin") == "*",
               f"load: /font/{kind}: no cross-origin headers on a success")
        if kind != "file":
            expect(answer.header("content-type") == "application/json;charset=UTF-8",
                   f"load: /font/{kind}: Content-Type {answer.header('content-type')!r}")
        if kind == "version":
            expect(answer.body == VERSION_BODY, f"load: /font/version body {answer.body[:40]!r}")
        elif kind == "list":
            self.check_list(answer.body)
        elif slot is None:
            name = urllib.parse.unquote(query[4:])
            sizes = self.tree.files.get(os.path.basename(name), set())
            expect(len(answer.body) in sizes, f"load: /font/file {name}: {len(answer.body)} bytes, "
                   f"files of that name hold {sorted(sizes)}")

    def check_list(self, body: bytes) -> None:
        try:
            records = json.loads(body)
        except ValueError as error:
            self.checks.expect(False, f"load: /font/list is not JSON: {error}")
            return
        ok = isinstance(records, list) and all(isinstance(r, dict) and set(r) == RECORD_KEYS
                                               for r in records)
        self.checks.expect(ok, "load: /font/list is not an array of face records")


def run_clients(load: Load, count: int, seconds: float) -> None:
    until = time.monotonic() + seconds
    threads = [threading.Thread(target=load.client, args=(i, until), daemon=True) for i in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(seconds + 120)
        load.checks.expect(not thread.is_alive(), "load: a client still runs 120 s after the end")


def phase_load(service: Service, tree: FontTree, settings: Settings, checks: Checks, report: dict):
    say(f"1. mixed load: {settings.clients} clients for {settings.load_seconds} s while fonts change")
    sources = sorted(p for p, size in tree.paths() if p.startswith(tree.system) and 20000 < size < (3 << 20))
    rng = random.Random(7)
    churn = FontChurn(tree.user, rng.sample(sources, 8) + [max(sources, key=os.path.getsize)], seed=7)
    # A warm-up of the same mix brings up every thread and allocator arena before the idle
    # figures are taken, so that what is compared afterwards is the load's lasting effect.
    run_clients(Load(service, tree, churn, checks), settings.clients, settings.warmup_seconds)
    time.sleep(1)
    idle_fds, idle_rss = service.fd_count(), service.status_kib("VmRSS")
    load = Load(service, tree, churn, checks)
    churn.start()
    try:
        run_clients(load, settings.clients, settings.load_seconds)
    finally:
        churn.stopping.set()
        churn.join()
    checks.expect(churn.error is None, f"load: {churn.error}")
    checks.expect(service.alive(), "load: the service ended during the load")
    after_fds = service.settle_fds(idle_fds, 10)
    time.sleep(1)
    after_rss, peak_rss = service.status_kib("VmRSS"), service.status_kib("VmHWM")
    checks.expect(after_fds <= idle_fds, f"load: {after_fds} open descriptors after the load, {idle_fds} idle")
    checks.within_limit(after_rss <= idle_rss + RSS_SLACK_KIB,
                  f"load: VmRSS {after_rss} KiB after the load, idle {idle_rss} KiB (slack {RSS_SLACK_KIB})")
    report.update(idle_fds=idle_fds, after_load_fds=after_fds, idle_rss_kib=idle_rss,
                  after_load_rss_kib=after_rss, peak_rss_kib=peak_rss)
    say(f"   requests: {sum(load.counts.values())}: " + ", ".join(f"{k}: {v}" for k, v in sorted(load.counts.items())))
    say(f"   designed errors: {load.errors_seen}")
    say(f"   font changes: {churn.counts}")
    say(f"   descriptors: idle {idle_fds}, after {after_fds}; VmRSS KiB: idle {idle_rss}, "
        f"after {after_rss} ({(after_rss - idle_rss) / 1024:+.1f} MiB), peak {peak_rss}")


# --- phase 2: idle connections and a slow client --------------------------------------------

def version_ok(service: Service, timeout: float = 10.0) -> bool:
    """A signed /font/version on a fresh connection gets 200 and the version."""
    try:
        conn = Conn(service.port, timeout)
        answer = conn.exchange(get_request(signed_target(service.key, "/font/version"), close=True))
        conn.close()
        return answer.status == 200 and answer.body == VERSION_BODY
    except (OSError, Malformed, Closed):
        return False


def fresh_version_seconds(service: Service) -> float:
    started = time.monotonic()
    if not version_ok(service):
        return float("inf")
    return time.monotonic() - started


def open_idle(service: Service, count: int) -> list:
    """`count` idle connections: half never send a byte, half sit after a finished exchange."""
    held = []
    for i in range(count):
        conn = Conn(service.port)
        if i % 2:
            answer = conn.exchange(get_request(signed_target(service.key, "/font/version")))
            if answer.status != 200:
                raise RuntimeError(f"idle connection {i}: status {answer.status}")
        held.append(conn)
    return held


class SlowClient(threading.Thread):
    """Sends a signed /font/version request whose head arrives one byte a second for a while;
    its signature is dated for the moment the head will be complete."""

    def __init__(self, service: Service, seconds: int):
        super().__init__(daemon=True)
        self.service, self.seconds, self.answer, self.error = service, seconds, None, None

    def run(self) -> None:
        try:
            conn = Conn(self.service.port, timeout=self.seconds + 30)
            target = signed_target(self.service.key, "/font/version", when=time.time() + self.seconds)
            conn.send(f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ".encode())
            for _ in range(self.seconds):
                time.sleep(1)
                conn.send(b"s")
            self.answer = conn.exchange(b"\r\n\r\n")
            conn.close()
        except (OSError, Malformed, Closed) as error:
            self.error = f"{type(error).__name__}: {error}"


def phase_idle(service: Service, settings: Settings, checks: Checks, report: dict) -> None:
    count = settings.idle_count
    limit = service.open_file_limit()
    say(f"2. {count} idle connections and a slow client ({settings.slow_seconds} s); "
        f"the service's open file limit is {limit}")
    if not checks.expect(limit > count + 100, f"idle: the service may open only {limit} files"):
        return
    idle_fds = report["idle_fds"]
    started = time.monotonic()
    held = open_idle(service, count)
    opened = time.monotonic() - started
    slow = SlowClient(service, settings.slow_seconds)
    slow.start()
    samples = []
    pause = settings.slow_seconds / (settings.latency_samples + 1)
    for _ in range(settings.latency_samples):
        time.sleep(pause)
        samples.append(fresh_version_seconds(service))
    slow.join(settings.slow_seconds + 40)
    held_fds = service.fd_count()
    for conn in held:
        conn.close()
    samples.sort()
    median, worst = samples[len(samples) // 2], samples[-1]
    # Every fresh request must be answered; how fast is a limit.
    answered = all(sample != float("inf") for sample in samples)
    checks.expect(answered, f"idle: a /font/version on a fresh connection was not answered with {count} idle")
    checks.within_limit(not answered or worst <= PROMPT_SECONDS,
                        f"idle: /font/version took {worst:.3f} s with {count} idle (limit {PROMPT_SECONDS} s)")
    slow_ok = slow.answer is not None and slow.answer.status == 200 and slow.answer.body == VERSION_BODY
    checks.expect(slow_ok, f"idle: the slow client got {slow.error or (slow.answer and slow.answer.status)}")
    after_fds = service.settle_fds(idle_fds, 15)
    checks.expect(after_fds <= idle_fds, f"idle: {after_fds} descriptors after closing, {idle_fds} idle")
    report.update(idle_median_ms=median * 1000, idle_max_ms=worst * 1000)
    say(f"   opened in {opened:.1f} s; the service held {held_fds} descriptors; /font/version on a "
        f"fresh connection: median {median * 1000:.2f} ms, max {worst * 1000:.2f} ms "
        f"({len(samples)} samples); slow client: {slow.error or slow.answer.status}; "
        f"descriptors after: {after_fds}")


# --- phase 3: malformed and smuggling-style requests ----------------------------------------

def outcome_of(service: Service, pieces: list, bound: float = 5.0):
    """Sends the pieces and tells what came back: a status, 'closed' or 'hang'."""
    conn = Conn(service.port, bound)
    try:
        for piece in pieces:
            conn.send(piece)
        return conn.read_answer().status
    except Closed:
        return "closed"
    except socket.timeout:
        return "hang"
    except ConnectionResetError:
        return "closed"
    finally:
        conn.close()


def split_pipeline(service: Service, pair: list, checks: Checks, label: str) -> int:
    """Two pipelined signed requests sent in two parts at every byte boundary, with a short
    pause between; both answers must come, in order. Returns the number of splits tried."""
    splits = 0
    for at in range(1, len(pair[0]) + len(pair[1])):
        data = pair[0] + pair[1]
        conn = Conn(service.port, 5)
        try:
            conn.send(data[:at])
            time.sleep(0.002)
            conn.send(data[at:])
            answers = [conn.read_answer(), conn.read_answer()]
            ok = all(a.status == 200 and a.body == VERSION_BODY for a in answers)
        except (OSError, Malformed, Closed) as error:
            ok, answers = False, error
        finally:
            conn.close()
        splits += 1
        if not checks.expect(ok, f"malformed: {label} split at byte {at}: {answers}"):
            break
    return splits


def pipelined_pairs(key: bytes) -> dict:
    """Pairs of signed requests to pipeline, the first with a body framed each way."""
    second = get_request(signed_target(key, "/font/version"))
    by_length = (f"POST {signed_target(key, '/font/version')} HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Content-Length: 5\r\n\r\nhello").encode()
    chunked = (f"POST {signed_target(key, '/font/version')} HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n").encode()
    return {"Content-Length body then GET": [by_length, second], "chunked body then GET": [chunked, second]}


def phase_malformed(service: Service, checks: Checks, report: dict) -> None:
    say("3. malformed and smuggling-style requests")
    rows = []
    for name, pieces, allowed, why in hostile_cases(service.key):
        got = outcome_of(service, pieces)
        served = version_ok(service)
        alive = service.alive()
        checks.expect(got in allowed, f"malformed: {name}: got {got}, expected one of {sorted(allowed)} ({why})")
        checks.expect(alive and served, f"malformed: {name}: no version answer afterwards (alive: {alive})")
        rows.append((name, got, sorted(allowed)))
        if not alive:
            break
        say(f"   {name:45} {str(got):7} allowed {sorted(allowed)}")
    for label, pair in pipelined_pairs(service.key).items():
        splits = split_pipeline(service, pair, checks, label)
        rows.append((f"pipelined, {label}, every split", f"{splits} splits", ["200, 200"]))
        say(f"   pipelined {label}: {splits} split points")
    report["malformed"] = rows


# --- phase 4: clients that disconnect at every stage of a download --------------------------

def disconnect_at(service: Service, request: bytes, stage, reset: bool) -> None:
    """Starts an exchange and leaves it at `stage`: a count of request bytes sent ('sent:N'),
    of head bytes read ('head:N'), or of body bytes read after the head ('body:N')."""
    conn = Conn(service.port, 10)
    try:
        where, n = stage
        if where == "sent":
            conn.send(request[:n])
            return
        conn.send(request)
        if where == "head":
            got = 0
            while got < n:
                got += len(conn.read_some(n - got))
            return
        conn.read_line(65536, "status")
        while conn.read_line(65536, "head"):
            pass
        got = min(len(conn.buf), n)
        del conn.buf[:got]
        while got < n:
            got += len(conn.read_some(n - got))
    except (OSError, Closed):
        pass
    finally:
        conn.close(reset)


def phase_disconnects(service: Service, largest: str, size: int, checks: Checks, report: dict) -> None:
    say(f"4. disconnects during downloads of {os.path.basename(largest)} ({size / 1048576:.1f} MiB) "
        "and of the list")
    key = service.key
    downloads = {
        "file": (lambda: get_request(signed_target(key, "/font/file", "&fn=" + urllib.parse.quote(largest, safe=""))),
                 [1, 1000, 65536, 1 << 20, 8 << 20, size - 1]),
        "list": (lambda: get_request(signed_target(key, "/font/list")), [1, 1000, 65536]),
    }
    stages_run = 0
    for route, (make, body_counts) in downloads.items():
        length = len(make())
        stages = [("sent", 0), ("sent", 10), ("sent", length - 2), ("sent", length), ("head", 1),
                  ("head", 20)] + [("body", n) for n in [0] + body_counts]
        for stage in stages:
            for reset in (False, True):
                disconnect_at(service, make(), stage, reset)
                stages_run += 1
                checks.expect(service.alive(), f"disconnect: /font/{route} at {stage}: the service ended")
    served = version_ok(service)
    after_fds = service.settle_fds(report["idle_fds"], 15)
    checks.expect(served, "disconnect: no version answer afterwards")
    checks.expect(after_fds <= report["idle_fds"],
                  f"disconnect: {after_fds} descriptors afterwards, {report['idle_fds']} idle")
    report["disconnect_fds"] = after_fds
    say(f"   {stages_run} disconnects; served afterwards: {served}; descriptors: {after_fds} "
        f"(idle {report['idle_fds']})")


# --- the run ----------------------------------------------------------------------------------

def raise_file_limit(needed: int) -> None:
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < hard:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    if hard < needed:
        raise RuntimeError(f"open file limit {hard} is below the {needed} needed (ulimit -Hn)")


def end_on_signal(signum, _frame):
    raise KeyboardInterrupt(f"signal {signum}")


def run(arguments, checks: Checks, work: str, report: dict) -> None:
    settings = Settings(arguments.short)
    raise_file_limit(settings.idle_count + 1000)
    taken = [p for p in CANDIDATE_PORTS if port_in_use(p)]
    if taken:
        raise RuntimeError(f"127.0.0.1 port(s) {taken} already taken by another process; run "
                           "in a network namespace: unshare -n bash -c 'ip link set lo up; bench/soak'")
    tree = FontTree(work, arguments.corpus)
    largest, size = max(tree.paths(), key=lambda entry: entry[1])
    service = Service(arguments.vlet, work, tree.windir, tree.localappdata)
    try:
        say(f"vlet {arguments.vlet}, pid {service.pid}, port {service.port}; "
            f"{len(tree.files)} font file names; {'short' if settings.short else 'full'} form")
        phase_load(service, tree, settings, checks, report)
        phase_idle(service, settings, checks, report)
        phase_malformed(service, checks, report)
        phase_disconnects(service, largest, size, checks, report)
        checks.expect(service.alive(), "the service ended during the run")
    finally:
        service.stop()
        # Its one line on starting to serve, and nothing per request after it.
        lines = service.log().splitlines()
        started = bool(lines) and lines[0].startswith("vlet v")
        checks.expect(started and len(lines) == 1,
                      f"the service wrote more than its start line: {lines[:3]!r}")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vlet", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--short", action="store_true")
    parser.add_argument("--report-limits", action="store_true",
                        help="print the limits on time and memory that were exceeded without failing")
    arguments = parser.parse_args()
    # Set for INT too: a shell starts background jobs with INT ignored, and Python would keep that.
    signal.signal(signal.SIGINT, end_on_signal)
    signal.signal(signal.SIGTERM, end_on_signal)
    # A run that outlives its bound ends itself, whatever it waits on.
    signal.signal(signal.SIGALRM, end_on_signal)
    signal.alarm(240 if arguments.short else 900)
    checks, report = Checks(enforce_limits=not arguments.report_limits), {}
    work = tempfile.mkdtemp(prefix="vlet-soak.")
    started = time.monotonic()
    try:
        run(arguments, checks, work, report)
    except (KeyboardInterrupt, RuntimeError, OSError) as error:
        checks.expect(False, f"soak stopped: {type(error).__name__}: {error}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    say(f"soak took {time.monotonic() - started:.0f} s")
    for line in checks.over_limit:
        print(f"over its limit (reported, not failed): {line}")
    for line in checks.failed:
        print(f"FAILED: {line}")
    if checks.failed:
        return 1
    say("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

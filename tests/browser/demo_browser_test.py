#!/usr/bin/python3
"""Drives the demo page in headless Chromium against the real service: the page, served from
another origin, lists the fixture families, draws a face in that face, moves a variable face's
axes by its sliders and its named instances, filters the faces by the text they can write,
shows a family's name in the browser's language, downloads a file, lists a font installed
while it is open and drops it once removed, and names each failure a page can meet (file gone, malformed or wrong key, service stopped, the
browser blocking a public page). It also finds the service on its second port past a program
that holds the first and never answers. Leaves a screenshot of the listed fonts in the output
folder.

    /usr/bin/python3 demo_browser_test.py VLET_EXECUTABLE CLIENT_DIR FONTS_DIR OUTPUT_DIR

Runs with Debian's python3, which has python3-selenium; chromium and chromium-driver come from
Debian too. The service's ports come from vlet_release, which CMake writes into the build tree
(BUILD/src/release/python) and CTest puts on PYTHONPATH. Everything it starts is stopped by pid on every way out."""

import functools
import http.server
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from pathlib import Path

from fontTools.ttLib import TTFont
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

import vlet_release

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
KEY = "00112233445566778899aabbccddeeff"
WRONG_KEY = "ffeeddccbbaa99887766554433221100"
SERVICE_PORT = vlet_release.PORTS[0]
# Where the service goes when another program holds SERVICE_PORT.
SECOND_SERVICE_PORT = vlet_release.PORTS[1]
# How long a step may take before the test gives up on it; never a measure of speed.
PATIENCE = 30

SYSTEM_FONTS = ["sans-regular.ttf", "sans-bold.ttf", "serif-italic.otf", "trio.ttc",
                "not-a-font.ttf", "variable-two-axes.ttf"]
USER_FONTS = ["condensed-light-oblique.ttf", "markup-names.ttf", "localized-names.ttf"]
# not-a-font.ttf is left out of the list; "<A&B>" shows that names are text, not markup.
EXPECTED_FAMILIES = ["Fixture <A&B>", "Fixture Flex", "Fixture Local", "Fixture Sans",
                     "Fixture Serif", "Fixture Shapes", "Fixture Trio"]

# Installed into the user font directory while the page is open, and removed again.
ARRIVING_FONT = "typographic-family.ttf"
# How soon a font installed or removed must show in the open page: the service's batch of
# changes (at most a second) and one reading of the list.
LIVE_DELAY_LIMIT = 2.0

# The browser's languages: localized-names.ttf names its family in German too.
BROWSER_LANGUAGES = "de-DE,de"
LOCAL_FAMILY = ("Fixture Local", "Fixture Lokal")

# variable-two-axes.ttf: a visible wght axis and a hidden XOPQ one, three named instances, and
# glyphs 'A' and 'B' whose advance is 600 units at wght 400, 300 at 100 and 1200 at 900,
# linear in between on either side.
FLEX = "FixtureFlex-Regular"
FLEX_INSTANCES = [("Thin", 100), ("Regular", 400), ("Black", 900)]


def flex_advance(wght):
    if wght >= 400:
        return 600 + 600 * (wght - 400) / 500
    return 600 - 300 * (400 - wght) / 300


# How far a drawn width may be from the expected one, as a fraction: glyph positions are
# rounded to fractions of a pixel.
WIDTH_TOLERANCE = 0.01

# Every fixture face draws 'A' as a box 600 units wide in a 1000-unit em, so eight of them at
# 100px are 480px wide; the fallback font's 'A' is not.
MEASURED_TEXT = "AAAAAAAA"
FIXTURE_TEXT_WIDTH = 480.0

# Width of MEASURED_TEXT in the preview's font, and in the fallback alone.
MEASURE_SCRIPT = """
const preview = document.querySelector(`.face[data-postscript="${arguments[0]}"] .preview`);
const width = (family) => {
  const span = document.createElement('span');
  span.textContent = arguments[1];
  span.style.cssText = 'position:absolute;white-space:nowrap;font-size:100px';
  span.style.fontFamily = family;
  document.body.append(span);
  const result = span.getBoundingClientRect().width;
  span.remove();
  return result;
};
return [width(preview.style.fontFamily), width('system-ui, sans-serif')];
"""

# The requests to one route the page made, as the browser's resource timing lists them.
ROUTE_REQUESTS_SCRIPT = """
return performance.getEntriesByType('resource').map((entry) => entry.name)
    .filter((name) => new URL(name).pathname === arguments[0]);
"""

# The drawn width of a preview's text: the box of its glyphs, not of the element.
PREVIEW_WIDTH_SCRIPT = """
const preview = document.querySelector(`.face[data-postscript="${arguments[0]}"] .preview`);
const range = document.createRange();
range.selectNodeContents(preview);
return range.getBoundingClientRect().width;
"""

# Through the module itself: the width of MEASURED_TEXT in the face loaded without variations,
# in the face loaded with each of arguments[2] with the faces' variationSettings, and in the
# first face at each CSS font-weight of arguments[4], with that face's weight descriptor.
LOAD_WITH_VARIATIONS_SCRIPT = """
const [key, postscript, variationsList, text, weights, done] = arguments;
(async () => {
  const vlet = await import(new URL('../vlet.js', location.href).href);
  const client = await vlet.connect({ key });
  const record = (await client.list()).find((r) => r.PostScript === postscript);
  const width = (face, weight = 'normal') => {
    const span = document.createElement('span');
    span.textContent = text;
    span.style.cssText = 'position:absolute;white-space:nowrap;font-size:100px';
    span.style.fontFamily = face.family;
    span.style.fontWeight = weight;
    document.body.append(span);
    const result = span.getBoundingClientRect().width;
    span.remove();
    return result;
  };
  const plain = await client.loadFontFace(record);
  const varied = [];
  for (const variations of variationsList) {
    const face = await client.loadFontFace(record, { variations });
    varied.push([width(face), face.variationSettings]);
  }
  const weighted = weights.map((weight) => width(plain, String(weight)));
  return [width(plain), varied, weighted, plain.weight];
})().then(done, (error) => done(`failed: ${error}`));
"""

# The descriptors of the FontFace behind a preview.
DESCRIPTORS_SCRIPT = """
const preview = document.querySelector(`.face[data-postscript="${arguments[0]}"] .preview`);
const family = preview.style.fontFamily.split(',')[0].trim();
const face = [...document.fonts].find((f) => f.family === family);
return face && [face.weight, face.style, face.stretch, face.status];
"""


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def install_fonts(root, fonts_dir):
    """Font directories the way the service finds them from windir and localappdata."""
    system = root / "windows" / "Fonts"
    user = root / "local" / "Microsoft" / "Windows" / "Fonts"
    for folder, names in ((system, SYSTEM_FONTS), (user, USER_FONTS)):
        folder.mkdir(parents=True)
        for name in names:
            shutil.copyfile(fonts_dir / name, folder / name)
    return system, user


class ServiceProcess:
    """The built service in its own working directory, with the test key and font folders."""

    def __init__(self, executable, root, port=SERVICE_PORT):
        self.port = port
        work = root / f"work-{port}"
        work.mkdir()
        env = {"PATH": "/usr/bin:/bin", "HOME": str(root), "VLET_SIGN_KEY": KEY,
               "windir": str(root / "windows"), "localappdata": str(root / "local")}
        self.log = open(work / "output.txt", "wb")
        self.process = subprocess.Popen([executable], cwd=work, env=env,
                                        stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT)

    def wait_until_listening(self):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            check(self.process.poll() is None,
                  f"the service ended with status {self.process.returncode}")
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise Failure(f"the service does not listen on port {self.port}")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


class StaticServer:
    """Serves the client folder on another loopback port: a page of another origin."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=str(folder))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class SilentProgram:
    """Listens on a port and never accepts: the system completes each connection, and no
    answer ever comes."""

    def __init__(self, port):
        self.socket = socket.socket()
        # The stopped service's connections may still linger on the port.
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.socket.bind(("127.0.0.1", port))
        self.socket.listen(16)

    def stop(self):
        self.socket.close()


class Browser:
    """Headless Chromium through chromedriver, with a profile of its own. Pages from
    public_origins count as pages from the public web, which must ask before they reach this
    computer."""

    def __init__(self, root, public_origins=()):
        self.profile = root / "chromium-profile"
        self.profile.mkdir()
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        # Without the background flags Chromium keeps reaching for the network, which this
        # machine does not have, and stalls; the sandbox cannot run as root.
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                     "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync",
                     "--disable-dev-shm-usage", "--window-size=1200,1400",
                     f"--user-data-dir={self.profile}"):
            options.add_argument(flag)
        options.add_experimental_option("prefs", {"intl.accept_languages": BROWSER_LANGUAGES})
        if public_origins:
            spaces = ",".join(f"{urllib.parse.urlsplit(origin).netloc}=public"
                              for origin in public_origins)
            options.add_argument(f"--ip-address-space-overrides={spaces}")
        # chromedriver gets a session of its own, so its group holds every browser process.
        self.service = Service(CHROMEDRIVER, port=free_port(),
                               popen_kw={"start_new_session": True})
        self.driver = None
        try:
            self.driver = webdriver.Chrome(service=self.service, options=options)
        except Exception:
            self.stop()
            raise

    def stop(self):
        if self.driver is not None:
            try:
                self.driver.quit()
            except Exception as error:  # the browser may be gone already; clean up below
                print(f"quitting the browser: {error}", file=sys.stderr)
        process = getattr(self.service, "process", None)
        if process is not None:
            stop_group(process)
        # Chromium's crash handler leaves the group; it names our profile folder.
        for pid in pids_mentioning(str(self.profile)):
            kill_quietly(pid, signal.SIGKILL)


def stop_group(process):
    """Ends the process whose pid leads a group, and everything left in that group."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        kill_quietly(-process.pid, sig)
        try:
            process.wait(5)
            break
        except subprocess.TimeoutExpired:
            continue
    kill_quietly(-process.pid, signal.SIGKILL)


def kill_quietly(pid, sig):
    try:
        os.kill(pid, sig)
    except ProcessLookupError:
        pass


def pids_mentioning(text):
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            command = (entry / "cmdline").read_bytes().decode(errors="replace")
        except OSError:
            continue
        if text in command:
            found.append(int(entry.name))
    return found


def wait_for(driver, condition, what):
    try:
        return WebDriverWait(driver, PATIENCE).until(lambda d: condition(d))
    except Exception:
        status = driver.find_element(By.ID, "status").text
        raise Failure(f"{what}: gave up waiting (the status says: {status!r})") from None


def status_kind(driver):
    return driver.find_element(By.ID, "status").get_attribute("data-kind")


def open_page(driver, page, key):
    # A change of fragment alone would not load the page again.
    driver.get("about:blank")
    driver.get(f"{page}#key={key}")


def face_row(driver, postscript):
    return driver.find_element(By.CSS_SELECTOR, f'.face[data-postscript="{postscript}"]')


def loaded_preview(driver, postscript):
    preview = face_row(driver, postscript).find_element(By.CLASS_NAME, "preview")
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", preview)
    wait_for(driver, lambda d: preview.get_attribute("data-state") in ("loaded", "failed"),
             f"the preview of {postscript}")
    check(preview.get_attribute("data-state") == "loaded",
          f"the preview of {postscript} failed: {preview.get_attribute('title')}")
    return preview


def check_listing(driver, page):
    open_page(driver, page, KEY)
    wait_for(driver, lambda d: status_kind(d) != "connecting" and status_kind(d) != "idle",
             "connecting")
    check(status_kind(driver) == "connected",
          f"not connected: {driver.find_element(By.ID, 'status').text}")
    check(driver.execute_script("return location.hash") == "",
          "the key stays in the page's address")
    families = [section.get_attribute("data-family")
                for section in driver.find_elements(By.CSS_SELECTOR, ".family")]
    check(families == EXPECTED_FAMILIES, f"families listed: {families}")


def check_faces_render(driver):
    loaded_preview(driver, "FixtureSans-Regular")
    in_face, in_fallback = driver.execute_script(MEASURE_SCRIPT, "FixtureSans-Regular",
                                                 MEASURED_TEXT)
    check(abs(in_face - FIXTURE_TEXT_WIDTH) < 0.5,
          f"the face is not drawn in its own font: {in_face}px, not {FIXTURE_TEXT_WIDTH}px")
    check(abs(in_fallback - FIXTURE_TEXT_WIDTH) >= 0.5,
          "the fallback font happens to match the fixture's width, so the check shows nothing")
    cases = [
        ("FixtureSans-Bold", ["700", "normal", "100%", "loaded"]),
        ("FixtureSerif-Italic", ["400", "italic", "100%", "loaded"]),
        ("FixtureShapes-CondensedLightOblique", ["300", "oblique", "75%", "loaded"]),
    ]
    for postscript, expected in cases:
        loaded_preview(driver, postscript)
        descriptors = driver.execute_script(DESCRIPTORS_SCRIPT, postscript)
        check(descriptors == expected, f"{postscript}: FontFace {descriptors}, not {expected}")
    check_collection_member_renders(driver)


def check_collection_member_renders(driver):
    """A face of trio.ttc other than its first comes through the face route and draws."""
    postscript = "FixtureTrio-Bold"
    loaded_preview(driver, postscript)
    in_face, in_fallback = driver.execute_script(MEASURE_SCRIPT, postscript, MEASURED_TEXT)
    check(abs(in_face - FIXTURE_TEXT_WIDTH) < 0.5,
          f"{postscript} is not drawn in its own font: {in_face}px, not {FIXTURE_TEXT_WIDTH}px")
    check(abs(in_fallback - FIXTURE_TEXT_WIDTH) >= 0.5,
          "the fallback font happens to match the fixture's width, so the check shows nothing")
    asked = [urllib.parse.parse_qs(urllib.parse.urlsplit(url).query).get("ps")
             for url in driver.execute_script(ROUTE_REQUESTS_SCRIPT, "/font/face")]
    check([postscript] in asked, f"{postscript} was not asked for by the face route: {asked}")
    descriptors = driver.execute_script(DESCRIPTORS_SCRIPT, postscript)
    check(descriptors == ["700", "normal", "100%", "loaded"],
          f"{postscript}: FontFace {descriptors}")


def check_search(driver):
    """The search matches family names, and styles and PostScript names face by face."""
    cases = [
        ("trio", ["Fixture Trio"], ["FixtureTrio-Light", "FixtureTrio-Regular",
                                    "FixtureTrio-Bold"]),
        ("FIXTURE S", ["Fixture Sans", "Fixture Serif", "Fixture Shapes"], None),
        ("bold", ["Fixture Sans", "Fixture Trio"], ["FixtureSans-Bold", "FixtureTrio-Bold"]),
        ("sans-b", ["Fixture Sans"], ["FixtureSans-Bold"]),
        ("", EXPECTED_FAMILIES, None),
    ]
    for words, families, faces in cases:
        set_text(driver, "search", words)
        shown = [section.get_attribute("data-family")
                 for section in driver.find_elements(By.CSS_SELECTOR, ".family")
                 if section.is_displayed()]
        check(shown == families, f"search {words!r} shows {shown}")
        if faces is not None:
            check(shown_faces(driver) == faces,
                  f"search {words!r} shows the faces {shown_faces(driver)}")


def set_text(driver, field_id, text):
    field = driver.find_element(By.ID, field_id)
    field.clear()
    field.send_keys(text)
    # clear() alone sends no input event.
    driver.execute_script("arguments[0].dispatchEvent(new Event('input'))", field)


def check_width(driver, postscript, base, wght, what):
    """The preview draws at wght: its width is base (at wght 400) scaled as the advance is."""
    expected = base * flex_advance(wght) / flex_advance(400)
    wait_for(driver,
             lambda d: abs(d.execute_script(PREVIEW_WIDTH_SCRIPT, postscript) - expected)
             <= expected * WIDTH_TOLERANCE,
             f"{what}: the preview drawn {expected:.1f}px wide at wght {wght}")


def check_variations(driver):
    """The variable face's visible axis gets a slider and its instances a menu; both redraw
    the preview, and the hidden axis follows the instance."""
    set_text(driver, "sample", MEASURED_TEXT)
    loaded_preview(driver, FLEX)
    row = face_row(driver, FLEX)
    wait_for(driver, lambda d: row.find_elements(By.CSS_SELECTOR, ".variations"),
             "the variable face's controls")
    axes = [label.get_attribute("data-tag") for label in row.find_elements(By.CLASS_NAME, "axis")]
    check(axes == ["wght"], f"sliders for {axes}, not for the visible wght axis alone")
    slider = row.find_element(By.CSS_SELECTOR, '.axis[data-tag="wght"] input')
    limits = [slider.get_attribute(name) for name in ("min", "max", "value")]
    check(limits == ["100", "900", "400"], f"the wght slider's min, max and value: {limits}")
    menu = Select(row.find_element(By.CLASS_NAME, "instances"))
    names = [option.text for option in menu.options][1:]
    check(names == [name for name, _ in FLEX_INSTANCES], f"the instance menu offers {names}")

    base = driver.execute_script(PREVIEW_WIDTH_SCRIPT, FLEX)
    check(base > 0, "the preview draws nothing")
    # The keys move the slider as a user does, and the page hears them as the user's input.
    steps = [(Keys.END, 900), (Keys.HOME, 100), (Keys.ARROW_RIGHT, 101)]
    for key, wght in steps:
        slider.send_keys(key)
        check_width(driver, FLEX, base, wght, f"the slider moved to {wght}")
        check(menu.first_selected_option.get_attribute("value") ==
              ("0" if wght == 100 else ""),
              f"at wght {wght} the menu shows {menu.first_selected_option.text!r}")
    preview = row.find_element(By.CLASS_NAME, "preview")
    for index, (name, wght) in enumerate(FLEX_INSTANCES):
        menu.select_by_visible_text(name)
        check_width(driver, FLEX, base, wght, f"the instance {name}")
        check(slider.get_attribute("value") == str(wght),
              f"{name} leaves the slider at {slider.get_attribute('value')}")
        settings = preview.value_of_css_property("font-variation-settings")
        check(f'"wght" {wght}' in settings and '"XOPQ"' in settings,
              f"{name}: the preview's font-variation-settings are {settings!r}")
        check(menu.first_selected_option.get_attribute("value") == str(index),
              f"the menu shows {menu.first_selected_option.text!r} after {name}")
    statics = face_row(driver, "FixtureSans-Regular").find_elements(By.CSS_SELECTOR, ".variations")
    check(statics == [], "a static face got variation controls")


def check_load_with_variations(driver):
    """The module's loadFontFace declares the variable face with its weight range, and sets
    the variations on the face itself: text in that face's family draws at them with no
    font-variation-settings of its own."""
    cases = [{"wght": 900}, {"wght": 650, "XOPQ": 0.25}, {"wght": 100}]
    weights = [900, 650, 100, 1000]
    result = driver.execute_async_script(LOAD_WITH_VARIATIONS_SCRIPT, KEY, FLEX, cases,
                                         MEASURED_TEXT, weights)
    check(not isinstance(result, str), f"loading the faces {result}")
    plain, varied, weighted, declared = result
    # The face is declared for the weights of its wght axis, and CSS weights draw at them
    # (beyond the axis, at its end).
    check(declared == "100 900", f"the variable face is declared at weight {declared!r}")
    for weight, width in zip(weights, weighted):
        expected = plain * flex_advance(min(weight, 900)) / flex_advance(400)
        check(abs(width - expected) <= expected * WIDTH_TOLERANCE,
              f"at font-weight {weight} the face draws {width}px wide, not {expected}px")
    for variations, (width, settings) in zip(cases, varied):
        expected = plain * flex_advance(variations["wght"]) / flex_advance(400)
        check(abs(width - expected) <= expected * WIDTH_TOLERANCE,
              f"loaded with {variations}, the face draws {width}px wide, not {expected}px")
        # Chromium gives the settings back in an order of its own.
        wanted = sorted(f'"{tag}" {value}' for tag, value in variations.items())
        check(sorted(settings.split(", ")) == wanted,
              f"the face's variationSettings are {settings!r}")


def shown_faces(driver):
    return [row.get_attribute("data-postscript")
            for row in driver.find_elements(By.CSS_SELECTOR, ".face") if row.is_displayed()]


def check_can_write(driver):
    """Only the faces whose coverage holds every character of the text stay; their details
    are asked for with the record's file."""
    every_face = shown_faces(driver)
    cases = [
        # variable-two-axes.ttf alone maps B, Cyrillic and an emoji; every fixture maps A.
        ("B", "", [FLEX]),
        ("A Б😀", "", [FLEX]),
        ("A", "", every_face),
        ("A", "sans", ["FixtureSans-Regular", "FixtureSans-Bold"]),
        ("Ab", "", []),
        ("", "", every_face),
    ]
    for text, words, expected in cases:
        set_text(driver, "search", words)
        set_text(driver, "can-write", text)
        count = driver.find_element(By.ID, "count")
        wait_for(driver, lambda d: count.get_attribute("data-checking") == "0",
                 f"checking which faces can write {text!r}")
        shown = shown_faces(driver)
        check(shown == expected, f"faces that can write {text!r} ({words!r}): {shown}")
    records = driver.execute_script("return performance.getEntriesByType('resource')"
                                    ".map((entry) => entry.name)")
    details = [urllib.parse.parse_qs(urllib.parse.urlsplit(url).query)
               for url in records if urllib.parse.urlsplit(url).path == "/font/details"]
    check(details and all(query.get("fn", [""])[0].startswith("/") for query in details),
          f"details were asked for without the record's file: {details}")


def check_local_name(driver):
    """A family named in the browser's language shows that name beside its own; one named in
    English alone shows none."""
    family, local = LOCAL_FAMILY
    loaded_preview(driver, "FixtureLocal-Regular")
    heading = driver.find_element(By.CSS_SELECTOR, f'.family[data-family="{family}"] .local-name')
    wait_for(driver, lambda d: heading.is_displayed(), f"the local name of {family}")
    check(heading.text == local and heading.get_attribute("lang") == "de-DE",
          f"{family} is shown as {heading.text!r} ({heading.get_attribute('lang')})")
    english = driver.find_element(By.CSS_SELECTOR, '.family[data-family="Fixture Flex"] .local-name')
    check(not english.is_displayed(), f"Fixture Flex is shown as {english.text!r} too")


def check_download(driver, downloads, system_fonts):
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": str(downloads)})
    face_row(driver, "FixtureSans-Regular").find_element(By.CLASS_NAME, "download").click()
    saved = downloads / "sans-regular.ttf"
    wait_for(driver, lambda d: saved.exists(), "the download")
    expected = (system_fonts / "sans-regular.ttf").read_bytes()
    wait_for(driver, lambda d: saved.read_bytes() == expected, "the downloaded bytes")

    # A face of a collection downloads as a font of its own, not as the whole collection.
    postscript = "FixtureTrio-Bold"
    face_row(driver, postscript).find_element(By.CLASS_NAME, "download").click()
    member = downloads / f"{postscript}.ttf"
    wait_for(driver, lambda d: member.exists(), "the collection member's download")
    font = TTFont(member)
    check(member.read_bytes()[:4] != b"ttcf" and font["name"].getDebugName(6) == postscript,
          f"{member.name} holds {font['name'].getDebugName(6)}, not {postscript} alone")


def wait_quickly(driver, condition, what):
    """Waits for condition and says how long it took; PATIENCE is only the hang guard."""
    began = time.monotonic()
    try:
        WebDriverWait(driver, PATIENCE, poll_frequency=0.02).until(lambda d: condition(d))
    except Exception:
        raise Failure(f"{what}: gave up waiting") from None
    return time.monotonic() - began


def check_live_updates(driver, page, user_fonts, fonts_dir):
    """A font installed while the page is open shows up in it, and goes once removed."""
    open_page(driver, page, KEY)
    # Changes made once the page follows the stream are reported; one made before might not be.
    wait_for(driver, lambda d: d.find_element(By.ID, "updated").get_attribute("data-live"),
             "the page following changes")
    postscript = TTFont(fonts_dir / ARRIVING_FONT)["name"].getDebugName(6)
    selector = f'.face[data-postscript="{postscript}"]'
    check(not driver.find_elements(By.CSS_SELECTOR, selector), f"{postscript} listed already")
    arriving = user_fonts / ARRIVING_FONT
    shutil.copyfile(fonts_dir / ARRIVING_FONT, arriving)
    took = wait_quickly(driver, lambda d: d.find_elements(By.CSS_SELECTOR, selector),
                        f"{postscript} listed after it was installed")
    check(took <= LIVE_DELAY_LIMIT, f"{postscript} listed {took:.2f} s after it was installed")
    updated = driver.find_element(By.ID, "updated").text
    check(updated.startswith("Updated "), f"the note on the update says {updated!r}")
    # The faces shown before are still there.
    loaded_preview(driver, "FixtureSans-Regular")

    arriving.unlink()
    took = wait_quickly(driver, lambda d: not d.find_elements(By.CSS_SELECTOR, selector),
                        f"{postscript} gone after it was removed")
    check(took <= LIVE_DELAY_LIMIT, f"{postscript} gone {took:.2f} s after it was removed")
    families = [section.get_attribute("data-family")
                for section in driver.find_elements(By.CSS_SELECTOR, ".family")]
    check(families == EXPECTED_FAMILIES, f"families listed after the removal: {families}")


def check_failures(driver, page, service, system_fonts):
    # The list still names the file, the service no longer has it. The page drops the row once
    # the service tells of the removal, but its button still does what it did when pressed.
    button = face_row(driver, "FixtureSans-Bold").find_element(By.CLASS_NAME, "download")
    (system_fonts / "sans-bold.ttf").unlink()
    driver.execute_script("arguments[0].click()", button)
    wait_for(driver, lambda d: status_kind(d) == "not-found", "the missing file's diagnosis")

    cases = [
        ("a malformed key", "not-a-key", None, "bad-key", "The key must be 32 hexadecimal"),
        ("a wrong key", WRONG_KEY, None, "refused", "vlet refused the request: wrong key or clock"),
        ("a stopped service", KEY, service.stop, "not-running", "vlet is not running"),
    ]
    for what, key, before, kind, text in cases:
        if before:
            before()
        open_page(driver, page, key)
        wait_for(driver, lambda d: status_kind(d) not in ("idle", "connecting"), what)
        status = driver.find_element(By.ID, "status").text
        check(status_kind(driver) == kind and status.startswith(text),
              f"{what}: the page says {status!r} ({status_kind(driver)})")


def check_blocked(driver, public_origin):
    """A public page whose user said no to this computer is told so, not that vlet is gone."""
    driver.execute_cdp_cmd("Browser.setPermission", {
        "permission": {"name": "loopback-network"}, "setting": "denied",
        "origin": public_origin})
    open_page(driver, f"{public_origin}/demo/index.html", KEY)
    wait_for(driver, lambda d: status_kind(d) not in ("idle", "connecting"), "the blocked page")
    status = driver.find_element(By.ID, "status").text
    check(status_kind(driver) == "blocked" and status.startswith("The browser blocked this page"),
          f"a blocked page says {status!r} ({status_kind(driver)})")


def check_past_silent_program(driver, page, executable, root, started):
    """A program holds the first port and never answers; the service took the second."""
    silent = SilentProgram(SERVICE_PORT)
    started.append(silent)
    service = ServiceProcess(executable, root, SECOND_SERVICE_PORT)
    started.append(service)
    service.wait_until_listening()
    open_page(driver, page, KEY)
    wait_for(driver, lambda d: status_kind(d) not in ("idle", "connecting"),
             "connecting past a program that never answers")
    status = driver.find_element(By.ID, "status").text
    check(status_kind(driver) == "connected" and f"on port {SECOND_SERVICE_PORT}" in status,
          f"past a program that never answers, the page says {status!r}")


def run(executable, client_dir, fonts_dir, output_dir, root):
    system_fonts, user_fonts = install_fonts(root, fonts_dir)
    downloads = root / "downloads"
    downloads.mkdir()
    started = []
    try:
        service = ServiceProcess(executable, root)
        started.append(service)
        service.wait_until_listening()
        static = StaticServer(client_dir)
        started.append(static)
        public_static = StaticServer(client_dir)
        started.append(public_static)
        browser = Browser(root, public_origins=[public_static.origin])
        started.append(browser)
        driver = browser.driver
        page = f"{static.origin}/demo/index.html"
        try:
            check_listing(driver, page)
            check_faces_render(driver)
            check_search(driver)
            check_variations(driver)
            check_load_with_variations(driver)
            check_can_write(driver)
            check_local_name(driver)
            check_live_updates(driver, page, user_fonts, fonts_dir)
            driver.execute_script("window.scrollTo(0, 0)")
            driver.save_screenshot(str(output_dir / "demo.png"))
            check_download(driver, downloads, system_fonts)
            check_blocked(driver, public_static.origin)
            check_listing(driver, page)
            check_failures(driver, page, service, system_fonts)
            check_past_silent_program(driver, page, executable, root, started)
        except Exception:
            driver.save_screenshot(str(output_dir / "demo-failure.png"))
            raise
    finally:
        for thing in reversed(started):
            thing.stop()


def main():
    executable, client_dir, fonts_dir, output_dir = (Path(arg).resolve() for arg in sys.argv[1:5])
    output_dir.mkdir(parents=True, exist_ok=True)
    for stale in ("demo.png", "demo-failure.png"):
        (output_dir / stale).unlink(missing_ok=True)
    with tempfile.TemporaryDirectory(prefix="vlet-browser-") as root:
        try:
            run(executable, client_dir, fonts_dir, output_dir, Path(root))
        except Failure as failure:
            print(f"FAILED: {failure}", file=sys.stderr)
            return 1
    print(f"passed; screenshot in {output_dir / 'demo.png'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

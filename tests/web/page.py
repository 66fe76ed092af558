#!/usr/bin/python3
"""The browser build end to end in headless Chromium (WebGL 2 on its software rasteriser), against
`vantaro serve DIR --web BUILD`:

1. the start flow's log lines reach the console in order, from the splash through the copy, the
   version check and the hot update to the demo's menu, with no error line; the first visit runs
   on the page's manual clock, held at the start screen's golden instant;
2. pointer clicks on the canvas open each screen from the menu and the back button returns; on the
   puzzle a piece dragged from the tray onto its home cell snaps there; Widgets is driven frame by
   frame as tests/demo/widgets.lua drives it (a screenshot of each screen is written to OUT);
   six screens are compared with the native goldens;
3. leaving the page saves and ends the run with status 0; a second visit with the same browser
   profile finds the persistent folder in IndexedDB: no copy, no update, and the puzzle piece still
   on its cell.

    page.py VANTARO BUILD_WEB OUT

VANTARO is the native program (it serves), BUILD_WEB the browser build's folder, OUT a folder for
the screenshots. Every wait is for a state of the page (a console line, a value read from the app)
with a generous deadline, never a fixed sleep, so a busy two-core machine only makes it slower."""
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# The start flow on the staged demo, in the order it must happen (tests/demo/menu.lua natively).
EXPECTED = [
    "packaged folder /data",
    "window: ",
    "UIStart: splash",
    "需要拷贝？True",
    "检查更新中...",
    "更新完毕",
    "正在进入游戏",
    "Main: Welcome to the satellite demo, updated from the server.",
    "Greeter: hello from the 'demo' build",
    "Demo: menu",
]
SCREENS = ["Satellites", "Puzzle", "MapPictures", "Widgets", "Messages"]
# The screens whose golden picture is taken at an instant this drive reaches as tests/demo does
# (besides the start screen and Widgets, which have their own drives).
GOLDEN_SCREENS = ["Satellites", "Puzzle", "MapPictures"]
# Real time allowed for the page to load and reach the menu, and for one step of a screen, on a busy
# two-core machine with a software rasteriser.
START_SECONDS = 300
STEP_SECONDS = 120
WIDTH, HEIGHT = 960, 540
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GOLDEN_DIR = os.path.join(SOURCE, "tests", "fixtures", "demo")
# The native goldens' per-pixel tolerance (App.MatchGolden), and the share of pixels allowed past
# it here: Chromium rasterises through SwiftShader, the native goldens through Mesa's rasteriser,
# which differ at the edges of triangles.
GOLDEN_TOLERANCE = 8
GOLDEN_ALLOWANCE = 0.005


class Failure(Exception):
    pass


def start_server(vantaro, build):
    """`vantaro serve` on a free port (it picks none itself: try ports until one binds)."""
    for port in range(18700, 18800):
        proc = subprocess.Popen([vantaro, "serve", os.path.join(build, "demo", "server"), "--port", str(port),
                                 "--web", build], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        line = proc.stdout.readline()
        if line.startswith("serving "):
            # Keep reading its log, or a full pipe would stall the server.
            subprocess.Popen(["cat"], stdin=proc.stdout, stdout=subprocess.DEVNULL)
            return proc, port
        rest = proc.communicate()[0]
        if "in use" not in line + rest:
            raise Failure("vantaro serve did not start: " + (line + rest).strip())
    raise Failure("no free port for vantaro serve")


def console_text(entry):
    """The logged text of a console entry: Chromium gives 'URL LINE:COL "text"' (JSON-quoted)."""
    message = entry["message"]
    m = re.search(r'\d+:\d+ (".*")$', message, re.S)
    if m:
        try:
            return json.loads(m.group(1))
        except ValueError:
            pass
    return message


class Page:
    def __init__(self, driver, url):
        self.driver = driver
        self.url = url
        self.lines = []
        # Held on the manual clock: each step runs exactly the frames asked for, as exec's do.
        self.stepping = False

    def open(self, query=""):
        self.lines = []
        self.driver.get(self.url + query)

    def read(self):
        self.lines += [console_text(e) for e in self.driver.get_log("browser")]
        return self.lines

    def ended(self):
        return any(l.startswith("vantaro exited") or "The program stopped" in l for l in self.lines)

    def wait(self, what, condition, seconds=STEP_SECONDS):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.read()
            if condition():
                return
            if self.ended():
                raise Failure("the run ended while waiting for " + what + "\n" + "\n".join(self.lines[-30:]))
            time.sleep(0.1)  # polling interval, not a wait for the state
        raise Failure("timed out waiting for " + what + "\n" + "\n".join(self.lines[-30:]))

    def wait_line(self, text, seconds=STEP_SECONDS):
        self.wait('"%s"' % text, lambda: any(text in l for l in self.lines), seconds)

    def held(self):
        # The program's functions are callable only once its runtime is up (calledRun).
        return bool(self.driver.execute_script(
            "return !!(window.Module && Module.calledRun && Module._vantaro_held && Module._vantaro_held());"))

    def lua(self, line):
        """A Lua line run in the app (the page's console); its values, tab-separated."""
        answer = self.driver.execute_script(
            "return window.Module && Module._vantaro_lua ? Module.ccall('vantaro_lua', 'string', ['string'], "
            "[arguments[0]]) : 'error: not started';", line)
        if answer.startswith("error: "):
            raise Failure("lua %r: %s" % (line, answer))
        return answer

    def step(self, n):
        """Held on the manual clock: runs exactly n frames (none for 0), then holds again."""
        self.driver.execute_script("Module._vantaro_step(arguments[0]);", n)
        self.wait("%d frames stepped" % n, self.held)

    def frames_pass(self, n=2):
        """Waits until the app has run n more frames (input is taken once per frame)."""
        if self.stepping:
            return self.step(n)
        start = int(self.lua("Time.frameCount"))
        self.wait("%d frames" % n, lambda: int(self.lua("Time.frameCount")) >= start + n, STEP_SECONDS)

    # Engine pixels run upward from the canvas's lower left; CSS pixels downward from its top left.
    def css(self, x, y):
        return float(x), HEIGHT - 1 - float(y)

    def mouse(self, kind, x, y, pressed):
        cx, cy = self.css(x, y)
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
            "type": kind, "x": cx, "y": cy, "button": "left" if kind != "mouseMoved" or pressed else "none",
            "buttons": 1 if pressed else 0, "clickCount": 1 if kind != "mouseMoved" else 0})
        # The event is queued when the call returns; held, the next frame takes it, as exec's gesture.
        self.frames_pass(1 if self.stepping else 2)

    def click(self, x, y):
        self.mouse("mouseMoved", x, y, False)
        self.mouse("mousePressed", x, y, True)
        self.mouse("mouseReleased", x, y, False)

    def drag(self, x1, y1, x2, y2, steps):
        self.mouse("mouseMoved", x1, y1, False)
        self.mouse("mousePressed", x1, y1, True)
        for i in range(1, steps + 1):
            t = i / steps
            self.mouse("mouseMoved", x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, True)
        self.mouse("mouseReleased", x2, y2, False)

    def type(self, text):
        """Text typed into the selected field between frames, as exec's App.Type."""
        self.lua("local s = EventSystem.current local g = s and s.currentSelectedGameObject "
                 "local f = g and g:GetComponent('InputField') "
                 "if not (f and f.isFocused) then error('no input field is selected') end f:AppendText(%s)" % json.dumps(text))

    def entry(self, name):
        x, y = self.lua("Demo.EntryPosition(%s)" % json.dumps(name)).split("\t")
        return float(x), float(y)

    def current(self):
        return self.lua("Demo.current()")

    def read_file(self, path):
        data = self.driver.execute_script(
            "var b = FS.readFile(arguments[0]); var s = ''; for (var i = 0; i < b.length; i += 32768)"
            " s += String.fromCharCode.apply(null, b.subarray(i, i + 32768)); return btoa(s);", path)
        return base64.b64decode(data)

    def match_golden(self, name, out):
        """The app's screen as last drawn against tests/fixtures/demo/NAME.png by exec's comparison;
        the pixels past the tolerance, which may be at most the allowance. On failure the actual
        picture and the diff go to OUT."""
        with open(os.path.join(GOLDEN_DIR, name + ".png"), "rb") as f:
            golden = base64.b64encode(f.read()).decode()
        self.driver.execute_script(
            "FS.mkdirTree('/golden'); var s = atob(arguments[1]); var b = new Uint8Array(s.length);"
            " for (var i = 0; i < s.length; ++i) b[i] = s.charCodeAt(i); FS.writeFile('/golden/' + arguments[0] + '.png', b);",
            name, golden)
        answer = self.driver.execute_script(
            "return Module.ccall('vantaro_match_golden', 'string', ['string', 'number', 'string', 'string'],"
            " ['/golden/' + arguments[0] + '.png', arguments[1], '/golden-out', arguments[0]]);", name, GOLDEN_TOLERANCE)
        if answer == "":
            return 0
        m = re.match(r"(\d+) pixels differ", answer)
        if not m:
            raise Failure("golden %s: %s" % (name, answer))
        bad = int(m.group(1))
        if bad > GOLDEN_ALLOWANCE * WIDTH * HEIGHT:
            for kind in ("actual", "diff"):
                with open(os.path.join(out, "%s.%s.png" % (name, kind)), "wb") as f:
                    f.write(self.read_file("/golden-out/%s.%s.png" % (name, kind)))
            raise Failure("golden %s: %s (allowed: %d); the pictures are in %s" % (
                name, answer, int(GOLDEN_ALLOWANCE * WIDTH * HEIGHT), out))
        return bad

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(self.driver.find_element("id", "canvas").screenshot_as_png)


# Lua run in the app: the puzzle board, its tray's first piece and that piece's home cell (as
# tests/demo/puzzle.lua finds them).
PUZZLE_HELPERS = (
    "_G.webPuzzle = {}; local W = _G.webPuzzle; "
    "function W.at(map, cell) for k, v in pairs(map) do if k == cell then return v end end end; "
    "function W.onBoard() local n = 0 for _, list in pairs(PuzzleManager.Instance.curPuzzles) do n = n + #list end return n end; "
    "function W.point(world) local s = PuzzleManager.Instance.cam:WorldToScreenPoint(world) return s.x, s.y end; "
    "function W.firstHome() local board = PuzzleManager.Instance "
    "  local item = board.mLoopListView:GetShownItemByItemIndex(0) "
    "  local window = item.gameObject.transform:Find('img'):GetComponent('RawImage').material "
    "  local offset, size = window:GetVector('_Offset'), window:GetVector('_Tiling') "
    "  local r = board.puzzleBgTrans.rect "
    "  local home = Vector2Int(math.floor((offset.x + size.x / 2) * r.width / board.gridSize), "
    "                          math.floor((offset.y + size.y / 2) * r.height / board.gridSize)) "
    "  local p = W.at(board.grids, home) "
    "  local c = item.CachedRectTransform:GetWorldCorners() "
    "  local x1, y1 = W.point((c[1] + c[3]) * 0.5) "
    "  local x2, y2 = W.point(board.puzzleBgTrans:TransformPoint(Vector3(r.x + p.x, r.y + p.y, 0))) "
    "  W.home, W.cell = home, p "
    "  return x1, y1, x2, y2 end; "
    "function W.snapped() local lying = W.at(PuzzleManager.Instance.curPuzzles, W.home) "
    "  return lying ~= nil and #lying == 1 and lying[1].transform:GetComponent('RectTransform').anchoredPosition == W.cell end"
)


def in_order(lines, expected):
    at = 0
    for text in expected:
        found = next((i for i in range(at, len(lines)) if text in lines[i]), None)
        if found is None:
            raise Failure("missing (in order): " + text + "\n" + "\n".join(lines))
        at = found + 1


def open_screen(page, name):
    page.click(*page.entry(name))
    page.wait("the %s screen" % name, lambda: page.current() == name)
    page.wait_line("Demo: open " + name)


def back_to_menu(page):
    page.click(*page.entry("Back"))
    page.wait("the menu", lambda: page.current() == "nil")


def leave(page):
    """Ends the run as leaving the page does, then waits for the persistent folder's last write to
    IndexedDB to end."""
    page.driver.execute_script("Module._vantaro_quit();")
    page.wait("the end of the run", page.ended, STEP_SECONDS)
    if "vantaro exited with status 0" not in page.lines:
        raise Failure("the run did not end with status 0\n" + "\n".join(page.lines[-30:]))
    page.wait("the IndexedDB write", lambda: not page.driver.execute_script(
        "var s = Module.vantaroSync; return !!(s && (s.running || s.again));"), STEP_SECONDS)


def messages_round_trip(page):
    """The long connection through the server's WebSocket relay: the screen connects, and the
    message its Send button sends comes back as the server's echo, followed by a push."""
    page.wait_line("Messages: connected")
    x, y = page.lua("local rt = GameObject.Find('Messages.send'):GetComponent('RectTransform') "
                    "local c = rt.rect.center local p = Demo.uiCamera:WorldToScreenPoint("
                    "rt:TransformPoint(Vector3(c.x, c.y, 0))) return p.x, p.y").split("\t")
    page.click(float(x), float(y))
    page.wait_line("Messages: sent hello, satellite")
    page.wait_line("Messages: received echo: hello, satellite")
    page.wait_line("Messages: received push ")


def widgets_golden(page, out):
    """tests/demo/widgets.lua's drive, frame for frame on the held manual clock, from the menu: the
    code, the message field, drags on the pager, the carousel and the window, the typewriter stopped
    0.75 s into its replay; then its golden. The loop runs on freely afterwards."""
    page.driver.execute_script("Module._vantaro_step(0);")
    page.wait("the hold", page.held)
    page.stepping = True
    state = 'local st = require("screens.Widgets").State() return '
    page.lua("GameLaunch.Instance.isNeedMaskWord = true")  # the word check answers only then
    page.click(*page.entry("Widgets"))
    page.frames_pass(2)
    if page.current() != "Widgets" or not any("Widgets: entered" in l for l in page.read()):
        raise Failure("the Widgets screen did not open on its click")
    page.click(135, 150)
    page.type("12a3456")
    page.frames_pass(15)
    page.click(365, 155)
    page.type("hello")
    page.type(" s pam")
    page.drag(160, 390, 40, 390, 10)
    page.frames_pass(60)
    page.drag(595, 390, 480, 390, 10)
    page.frames_pass(30)
    page.drag(595, 125, 630, 110, 7)
    page.drag(685, 120, 725, 120, 8)
    seen = page.lua(state + 'st.code, st.flagged, st.page, st.centre, string.format("%g %g %g %g", '
                    'st.window.anchoredPosition.x, st.window.anchoredPosition.y, st.window.sizeDelta.x, st.window.sizeDelta.y)')
    if seen != "123456\ttrue\t1\t1\t110 -30 300 140":
        raise Failure("widgets: the code, flag, page, carousel and window are %r" % seen)
    page.click(775, 285)
    page.frames_pass(45)
    if page.lua(state + "st.typer.IsTyping") != "true":
        raise Failure("widgets: the typewriter finished before 0.75 s")
    page.screenshot(os.path.join(out, "widgets.png"))
    bad = page.match_golden("widgets", out)
    page.stepping = False
    page.driver.execute_script("Module._vantaro_step(-1);")
    return bad


# The start screen's golden instant (tests/demo/start_screen.lua): the frame that logs the version
# check, after the copy, on a manual clock as exec's.
START_HOLD = "UIStart: 检查更新中..."


def first_visit(page, out):
    page.open("&clock=manual&hold=" + urllib.parse.quote(START_HOLD))
    page.wait("the hold at " + START_HOLD, page.held, START_SECONDS)
    if not any(START_HOLD in l for l in page.read()):
        raise Failure("the loop held before " + START_HOLD + " was logged")
    goldens = {"start_screen": page.match_golden("start_screen", out)}
    page.screenshot(os.path.join(out, "start_screen.png"))
    page.driver.execute_script("Module._vantaro_step(-1);")
    page.wait_line("Demo: menu", START_SECONDS)
    in_order(page.lines, EXPECTED)
    # The native goldens' fixed instant: the demo's clock at noon of 2024-03-20.
    page.lua("Demo.fixedNow = DateTime(2024, 3, 20, 12, 0, 0)")
    page.frames_pass(3)
    page.screenshot(os.path.join(out, "menu.png"))
    goldens["menu"] = page.match_golden("menu", out)
    for name in SCREENS:
        if name == "Satellites":
            page.lua("Demo.elementSets = nil")  # the bundled sets, as the golden has them
        if name == "Puzzle":
            # The golden's tray order: seeded as the screen opens (frames in between draw numbers).
            page.lua("local open = Demo.Open; Demo.Open = function(n) if n == 'Puzzle' then Random.InitState(26) "
                     "Demo.Open = open end return open(n) end")
        if name == "Widgets":
            goldens["widgets"] = widgets_golden(page, out)
            back_to_menu(page)
            continue
        open_screen(page, name)
        if name == "Messages":
            messages_round_trip(page)
        page.frames_pass(3)
        if name == "MapPictures":
            page.wait_line("MapPictures: tiles done")
            page.wait_line("MapPictures: picture downloaded")
            page.frames_pass(2)
        if name == "Puzzle":
            page.lua(PUZZLE_HELPERS)
            if page.lua("webPuzzle.onBoard()") != "0":
                raise Failure("a fresh puzzle has pieces on the board")
            x1, y1, x2, y2 = (float(v) for v in page.lua("webPuzzle.firstHome()").split("\t"))
            # Up out of the tray in a few big steps (a piece is carried, not the tray scrolled).
            page.drag(x1, y1, x2, y2, 4)
            page.wait("the piece to snap onto its cell", lambda: page.lua("webPuzzle.snapped()") == "true")
            if page.lua("webPuzzle.onBoard()") != "1":
                raise Failure("the dragged piece is not the only one on the board")
            home = page.lua("webPuzzle.home.x, webPuzzle.home.y")
            page.frames_pass(12)  # the snap's tween
        page.screenshot(os.path.join(out, name.lower() + ".png"))
        if name in GOLDEN_SCREENS:
            goldens[name.lower()] = page.match_golden(name.lower(), out)
        back_to_menu(page)
    errors = [line for line in page.lines if line.startswith("[E]")]
    if errors:
        raise Failure("error lines: " + "; ".join(errors))
    print("page: goldens matched (pixels past the tolerance of %d, allowed %d): %s" % (
        GOLDEN_TOLERANCE, int(GOLDEN_ALLOWANCE * WIDTH * HEIGHT), ", ".join("%s %d" % kv for kv in goldens.items())))
    leave(page)
    return home


def second_visit(page, home):
    page.open()
    page.wait_line("Demo: menu", START_SECONDS)
    if not any("需要拷贝？False" in l for l in page.lines):
        raise Failure("the second visit copied the resources again (the persistent folder was not kept)")
    if any("更新完毕" in l for l in page.lines):
        raise Failure("the second visit updated again")
    open_screen(page, "Puzzle")
    page.frames_pass(3)
    page.lua(PUZZLE_HELPERS)
    page.lua("webPuzzle.home = Vector2Int(%s)" % home.replace("\t", ", "))
    if page.lua("webPuzzle.onBoard()") != "1" or page.lua(
            "#webPuzzle.at(PuzzleManager.Instance.curPuzzles, webPuzzle.home)") != "1":
        raise Failure("the puzzle's progress did not survive the reload")
    back_to_menu(page)
    leave(page)


def chromium(profile):
    """Headless Chromium with WebGL 2 on SwiftShader, its console log kept, its profile in `profile`."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                 "--window-size=1200,800", "--force-device-scale-factor=1", "--user-data-dir=" + profile]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def main():
    if len(sys.argv) != 4 or sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0 if len(sys.argv) == 2 else 2
    vantaro, build, out = sys.argv[1:]
    if not os.path.isfile(os.path.join(build, "app", "index.html")):
        print("page: no browser build in %s (scripts/web.sh makes one)" % build, file=sys.stderr)
        return 1
    try:
        os.makedirs(out, exist_ok=True)
        server, port = start_server(vantaro, build)
    except (Failure, OSError) as e:
        print("page: " + str(e), file=sys.stderr)
        return 1
    profile = tempfile.mkdtemp(prefix="vantaro-chromium-")
    driver = None
    try:
        driver = chromium(profile)
        page = Page(driver, "http://127.0.0.1:%d/?size=%dx%d" % (port, WIDTH, HEIGHT))
        home = first_visit(page, out)
        print("page: the start flow reached the menu; each screen opened by a click; the puzzle piece snapped")
        second_visit(page, home)
        print("page: the second visit kept the resources, the update and the puzzle's progress")
    except Failure as e:
        print("page: " + str(e), file=sys.stderr)
        return 1
    finally:
        if driver:
            driver.quit()
        server.terminate()
        server.wait()
        shutil.rmtree(profile, ignore_errors=True)
    print("page: screenshots in " + out)
    return 0


if __name__ == "__main__":
    sys.exit(main())

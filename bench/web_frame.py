#!/usr/bin/python3
"""The figure web_frame: the frame time of the demo's Satellites screen in the browser build
(headless Chromium, WebGL 2 on SwiftShader) against the native program drawing headless on the
same machine (EGL on Mesa's software rasteriser), both at 960x540 with every frame drawn
(`--profile`), and the size of vantaro.wasm compressed with gzip -9.

    web_frame.py VANTARO BUILD_WEB [--frames N]

Each side opens the Satellites screen from the menu, lets FRAMES_SKIPPED frames pass, then takes
the median frame_ms of the next N frames (300 by default) from the program's own profile. The
baseline is the native figure; the ratio is browser / native; the target is the one the browser
should stay under (4 times the native frame). Prints one `figure` line per figure."""
import csv
import gzip
import io
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page as web  # noqa: E402  (the browser suite's page driver)

FRAMES_SKIPPED = 60
SIZE = "960x540"
TARGET_RATIO = 4.0
DEADLINE = 300


def median_after(rows, first, count):
    frames = [float(r["frame_ms"]) for r in rows if first + FRAMES_SKIPPED <= int(r["frame"]) < first + FRAMES_SKIPPED + count]
    if len(frames) < count // 2:
        raise SystemExit("web_frame: only %d profiled frames of the screen" % len(frames))
    return statistics.median(frames)


def native(vantaro, data, count):
    with tempfile.TemporaryDirectory(prefix="vantaro-bench-") as tmp:
        profile = os.path.join(tmp, "native.csv")
        proc = subprocess.Popen([vantaro, "run", "--data", data, "--persistent", os.path.join(tmp, "p"),
                                 "--profile", profile, "--console"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, bufsize=1)
        lines = []
        threading.Thread(target=lambda: lines.extend(proc.stdout), daemon=True).start()
        deadline = time.monotonic() + DEADLINE
        first, asked = None, False
        while time.monotonic() < deadline and proc.poll() is None:
            if not asked and any("Demo: menu" in l for l in lines):
                proc.stdin.write("Screen.SetResolution(960, 540) Demo.Open('Satellites') print('opened at', Screen.width .. 'x' .. Screen.height, Time.frameCount)\n")
                proc.stdin.flush()
                asked = True
            if first is None:
                opened = next((l.split() for l in lines if "opened at" in l), None)
                if opened:
                    if opened[-2] != SIZE:
                        raise SystemExit("web_frame: the native screen is " + opened[-2] + ", not " + SIZE)
                    first = int(opened[-1])
            elif os.path.getsize(profile) > 0:
                with open(profile) as f:
                    if sum(1 for _ in f) - 1 >= first + FRAMES_SKIPPED + count:
                        break
            time.sleep(0.1)  # polling interval
        proc.send_signal(signal.SIGINT)
        proc.communicate(timeout=60)
        if first is None:
            raise SystemExit("web_frame: the native run never opened the Satellites screen")
        with open(profile) as f:
            return median_after(list(csv.DictReader(f)), first, count)


def browser(vantaro, build, count):
    server, port = web.start_server(vantaro, build)
    driver = None
    profile = tempfile.mkdtemp(prefix="vantaro-chromium-")
    try:
        driver = web.chromium(profile)
        page = web.Page(driver, "http://127.0.0.1:%d/?size=960x540&profile=1" % port)
        page.open()
        page.wait_line("Demo: menu", web.START_SECONDS)
        size, first = page.lua("Demo.Open('Satellites') return Screen.width .. 'x' .. Screen.height, Time.frameCount").split("\t")
        if size != SIZE:
            raise SystemExit("web_frame: the page's screen is " + size + ", not " + SIZE)
        first = int(first)
        page.wait("the profiled frames", lambda: int(page.lua("Time.frameCount")) >= first + FRAMES_SKIPPED + count,
                  DEADLINE)
        page.driver.execute_script("Module._vantaro_quit();")
        page.wait("the end of the run", page.ended, web.STEP_SECONDS)
        text = driver.execute_script("return FS.readFile('/profile.csv', {encoding: 'utf8'});")
        return median_after(list(csv.DictReader(io.StringIO(text))), first, count)
    finally:
        if driver:
            driver.quit()
        server.terminate()
        server.wait()
        subprocess.run(["rm", "-rf", profile])


def main():
    args = sys.argv[1:]
    count = 300
    if "--frames" in args:
        i = args.index("--frames")
        try:
            count = int(args[i + 1])
        except (IndexError, ValueError):
            count = 0
        del args[i:i + 2]
        if not 10 <= count <= 100000:
            print("web_frame: --frames wants a number from 10 to 100000", file=sys.stderr)
            return 2
    if len(args) != 2 or args[0] in ("-h", "--help"):
        print(__doc__)
        return 0 if args[:1] in (["-h"], ["--help"]) else 2
    vantaro, build = args
    data = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(vantaro))), "demo")
    wasm = os.path.join(build, "app", "vantaro.wasm")
    for path in (vantaro, wasm, data):
        if not os.path.exists(path):
            print("web_frame: no " + path, file=sys.stderr)
            return 1
    try:
        base = native(vantaro, data, count)
        ms = browser(vantaro, build, count)
    except web.Failure as e:
        print("web_frame: " + str(e), file=sys.stderr)
        return 1
    with open(wasm, "rb") as f:
        raw = f.read()
    packed = len(gzip.compress(raw, 9))
    print("figure web_frame: %.2f ms, baseline %.2f, ratio %.2f, target %.1f" % (ms, base, ms / base, TARGET_RATIO))
    print("figure wasm_gzip: %.0f KiB, baseline %.0f, ratio %.2f, target 0.5" % (packed / 1024, len(raw) / 1024,
                                                                               packed / len(raw)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

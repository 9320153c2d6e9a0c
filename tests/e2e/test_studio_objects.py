#!/usr/bin/env python3
"""Whole-program test of the studio's objects under Xvfb: a picture object added through the
file dialog and placed with a click on the property dialog's preview, saved, read back by the
independent project reader and configparser, packed by tools/build_scene and played.

Usage: test_studio_objects.py BUILD_DIR [unittest arguments]. Ends with "N passed, N failed".
"""
import configparser
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scene_files as sf  # noqa: E402
from xsession import ProgramTest, run_tests, wait_until  # noqa: E402

STUDIO = PLAYER_TEMPLATE = BUILD_SCENE = None  # set from the command line
READER = os.path.join(HERE, "..", "fixtures", "project_reader.py")
TITLE = "Corvalis Studio"
START_TIMEOUT = 20
SHOT_TIMEOUT = 10
SAVE_TIMEOUT = 10
W, H = 320, 240
GREY = (64, 64, 64)
LIME = (0, 255, 0)
# The window's layout without a window manager (1008 x 708 at 0, 0): the Effects panel's
# "Objects" tab, the tab's "Add Image" button and a point inside its list.
OBJECTS_TAB = (137, 201)
ADD_IMAGE = (21, 228)
INSIDE_LIST = (60, 300)
# In the property dialog: the preview (377 x 254, the picture fitted 339 x 254 at 19, 0) and OK.
PREVIEW = (12, 24)
PREVIEW_FIT_LEFT = 19
OK_BUTTON = (710, 443)


def near(colour, expected, tol=24):
    return all(abs(a - b) <= tol for a, b in zip(colour, expected))


class ObjectsEndToEnd(ProgramTest):
    SCREEN = (1280, 800)
    PREFIX = "studio-objects-e2e-"

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if k not in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME")}
        env.update(DISPLAY=self.x.display, HOME=self.home, XDG_RUNTIME_DIR=self.run_dir,
                   SDL_AUDIODRIVER="dummy", **extra)
        return env

    def start(self, program, *args):
        log = open(os.path.join(self.tmp, "log-%d.txt" % len(self.procs)), "wb")
        p = subprocess.Popen([program, *args], env=self.env(), stdout=log,
                             stderr=subprocess.STDOUT)
        log.close()
        self.procs.append(p)
        return p

    def window(self, name, proc):
        def found():
            if proc.poll() is not None:
                self.fail("the program ended (exit code %s)" % proc.returncode)
            return self.x.find_windows("^%s$" % name)
        wins = wait_until(found, START_TIMEOUT, 0.2)
        self.assertTrue(wins, "no window named %r" % name)
        return wins[-1]

    def position(self, win):
        out = self.x.xdotool("getwindowgeometry", str(win)).stdout
        line = next(ln for ln in out.splitlines() if "Position:" in ln)
        x, y = line.split()[1].split(",")
        return int(x), int(y)

    def click(self, x, y):
        self.x.xdotool("mousemove", str(x), str(y))
        self.x.xdotool("click", "1")

    def test_a_png_placed_by_a_click_is_saved_packed_and_played(self):
        project = os.path.join(self.tmp, "Pond.kvx")
        with open(project, "wb") as f:
            f.write(sf.project(sf.jpeg(W, H, [("#404040", (0, 0, W - 1, H - 1))]), W, H,
                               sf.empty_mask(W, H), title=b"PondScene"))
        png = os.path.join(self.tmp, "lime.png")
        subprocess.run(["convert", "-size", "64x64", "xc:lime", "PNG32:" + png], check=True,
                       timeout=sf.TOOL_TIMEOUT)
        studio = self.start(STUDIO, project)
        main = self.window(TITLE, studio)
        self.assertTrue(wait_until(lambda: near(self.x.screenshot(main).pixel(600, 360), GREY, 12),
                                   START_TIMEOUT, 0.3), "the project did not show")

        self.click(*OBJECTS_TAB)
        self.assertTrue(wait_until(lambda: self.x.screenshot(main).pixel(*INSIDE_LIST)
                                   == (255, 255, 255), SHOT_TIMEOUT, 0.2),
                        "the Objects tab did not come to the front")
        self.click(*ADD_IMAGE)
        dialog = self.window("Open", studio)
        self.x.xdotool("windowfocus", "--sync", str(dialog))
        self.x.xdotool("type", "--delay", "20", png)
        self.x.xdotool("key", "Return")

        props = self.window("Object Properties", studio)
        left, top = self.position(props)
        # The preview's point (170, 127) past the fitted picture's left edge is the picture's
        # (Round(320 * 170 / 339), Round(240 * 127 / 254)) = (160, 120).
        px, py = left + PREVIEW[0] + PREVIEW_FIT_LEFT + 170, top + PREVIEW[1] + 127
        self.click(px, py)
        self.assertTrue(wait_until(lambda: near(self.x.screenshot().pixel(px, py), LIME),
                                   SHOT_TIMEOUT, 0.2), "the preview does not show the object there")
        self.click(left + OK_BUTTON[0], top + OK_BUTTON[1])
        self.assertTrue(wait_until(lambda: not self.x.find_windows("^Object Properties$"),
                                   SHOT_TIMEOUT, 0.2), "OK did not close the dialog")

        before = os.stat(project).st_mtime_ns
        self.x.xdotool("windowfocus", "--sync", str(main))
        self.x.xdotool("key", "ctrl+s")
        self.assertTrue(wait_until(lambda: os.stat(project).st_mtime_ns != before, SAVE_TIMEOUT,
                                   0.2), "Ctrl+S wrote nothing")

        lines = subprocess.run([sys.executable, READER, project], capture_output=True,
                               text=True, check=True, timeout=sf.TOOL_TIMEOUT).stdout.splitlines()
        objects = next(ln for ln in lines if ln.startswith("objects")).split(" ", 1)[1]
        ini = configparser.ConfigParser(interpolation=None)
        ini.read_string(bytes.fromhex(objects.strip()).decode("latin-1"))
        self.assertEqual(ini.sections(), ["Obj0"])
        obj = ini["Obj0"]
        self.assertEqual(obj["ObjType"], "IMG")
        self.assertEqual(obj["Filename"], png)
        self.assertEqual((obj["PosLeftType"], obj["PosTopType"]), ("0", "0"))
        self.assertEqual((obj["PosLeft"], obj["PosTop"]), ("160", "120"))

        built = os.path.join(self.tmp, "Pond.exe")
        subprocess.run([BUILD_SCENE, project, built, PLAYER_TEMPLATE], env=self.env(),
                       capture_output=True, timeout=sf.TOOL_TIMEOUT, check=True)
        player = self.start(built)
        self.window("PondScene", player)
        # The picture at its size in the middle of the screen; the object centred on its point.
        sx, sy = (self.SCREEN[0] - W) // 2 + 160, (self.SCREEN[1] - H) // 2 + 120
        shot = wait_until(lambda: (lambda img: img if near(img.pixel(sx, sy), LIME) else None)(
            self.x.screenshot()), START_TIMEOUT, 0.3)
        self.assertIsNotNone(shot, "the played scene does not show the object at its place")
        self.assertTrue(near(shot.pixel(sx - 28, sy - 28), LIME))
        self.assertTrue(near(shot.pixel(sx + 40, sy), GREY, 16))
        self.assertTrue(near(shot.pixel(sx, sy - 40), GREY, 16))


def main():
    global STUDIO, PLAYER_TEMPLATE, BUILD_SCENE
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    STUDIO = os.path.join(sys.argv[1], "studio", "CorvalisStudio")
    PLAYER_TEMPLATE = os.path.join(sys.argv[1], "studio", "CVScr.dat")
    BUILD_SCENE = os.path.join(sys.argv[1], "tools", "build_scene")
    return run_tests([sys.argv[0]] + sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())

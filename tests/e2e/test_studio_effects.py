#!/usr/bin/env python3
"""Whole-program tests of the studio's Effects tabs under Xvfb: the sample scene opened from the
command line, the live preview on, snow chosen on the Weather tab and the amplitude stepped with
the arrow keys while the preview runs; the saved project read back by project_reader.py.

Usage: test_studio_effects.py BUILD_DIR [unittest arguments]. Ends with the line
"N passed, N failed".
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import test_studio  # noqa: E402
from test_studio import SHOT_TIMEOUT, StudioTest  # noqa: E402
from xsession import run_tests, wait_until  # noqa: E402

SAMPLE = None  # build/samples/Beautiful Lake.kvx, set from the command line
READER = os.path.join(SOURCE, "tests", "fixtures", "project_reader.py")

# Points of the window's designed layout (window coordinates; no window manager under Xvfb, so
# the window keeps its designed 1008 x 708 size).
WEATHER_TAB = (78, 201)
WEATHER_TYPE = (70, 246)  # the closed drop-down
WATER_TAB = (25, 201)
AMPLITUDE_SPIN = (132, 244)
WORK_AREA = (230, 60, 985, 660)  # left, top, right, bottom: inside the picture
OFF_THE_WORK_AREA = (600, 700)  # the status bar


def read_project(path):
    out = subprocess.run([sys.executable, READER, path], check=True, capture_output=True,
                         text=True, timeout=60).stdout
    return dict(line.split(" ", 1) for line in out.splitlines() if " " in line)


class EffectsWhilePreviewing(StudioTest):
    def setUp(self):
        super().setUp()
        self.project = os.path.join(self.tmp, "Beautiful Lake.kvx")
        shutil.copyfile(SAMPLE, self.project)

    def click(self, win, point):
        self.x.xdotool("mousemove", "--window", str(win), str(point[0]), str(point[1]))
        self.x.xdotool("click", "1")
        self.x.xdotool("mousemove", "--window", str(win), *map(str, OFF_THE_WORK_AREA))

    def changed_rows(self, win, pairs=1):
        """The rows of the work area that differ between two screenshots 0.2 s apart, over
        PAIRS pairs."""
        left, top, right, bottom = WORK_AREA
        rows = set()
        for _ in range(pairs):
            a = self.x.screenshot(win)
            time.sleep(0.2)
            b = self.x.screenshot(win)
            rows |= {y for y in range(top, bottom)
                     if a.rows(y, y + 1, left, right) != b.rows(y, y + 1, left, right)}
        return rows

    def start_previewing(self):
        p = self.start(self.project)
        win = self.wait_for_window(p)
        self.x.xdotool("mousemove", "--window", str(win), *map(str, OFF_THE_WORK_AREA))
        self.x.xdotool("windowfocus", "--sync", str(win))
        self.x.xdotool("key", "F9")
        self.assertTrue(wait_until(lambda: self.changed_rows(win), SHOT_TIMEOUT, 0.1),
                        "F9 did not animate the work area")
        return p, win

    def choose_snow(self, win):
        self.click(win, WEATHER_TAB)
        # The click opens the list inside the studio's handling of it, and the studio takes the
        # keys after it in order, so they reach the open list however late it opens.
        self.click(win, WEATHER_TYPE)
        self.x.xdotool("key", "Down", "Return")  # the line below "None": "Snow"

    def test_snow_falls_over_the_scenery_and_the_amplitude_steps_while_previewing(self):
        p, win = self.start_previewing()
        # Without weather only the water moves: its first row bounds what changes.
        water = self.changed_rows(win, pairs=8)
        self.assertTrue(water)
        water_top = min(water)
        self.assertGreater(water_top, WORK_AREA[1] + 50, "the sky moves without weather")

        self.choose_snow(win)
        snowing = wait_until(lambda: {y for y in self.changed_rows(win) if y < water_top - 5},
                             SHOT_TIMEOUT, 0.1)
        self.assertTrue(snowing, "no snow falls over the scenery above the water")

        self.click(win, WATER_TAB)
        self.click(win, AMPLITUDE_SPIN)
        for _ in range(3):
            self.x.xdotool("key", "Up")
        self.assertTrue(wait_until(lambda: self.changed_rows(win), SHOT_TIMEOUT, 0.1),
                        "the preview stopped")
        self.assertEqual(self.close(p, win, answer="Escape"), 0)  # edited: No to the question

    def test_ctrl_s_writes_the_new_amplitude_and_the_snow(self):
        before = read_project(self.project)
        amp = int(before["layer0"].split()[0])
        p, win = self.start_previewing()
        self.choose_snow(win)
        self.click(win, WATER_TAB)
        self.click(win, AMPLITUDE_SPIN)
        for _ in range(3):
            self.x.xdotool("key", "Up")
        self.x.xdotool("key", "ctrl+s")

        def saved():
            items = read_project(self.project)
            return items if items["layer0"].split()[0] == str(amp + 3) else None
        items = wait_until(saved, SHOT_TIMEOUT, 0.3)
        self.assertIsNotNone(items, "Ctrl+S did not write the new amplitude")
        self.assertEqual(items["weather"], "1 300 10 4 5 9")
        self.assertEqual(self.close(p, win), 0)


def main():
    global SAMPLE
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    test_studio.STUDIO = os.path.join(sys.argv[1], "studio", "CorvalisStudio")
    SAMPLE = os.path.join(sys.argv[1], "samples", "Beautiful Lake.kvx")
    for needed in (test_studio.STUDIO, SAMPLE):
        if not os.path.exists(needed):
            print("missing " + needed)
            return 2
    return run_tests([sys.argv[0]] + sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())

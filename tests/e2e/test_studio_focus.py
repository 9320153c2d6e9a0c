#!/usr/bin/env python3
"""Whole-program tests of the studio's keys while a spin box of the Water tab has the focus,
under Xvfb: an arrow click, a stroke, Ctrl+Z and Ctrl+S; a value typed without Enter and
Ctrl+S. The saved project is read back by project_reader.py.

Usage: test_studio_focus.py BUILD_DIR [unittest arguments]. Ends with "N passed, N failed".
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scene_files as sf  # noqa: E402
import test_studio as studio  # noqa: E402
from test_studio import (GREY, SHOT_TIMEOUT, START_TIMEOUT, TINTED, StudioTest,  # noqa: E402
                         box_of, near)
from test_studio_effects import read_project  # noqa: E402
from xsession import wait_until  # noqa: E402

W, H = 400, 300
AMP = sf.WATER_LAYER[0]

# Points of the window's designed layout (window coordinates; no window manager under Xvfb, so
# the window keeps its designed size): the Amplitude spin box's text and its up arrow, and the
# rows and columns of its text.
AMPLITUDE_TEXT = (132, 244)
AMPLITUDE_UP = (150, 240)
AMPLITUDE_BOX = (118, 236, 142, 252)  # left, top, right, bottom
OFF_THE_WORK_AREA = (600, 780)  # the status bar


def saved_amplitude(path):
    return int(read_project(path)["layer0"].split()[0])


def mask_layers(path):
    runs = [int(v) for v in read_project(path)["mask"].split()[2:]]  # after width and height
    return {r % 10 for r in runs}


class KeysWhileASpinBoxHasTheFocus(StudioTest):
    def setUp(self):
        super().setUp()
        self.path = os.path.join(self.tmp, "Lake.kvx")
        picture = sf.jpeg(W, H, [("#404040", (0, 0, W - 1, H - 1))])
        with open(self.path, "wb") as f:
            f.write(sf.project(picture, W, H, sf.empty_mask(W, H)))

    def open(self):
        """The studio on the project, its picture shown: the window, the picture's box."""
        p = self.start(self.path)
        win = self.wait_for_window(p)
        self.x.xdotool("mousemove", "--window", str(win), *map(str, OFF_THE_WORK_AREA))
        box = wait_until(lambda: box_of(self.x.screenshot(win), GREY), START_TIMEOUT, 0.3)
        self.assertIsNotNone(box, "the picture did not show")
        return p, win, box

    def click(self, win, point):
        self.x.xdotool("mousemove", "--window", str(win), str(point[0]), str(point[1]))
        self.x.xdotool("click", "1")

    def amplitude_text(self, win):
        left, top, right, bottom = AMPLITUDE_BOX
        return self.x.screenshot(win).rows(top, bottom, left, right)

    def key(self, win, key):
        self.x.xdotool("windowfocus", "--sync", str(win))
        self.x.xdotool("key", key)

    def test_after_an_arrow_click_and_a_stroke_ctrl_z_undoes_it_and_ctrl_s_saves_without_it(self):
        p, win, box = self.open()
        shown = self.amplitude_text(win)
        self.click(win, AMPLITUDE_UP)
        self.assertTrue(wait_until(lambda: self.amplitude_text(win) != shown, SHOT_TIMEOUT, 0.2),
                        "the arrow did not step the amplitude")
        y = self.stroke(box)
        at = (box[0] + 200, y)
        self.assertTrue(wait_until(lambda: near(self.x.screenshot(win).pixel(*at), TINTED),
                                   SHOT_TIMEOUT, 0.3), "the stroke did not paint")
        self.key(win, "ctrl+z")
        self.assertTrue(wait_until(lambda: near(self.x.screenshot(win).pixel(*at), GREY),
                                   SHOT_TIMEOUT, 0.3), "Ctrl+Z did not undo the stroke")
        self.key(win, "ctrl+s")
        self.assertTrue(wait_until(lambda: saved_amplitude(self.path) == AMP + 1, SHOT_TIMEOUT,
                                   0.3), "Ctrl+S did not save the stepped amplitude")
        self.assertEqual(mask_layers(self.path), {0})  # the stroke is gone
        self.assertEqual(self.close(p, win), 0)  # saved: no question

    def test_a_value_typed_without_enter_is_what_ctrl_s_saves(self):
        p, win, _ = self.open()
        shown = self.amplitude_text(win)
        self.click(win, AMPLITUDE_TEXT)
        self.x.xdotool("key", "ctrl+a")
        self.x.xdotool("type", "--delay", "50", "77")
        self.assertTrue(wait_until(lambda: self.amplitude_text(win) != shown, SHOT_TIMEOUT, 0.2),
                        "the typing did not show")
        self.key(win, "ctrl+s")
        self.assertTrue(wait_until(lambda: saved_amplitude(self.path) == 77, SHOT_TIMEOUT, 0.3),
                        "Ctrl+S did not save the typed amplitude")
        self.assertEqual(self.close(p, win), 0)


if __name__ == "__main__":
    sys.exit(studio.main())  # runs the tests of this module

#!/usr/bin/env python3
"""Whole-program tests of full-screen play on a desktop of two monitors whose primary one is not
at the origin: a 1280x1080 monitor at 0, 0 and the primary 640x480 one at 1280, 0 (RandR
monitors of Xvfb). The studio's full-screen preview and the player's full screen cover the
primary monitor and nothing else.

Usage: test_studio_monitors.py BUILD_DIR [unittest arguments]. Ends with "N passed, N failed".
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scene_files as sf  # noqa: E402
import test_player as tp  # noqa: E402
import test_studio as ts  # noqa: E402
from xsession import run_tests, wait_until  # noqa: E402

SCREEN = (1920, 1080)
PRIMARY = (1280, 0, 640, 480)  # left, top, width, height
MONITORS = [(1280, 1080, 0, 0, False), (640, 480, 1280, 0, True)]
BLACK, WHITE = (0, 0, 0), (255, 255, 255)


def on_primary(img, picture, colours):
    """Whether IMG shows the primary monitor black around PICTURE (left, top, width, height in
    the monitor) and COLOURS ({(x, y) in the picture: colour}) inside it."""
    left, top, width, height = PRIMARY
    px, py, pw, ph = picture
    around = [(x, y) for x, y in ((0, 0), (width - 1, height - 1), (px - 1, py), (px + pw, py))
              if 0 <= x < width and not (px <= x < px + pw and py <= y < py + ph)]
    return (all(img.pixel(left + x, top + y) == BLACK for x, y in around) and
            all(tp.near(img.pixel(left + px + x, top + py + y), c)
                for (x, y), c in colours.items()))


class StudioPreview(ts.StudioTest):
    SCREEN = SCREEN
    MONITORS = MONITORS

    def test_the_full_screen_preview_covers_the_primary_monitor(self):
        w, h = 400, 300
        path = os.path.join(self.tmp, "Lake.kvx")
        with open(path, "wb") as f:
            f.write(sf.project(ts.grey_over_checks(w, h, 150), w, h,
                               sf.lower_water_mask(w, h, 150)))
        p = self.start(path)
        win = self.wait_for_window(p)
        at = ((PRIMARY[2] - w) // 2, (PRIMARY[3] - h) // 2)
        shows = {(w // 2, 75): ts.GREY, (0, 0): ts.GREY, (w - 1, 149): ts.GREY}

        # F6 once the project is on screen: before, the key does nothing; after, the preview
        # takes every key but F4.
        def preview():
            self.x.xdotool("windowfocus", "--sync", str(win))
            self.x.xdotool("key", "F6")
            return wait_until(lambda: on_primary(self.x.screenshot(), (*at, w, h), shows),
                              ts.SHOT_TIMEOUT / 4, 0.3)
        self.assertTrue(wait_until(preview, ts.START_TIMEOUT, 0),
                        "the preview does not cover the primary monitor")
        img = self.x.screenshot()
        self.assertEqual(img.pixel(PRIMARY[0] + 10, PRIMARY[3]), WHITE,
                         "the preview reaches below the primary monitor")

        for i in range(12):
            self.x.xdotool("mousemove", str(1300 + 20 * i), str(20 + 15 * i))
            time.sleep(0.05)  # one event each: Qt merges the moves that wait together
        self.assertTrue(wait_until(lambda: not on_primary(self.x.screenshot(), (*at, w, h), shows),
                                   ts.SHOT_TIMEOUT, 0.3), "the pointer did not end the preview")
        self.assertEqual(self.close(p, win), 0)


class PlayerFullScreen(tp.PlayerTest):
    SCREEN = SCREEN
    MONITORS = MONITORS

    def test_the_screensaver_covers_the_primary_monitor(self):
        red, lime, blue, yellow = sf.QUADRANT_COLOURS
        w, h = 320, 240
        # (settings, the picture in the primary monitor: left, top, width, height)
        cases = [(dict(Stretch=0), (160, 120, w, h)),
                 (dict(Stretch=1, Proportional=0), (0, 0, 640, 480))]
        for config, (px, py, pw, ph) in cases:
            with self.subTest(settings=config):
                self.kill_leftovers()
                f = self.scene("Primary.scr", sf.quadrant_picture(w, h), w, h)
                sf.settings(f, **config)
                p = self.start_full_screen(f)
                shows = {(2, 2): red, (pw - 3, 2): lime, (2, ph - 3): blue,
                         (pw - 3, ph - 3): yellow}
                img = self.wait_for_screenshot(
                    lambda img: on_primary(img, (px, py, pw, ph), shows))
                self.assertIsNotNone(img, "the scene does not cover the primary monitor")
                for x, y in ((PRIMARY[0] - 1, 10), (10, 10), (PRIMARY[0] + 10, PRIMARY[3])):
                    self.assertEqual(img.pixel(x, y), WHITE,
                                     "the player covers %d, %d off the primary monitor" % (x, y))
                self.x.xdotool("key", "Escape")
                self.assertEqual(self.finish(p), 0)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    ts.STUDIO = os.path.join(sys.argv[1], "studio", "CorvalisStudio")
    tp.PLAYER = os.path.join(sys.argv[1], "player", "VantaplayScr")
    for program in (ts.STUDIO, tp.PLAYER):
        if not os.access(program, os.X_OK):
            print("no program at " + program)
            return 2
    return run_tests([sys.argv[0]] + sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())

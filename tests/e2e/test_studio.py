#!/usr/bin/env python3
"""Whole-program tests of the studio under Xvfb: a fresh HOME for each case, input by xdotool,
screenshots by ImageMagick.

Usage: test_studio.py BUILD_DIR [unittest arguments]. Ends with the line "N passed, N failed".
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scene_files as sf  # noqa: E402
from xsession import ProgramTest, run_tests, wait_until  # noqa: E402

STUDIO = None  # build/studio/CorvalisStudio, set from the command line
TITLE = "Corvalis Studio"
START_TIMEOUT = 20  # seconds for the window to come up
EXIT_TIMEOUT = 15  # seconds for the program to end once asked to
SHOT_TIMEOUT = 10  # seconds for a change to show on the screen
GREY = (64, 64, 64)
TINTED = (64, 64, 255)  # grey with the first mask layer's blue over it
JPEG_TOLERANCE = 12


def near(colour, expected, tol=JPEG_TOLERANCE):
    return all(abs(a - b) <= tol for a, b in zip(colour, expected))


def box_of(img, colour, min_run=200):
    """The box (left, top, right, bottom; exclusive) of the rows whose longest run of pixels
    near COLOUR is at least MIN_RUN long, so that texts and icons do not count."""
    rows = []
    for y in range(img.height):
        start, best = None, (0, 0)
        for x in range(img.width + 1):
            if x < img.width and near(img.pixel(x, y), colour):
                start = x if start is None else start
            elif start is not None:
                best = max(best, (x - start, start))
                start = None
        if best[0] >= min_run:
            rows.append((y, best[1], best[1] + best[0] - 1))
    if not rows:
        return None
    return (min(r[1] for r in rows), rows[0][0], max(r[2] for r in rows) + 1, rows[-1][0] + 1)


class StudioTest(ProgramTest):
    SCREEN = (1280, 800)
    PREFIX = "studio-e2e-"

    def setUp(self):
        super().setUp()
        self.studio_folder = os.path.join(self.home, "Documents", TITLE)

    def start(self, *args, unset=(), prefix=()):
        """The studio on ARGS, with the variables in UNSET removed and the command PREFIX (an
        unshare, say) in front."""
        env = {k: v for k, v in os.environ.items()
               if k not in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME")}
        env.update(DISPLAY=self.x.display, HOME=self.home, XDG_RUNTIME_DIR=self.run_dir)
        for name in unset:
            env.pop(name, None)
        log = open(os.path.join(self.tmp, "studio-%d.log" % len(self.procs)), "wb")
        p = subprocess.Popen([*prefix, STUDIO, *args], env=env, stdout=log,
                             stderr=subprocess.STDOUT)
        log.close()
        self.procs.append(p)
        return p

    def wait_for_window(self, proc):
        def found():
            if proc.poll() is not None:
                self.fail("the studio ended (exit code %s)" % proc.returncode)
            return self.x.find_windows("^%s$" % TITLE)
        windows = wait_until(found, START_TIMEOUT, 0.2)
        if not windows:
            self.fail("no window named %r appeared" % TITLE)
        return windows[0]

    def stroke(self, box):
        """A pen drag 200 pixels long, 40 below the top of BOX (the work area's picture);
        returns its row."""
        left, y = box[0], box[1] + 40
        self.x.xdotool("mousemove", str(left + 100), str(y))
        self.x.xdotool("mousedown", "1")
        for x in range(left + 110, left + 301, 10):
            self.x.xdotool("mousemove", str(x), str(y))
        self.x.xdotool("mouseup", "1")
        self.x.xdotool("mousemove", "600", "700")
        return y

    def close(self, proc, win, answer=None):
        """Asks the window to close; with ANSWER (a key), the save question must come and
        gets that key."""
        known = set(self.x.find_windows("."))
        self.x.request_close(win)
        if answer:
            def question():
                return [w for w in self.x.find_windows("^%s$" % TITLE) if w not in known]
            boxes = wait_until(question, SHOT_TIMEOUT, 0.2)
            if not boxes:
                self.fail("closing did not ask to save")
            self.x.xdotool("windowfocus", "--sync", str(boxes[0]))
            self.x.xdotool("key", answer)
        try:
            return proc.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail("the studio did not end within %d s of a close request" % EXIT_TIMEOUT)


class StartAndClose(StudioTest):
    def test_first_start_makes_the_studio_folder_and_a_close_ends_with_0(self):
        self.assertFalse(os.path.exists(self.studio_folder))
        p = self.start()
        win = self.wait_for_window(p)
        for sub in ("Files", "images", "Sounds"):
            self.assertTrue(os.path.isdir(os.path.join(self.studio_folder, sub)), sub)
        self.assertEqual(self.close(p, win), 0)
        with open(os.path.join(self.studio_folder, "MVStudio.ini"), "rb") as f:
            ini = f.read()
        self.assertIn(b"[General]\r\n", ini)
        self.assertIn(b"Skin=Athen\r\n", ini)


class ProjectOnTheCommandLine(StudioTest):
    def test_the_mask_shows_paints_and_undoes(self):
        w, h = 400, 300
        picture = sf.jpeg(w, h, [("#404040", (0, 0, w - 1, h - 1))])
        path = os.path.join(self.tmp, "Lake.kvx")
        with open(path, "wb") as f:
            f.write(sf.project(picture, w, h, sf.lower_water_mask(w, h, h // 2)))
        p = self.start(path)
        win = self.wait_for_window(p)
        self.x.xdotool("mousemove", "600", "700")  # over the status bar, off the work area

        def picture_shown():
            img = self.x.screenshot(win)
            grey, tinted = box_of(img, GREY), box_of(img, TINTED)
            return (img, grey, tinted) if grey and tinted else None
        shown = wait_until(picture_shown, START_TIMEOUT, 0.3)
        self.assertIsNotNone(shown, "the picture with its mask did not show")
        first, grey, tinted = shown
        # The upper half is the plain picture, the lower half tinted by the water layer.
        self.assertLess(grey[1], tinted[1])
        self.assertAlmostEqual(tinted[1] - grey[1], h // 2, delta=4)
        self.assertAlmostEqual(grey[2] - grey[0], w, delta=4)

        # A drag across the upper half paints the first layer's colour.
        left, top = grey[0], grey[1]
        y = self.stroke(grey)
        painted = wait_until(
            lambda: near(self.x.screenshot(win).pixel(left + 200, y), TINTED), SHOT_TIMEOUT, 0.3)
        self.assertTrue(painted, "the stroke did not paint the layer colour")

        # Ctrl+Z brings back the first picture; the redraw puts the brush outline back where
        # the pointer last moved over the work area, so that spot does not count.
        self.x.xdotool("windowfocus", "--sync", str(win))
        self.x.xdotool("key", "ctrl+z")
        end = (left + 300, y)

        def as_first():
            img = self.x.screenshot(win)
            return all(img.pixel(x, yy) == first.pixel(x, yy)
                       for x in range(left, left + w, 7) for yy in range(top, top + h, 7)
                       if abs(x - end[0]) > 30 or abs(yy - end[1]) > 30)
        self.assertTrue(wait_until(as_first, SHOT_TIMEOUT, 0.3), "undo did not restore the view")
        self.assertEqual(self.close(p, win, answer="Escape"), 0)  # edited: No to the question


def grey_over_checks(w, h, water_from, cell=8):
    """Grey above WATER_FROM, light and dark checks below: a texture in which the waves show."""
    draw = [("#404040", (0, 0, w - 1, water_from - 1))]
    for y in range(water_from, h, cell):
        for x in range((y // cell) % 2 * cell, w, 2 * cell):
            draw.append(("#C0C0C0", (x, y, min(x + cell, w) - 1, min(y + cell, h) - 1)))
    return sf.jpeg(w, h, draw)


class Previews(StudioTest):
    W, H, WATER_FROM = 400, 300, 150

    def changing_rows(self, win, box):
        """Two screenshots of the picture in BOX that differ: the first and last rows that do."""
        left, top, right, bottom = box

        def differ():
            a = self.x.screenshot(win)
            time.sleep(0.2)
            b = self.x.screenshot(win)
            rows = [y for y in range(top, bottom) if a.rows(y, y + 1, left, right)
                    != b.rows(y, y + 1, left, right)]
            return (rows[0], rows[-1]) if rows else None
        return wait_until(differ, SHOT_TIMEOUT, 0.1)

    def test_live_preview_full_screen_preview_and_back(self):
        w, h, water = self.W, self.H, self.WATER_FROM
        path = os.path.join(self.tmp, "Lake.kvx")
        with open(path, "wb") as f:
            f.write(sf.project(grey_over_checks(w, h, water), w, h,
                               sf.lower_water_mask(w, h, water)))
        p = self.start(path)
        win = self.wait_for_window(p)
        self.x.xdotool("mousemove", "600", "780")  # over the status bar, off the work area
        grey = wait_until(lambda: box_of(self.x.screenshot(win), GREY), START_TIMEOUT, 0.3)
        self.assertIsNotNone(grey, "the picture did not show")
        left, top = grey[0], grey[1]
        picture = (left, top, left + w, top + h)
        self.assertIsNone(self.changing_rows(win, picture), "the picture moves before F9")

        # F9: the water moves, the scenery above it does not.
        self.x.xdotool("windowfocus", "--sync", str(win))
        self.x.xdotool("key", "F9")
        rows = self.changing_rows(win, picture)
        self.assertIsNotNone(rows, "F9 did not animate the work area")
        self.assertGreaterEqual(rows[0], top + water - 14)  # the waves' amplitude above the line

        # F6: the picture at its own size in the middle of a black screen.
        self.x.xdotool("key", "F6")
        sw, sh = self.SCREEN
        at = ((sw - w) // 2, (sh - h) // 2)

        def full_screen():
            img = self.x.screenshot()
            corners = [img.pixel(x, y) for x, y in ((0, 0), (sw - 1, sh - 1), (at[0] - 1, at[1]))]
            inside = img.pixel(at[0] + w // 2, at[1] + water // 2)
            return all(c == (0, 0, 0) for c in corners) and near(inside, GREY)
        self.assertTrue(wait_until(full_screen, SHOT_TIMEOUT, 0.3), "F6 did not centre on black")

        # Moves far apart: the skipped ones, one that records, one that closes.
        for i in range(12):
            self.x.xdotool("mousemove", str(100 + 40 * i), str(100 + 20 * i))
            time.sleep(0.05)
        back = wait_until(lambda: not full_screen(), SHOT_TIMEOUT, 0.3)
        self.assertTrue(back, "the pointer did not end the preview")
        self.x.xdotool("mousemove", "600", "780")
        self.assertIsNotNone(self.changing_rows(win, picture),
                             "the live preview did not run again after the preview")
        self.assertEqual(self.close(p, win), 0)


def main_of(doc):
    """The main routine of a studio test module with the usage DOC: BUILD_DIR, then unittest's
    arguments."""
    global STUDIO
    if len(sys.argv) < 2:
        print(doc)
        return 2
    STUDIO = os.path.join(sys.argv[1], "studio", "CorvalisStudio")
    if not os.access(STUDIO, os.X_OK):
        print("no studio at " + STUDIO)
        return 2
    return run_tests([sys.argv[0]] + sys.argv[2:])


def main():
    return main_of(__doc__)


if __name__ == "__main__":
    sys.exit(main())

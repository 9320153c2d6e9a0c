#!/usr/bin/env python3
"""Whole-program tests of the studio's project commands under Xvfb: the samples on the welcome
panel, a sample played full screen, a new project from a picture typed into the file dialog,
saving with Ctrl+S and the save question on closing.

Usage: test_studio_project.py BUILD_DIR [unittest arguments]. Ends with "N passed, N failed".
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import test_studio as studio  # noqa: E402
from test_studio import GREY, SHOT_TIMEOUT, START_TIMEOUT, StudioTest, box_of, near  # noqa: E402
from xsession import wait_until  # noqa: E402

READER = os.path.join(HERE, "..", "fixtures", "project_reader.py")
SAMPLES = ["Waterfall.kvx", "Northen Lights.kvx", "Snowy Alps.kvx", "Silent Night.kvx",
           "Beautiful Lake.kvx"]
FRAME = (0x90, 0x90, 0x90)
WHITE = (255, 255, 255)
DIALOG_TIMEOUT = 15


def frames(img):
    """The top left corners of the cells' frames: runs of exactly 88 frame-grey pixels, upper
    edges only."""
    found = []
    for y in range(img.height):
        start = None
        for x in range(img.width + 1):
            if x < img.width and img.pixel(x, y) == FRAME:
                start = x if start is None else start
            elif start is not None:
                if x - start == 88 and img.pixel(start, y + 2) == FRAME:
                    found.append((start, y))
                start = None
    return found


def mask_layers(path):
    """The layers that the project file's mask holds, as project_reader.py reads them."""
    out = subprocess.run([sys.executable, READER, path], capture_output=True, text=True,
                         check=True, timeout=60).stdout
    line = next(ln for ln in out.splitlines() if ln.startswith("mask "))
    runs = [int(v) for v in line.split()[3:]]  # after the width and the height
    return {r % 10 for r in runs}


class ProjectCommands(StudioTest):
    def setUp(self):
        super().setUp()
        self.files = os.path.join(self.studio_folder, "Files")

    def new_windows(self, known, name):
        """The shown windows of that name that are not in KNOWN."""
        return [w for w in self.x.find_windows(name) if w not in known]

    def after_key(self, win, key, done):
        """Sends KEY to WIN until DONE gives a true value (returned), again every two seconds
        while a key may have come before the window took keys; None after DIALOG_TIMEOUT."""
        def press():
            self.x.xdotool("windowfocus", "--sync", str(win))
            self.x.xdotool("key", key)
            return wait_until(done, 2, 0.2)
        return wait_until(press, DIALOG_TIMEOUT, 0)

    def geometry(self, win):
        out = self.x.xdotool("getwindowgeometry", "--shell", str(win)).stdout
        values = dict(line.split("=") for line in out.split())
        return int(values["X"]), int(values["Y"])

    def click(self, x, y):
        self.x.xdotool("mousemove", str(x), str(y))
        self.x.xdotool("click", "1")

    def full_screen(self):
        """The preview covers the root window around the studio's window."""
        img = self.x.screenshot()
        return all(img.pixel(x, y) != WHITE for x, y in ((1270, 790), (1270, 10), (10, 790)))

    def test_samples_are_copied_shown_and_a_click_plays_one_full_screen(self):
        p = self.start()
        win = self.wait_for_window(p)
        for name in SAMPLES:
            self.assertTrue(os.path.isfile(os.path.join(self.files, name)), name)
        self.assertTrue(os.path.isfile(os.path.join(self.studio_folder, "Sounds", "surf.wav")))

        def five_thumbnails():
            img = self.x.screenshot(win)
            found = frames(img)
            return (img, found) if len(found) == 5 else None
        shown = wait_until(five_thumbnails, START_TIMEOUT, 0.3)
        self.assertIsNotNone(shown, "five sample frames did not show")
        img, found = shown
        self.assertEqual([x - found[0][0] for x, _ in found], [0, 100, 200, 300, 400])
        self.assertEqual({y for _, y in found}, {found[0][1]})
        for x, y in found:  # a thumbnail inside each frame, not the white of a missing one
            self.assertNotEqual(img.pixel(x + 44, y + 34), WHITE)

        self.assertFalse(self.full_screen())
        x, y = found[0]
        self.click(x + 44, y + 34)
        self.assertTrue(wait_until(self.full_screen, SHOT_TIMEOUT, 0.3),
                        "the sample did not play full screen")
        for i in range(12):
            self.x.xdotool("mousemove", str(100 + 40 * i), str(100 + 20 * i))
            time.sleep(0.05)
        self.assertTrue(wait_until(lambda: not self.full_screen(), SHOT_TIMEOUT, 0.3),
                        "the pointer did not end the preview")
        self.assertEqual(self.close(p, win), 0)  # an unedited sample: no question

    def new_project(self, win, picture):
        """Ctrl+N, the picture typed into the dialog's file dialog, OK."""
        known = set(self.x.find_windows("."))
        dialog = self.after_key(win, "ctrl+n", lambda: self.new_windows(known, "^New Project$"))
        self.assertTrue(dialog, "Ctrl+N did not open the new-project dialog")
        dialog = dialog[0]
        dx, dy = self.geometry(dialog)
        # btnLoadImage, again while a click came before the dialog took clicks; once the file
        # dialog is open, it blocks further clicks.
        def file_dialog():
            self.click(dx + 8 + 85, dy + 184 + 12)
            return wait_until(lambda: self.new_windows(known, "^Open$"), 2, 0.2)
        opened = wait_until(file_dialog, DIALOG_TIMEOUT, 0)
        self.assertTrue(opened, "btnLoadImage did not open the file dialog")
        opened = opened[0]
        self.x.xdotool("windowfocus", "--sync", str(opened))
        self.x.xdotool("type", "--delay", "20", picture)
        self.x.xdotool("key", "Return")
        # The picture in the dialog's preview: the dialog has taken it and takes clicks again.
        self.assertTrue(wait_until(lambda: near(self.x.screenshot(dialog).pixel(93, 102), GREY),
                                   DIALOG_TIMEOUT, 0.2), "the picture did not show in the dialog")
        self.click(dx + 282 + 37, dy + 246 + 12)  # Button1, OK
        self.assertTrue(wait_until(lambda: dialog not in self.x.find_windows("^New Project$"),
                                   DIALOG_TIMEOUT, 0.2), "the new-project dialog stayed open")

    def test_a_new_project_saved_with_ctrl_s_closes_without_asking_and_no_keeps_it(self):
        w, h = 400, 300
        picture = os.path.join(self.tmp, "grey.jpg")
        subprocess.run(["convert", "-size", "%dx%d" % (w, h), "xc:#404040", picture],
                       check=True, timeout=60)
        p = self.start()
        win = self.wait_for_window(p)
        self.new_project(win, picture)
        self.x.xdotool("mousemove", "600", "700")
        box = wait_until(lambda: box_of(self.x.screenshot(win), GREY), START_TIMEOUT, 0.3)
        self.assertIsNotNone(box, "the new project's picture did not show")
        self.assertAlmostEqual(box[2] - box[0], w, delta=4)
        saved = os.path.join(self.files, "Noname1.kvx")
        self.assertFalse(os.path.exists(saved))

        self.stroke(box)
        self.assertTrue(self.after_key(win, "ctrl+s",
                                       lambda: os.path.exists(saved) and 1 in mask_layers(saved)),
                        "Ctrl+S did not save the stroke")
        self.assertEqual(self.close(p, win), 0)  # saved: closing asks nothing

        with open(saved, "rb") as f:
            before = f.read()
        p = self.start(saved)
        win = self.wait_for_window(p)
        box = wait_until(lambda: box_of(self.x.screenshot(win), GREY), START_TIMEOUT, 0.3)
        self.assertIsNotNone(box, "the saved project did not show")
        self.stroke((box[0], box[1] + 80))
        self.assertEqual(self.close(p, win, answer="Escape"), 0)  # No
        with open(saved, "rb") as f:
            self.assertEqual(f.read(), before)


def main():
    os.environ["SDL_AUDIODRIVER"] = "dummy"  # the samples' sounds play nowhere
    return studio.main_of(__doc__)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Whole-program tests of the studio under faults, under Xvfb: saving into a read-only folder and
onto a full file system, a data folder that cannot be written, HOME unset, and two studios
saving one project. What the message boxes say is checked by the widget tests through the modal
seam; here a box is a new window of the studio's, and what follows it is checked.

Read-only folders and full file systems come from mounts (a read-only bind mount, a small
tmpfs) when the test runs as root, as CI does, since root passes every permission check; as
another user permissions do the same where they can, and the cases that need a mount are
skipped with the reason.

Usage: test_studio_faults.py BUILD_DIR [unittest arguments]. Ends with "N passed, N failed".
"""
import os
import pwd
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scene_files as sf  # noqa: E402
import test_studio as studio  # noqa: E402
from test_studio import GREY, SHOT_TIMEOUT, START_TIMEOUT, TITLE, StudioTest, box_of  # noqa: E402
from xsession import TOOL_TIMEOUT, wait_until  # noqa: E402

READER = os.path.join(HERE, "..", "fixtures", "project_reader.py")
W, H = 400, 300


def run(*args):
    subprocess.run(list(args), check=True, capture_output=True, timeout=TOOL_TIMEOUT)


def can_mount():
    """Whether this process may mount (root, and not kept from it by its container), and make
    a mount namespace of a child's own."""
    if os.geteuid() != 0:
        return False
    with tempfile.TemporaryDirectory() as folder:
        try:
            run("mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder)
            run("umount", folder)
            run("unshare", "--mount", "--propagation", "private", "true")
        except (subprocess.CalledProcessError, OSError):
            return False
    return True


ROOT = os.geteuid() == 0
MOUNTS = can_mount()
NO_MOUNTS = "mounting needs root, and a container that allows it"


def read_project(path):
    """project_reader.py's items of PATH, or None when the file is not a whole project."""
    r = subprocess.run([sys.executable, READER, path], capture_output=True, text=True,
                       timeout=60)
    if r.returncode != 0:
        return None
    items = dict(line.split(" ", 1) for line in r.stdout.splitlines() if " " in line)
    return items if items.get("left") == "0" else None


def water_rows(path):
    """The picture rows in which the project's mask holds water (any layer but 0)."""
    items = read_project(path)
    if items is None:
        return None
    values = [int(v) for v in items["mask"].split()]
    width, rows, at = values[0], set(), 0
    for code in values[2:]:
        count, layer = code // 10, code % 10
        if layer:
            rows.update(range(at // width, (at + count - 1) // width + 1))
        at += count
    return rows


class Faults(StudioTest):
    def setUp(self):
        super().setUp()
        self.mounts = []

    def tearDown(self):
        self.kill_leftovers()
        for path in reversed(self.mounts):
            subprocess.run(["umount", path], capture_output=True, timeout=TOOL_TIMEOUT)
        for folder, _, _ in os.walk(self.tmp):  # what permissions locked, for the clean-up
            os.chmod(folder, 0o755)
        super().tearDown()

    # --- what the file system refuses

    def read_only(self, folder):
        """Makes FOLDER read-only: a read-only bind mount for root, permissions otherwise."""
        if ROOT and not MOUNTS:
            self.skipTest("permissions do not stop root, and " + NO_MOUNTS)
        if ROOT:
            run("mount", "--bind", folder, folder)
            self.mounts.append(folder)
            run("mount", "-o", "remount,ro,bind", folder)
        else:
            for sub, _, _ in os.walk(folder):
                os.chmod(sub, 0o555)

    def writable_again(self, folder):
        if ROOT:
            run("umount", folder)
            self.mounts.remove(folder)
        else:
            for sub, _, _ in os.walk(folder):
                os.chmod(sub, 0o755)

    # --- the studio's windows

    def new_window(self, proc, known):
        """The studio's window that is not in KNOWN (a second studio's, a message box)."""
        def found():
            if proc.poll() is not None:
                self.fail("the studio ended (exit code %s)" % proc.returncode)
            return [w for w in self.x.find_windows("^%s$" % TITLE) if w not in known]
        windows = wait_until(found, START_TIMEOUT, 0.2)
        if not windows:
            self.fail("no new window named %r appeared" % TITLE)
        return windows[0]

    def answer(self, proc, box, key="Return"):
        self.x.xdotool("windowfocus", "--sync", str(box))
        self.x.xdotool("key", key)
        self.assertTrue(wait_until(lambda: box not in self.x.find_windows("^%s$" % TITLE),
                                   SHOT_TIMEOUT, 0.2), "the message box stayed")
        self.assertIsNone(proc.poll())

    def picture_box(self, win):
        self.x.xdotool("mousemove", "600", "700")
        box = wait_until(lambda: box_of(self.x.screenshot(win), GREY), START_TIMEOUT, 0.3)
        self.assertIsNotNone(box, "the picture did not show")
        return box

    def save_key(self, win):
        self.x.xdotool("windowfocus", "--sync", str(win))
        self.x.xdotool("key", "ctrl+s")

    def project_in(self, folder, name="Lake.kvx"):
        path = os.path.join(folder, name)
        os.makedirs(folder, exist_ok=True)
        picture = sf.jpeg(W, H, [("#404040", (0, 0, W - 1, H - 1))])
        with open(path, "wb") as f:
            f.write(sf.project(picture, W, H, sf.empty_mask(W, H)))
        return path

    def open_and_paint(self, path, row=40):
        """The studio on PATH with one stroke at picture row ROW; (process, window)."""
        known = set(self.x.find_windows("."))
        p = self.start(path)
        win = self.new_window(p, known)
        box = self.picture_box(win)
        self.stroke((box[0], box[1] + row - 40))
        return p, win

    def failed_save(self, proc, win, path, before):
        """Ctrl+S, which fails: a box says why, and PATH keeps the bytes BEFORE. Returns the
        windows that were there before the box."""
        known = set(self.x.find_windows("."))
        self.save_key(win)
        self.answer(proc, self.new_window(proc, known))
        with open(path, "rb") as f:
            self.assertEqual(f.read(), before)
        return known

    def parts_beside(self, path):
        folder, name = os.path.split(path)
        return [n for n in os.listdir(folder) if n.startswith(name + ".")]

    # --- the cases

    def test_saving_into_a_read_only_folder_says_why_and_keeps_the_edits(self):
        folder = os.path.join(self.tmp, "projects")
        path = self.project_in(folder)
        with open(path, "rb") as f:
            before = f.read()
        p, win = self.open_and_paint(path)
        self.read_only(folder)
        known = self.failed_save(p, win, path, before)
        # Still edited: closing asks, and Yes fails the same way and keeps the window open.
        self.x.request_close(win)
        question = self.new_window(p, known)
        self.answer(p, question, "Return")
        self.answer(p, self.new_window(p, known | {question}))
        # The edits are still there: once the folder takes files again, Ctrl+S saves the
        # stroke, and closing then asks nothing.
        self.writable_again(folder)
        self.save_key(win)
        self.assertTrue(wait_until(lambda: water_rows(path), SHOT_TIMEOUT, 0.3),
                        "the kept stroke was not saved")
        self.assertEqual(self.close(p, win), 0)

    @unittest.skipUnless(MOUNTS, NO_MOUNTS)
    def test_saving_onto_a_full_file_system_keeps_the_old_file_and_says_so(self):
        folder = os.path.join(self.tmp, "full")
        os.mkdir(folder)
        run("mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", folder)
        self.mounts.append(folder)
        path = self.project_in(folder)
        with open(path, "rb") as f:
            before = f.read()
        p, win = self.open_and_paint(path)
        fd = os.open(os.path.join(folder, "filler"), os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(fd, b"\0" * 4096):  # what is left of the 2 MB
                pass
        except OSError:
            pass
        finally:
            os.close(fd)
        self.failed_save(p, win, path, before)
        self.assertEqual(self.parts_beside(path), [])
        self.assertEqual(self.close(p, win, answer="Escape"), 0)  # still edited: No

    def test_a_data_folder_that_cannot_be_written_is_named_once(self):
        for sub in ("Files", "images", "Sounds"):
            os.makedirs(os.path.join(self.studio_folder, sub))
        self.read_only(self.studio_folder)
        known = set(self.x.find_windows("."))
        p = self.start()
        box = self.new_window(p, known)  # the one message, before the window shows
        self.assertEqual(self.x.find_windows("^%s$" % TITLE), [box])
        self.answer(p, box)
        win = self.new_window(p, known | {box})
        # The welcome page is up and says nothing more, not even when the window closes.
        self.assertEqual(self.close(p, win), 0)
        self.assertEqual(sorted(os.listdir(self.studio_folder)), ["Files", "Sounds", "images"])

    @unittest.skipUnless(MOUNTS, "a home folder of the test's own in place of the account's "
                         "needs a mount namespace: " + NO_MOUNTS)
    def test_without_home_the_account_home_folder_holds_the_data_folder(self):
        account_home = pwd.getpwuid(os.getuid()).pw_dir
        # The account's home is the test's folder, in a mount namespace of the studio's own.
        prefix = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                  'mount --bind "$1" "$2" && shift 2 && exec "$@"', "sh", self.home,
                  account_home]
        known = set(self.x.find_windows("."))
        p = self.start(unset=("HOME",), prefix=prefix)
        win = self.new_window(p, known)
        self.assertEqual(self.close(p, win), 0)
        for sub in ("Files", "images", "Sounds"):
            self.assertTrue(os.path.isdir(os.path.join(self.studio_folder, sub)), sub)
        self.assertTrue(os.path.isfile(os.path.join(self.studio_folder, "MVStudio.ini")))

    def test_two_studios_saving_one_project_each_save_whole_and_the_later_asks(self):
        path = self.project_in(os.path.join(self.tmp, "shared"))
        first, win1 = self.open_and_paint(path, row=40)
        second, win2 = self.open_and_paint(path, row=200)
        self.save_key(win1)
        saved_first = wait_until(lambda: (water_rows(path) or set()) & {40}, SHOT_TIMEOUT, 0.3)
        self.assertTrue(saved_first, "the first studio's save did not land")
        # The second studio read the file before that save: it asks before overwriting it.
        known = set(self.x.find_windows("."))
        self.save_key(win2)
        box = self.new_window(second, known)
        self.answer(second, box, "Escape")  # No: the first studio's file stays
        rows = water_rows(path)
        self.assertIn(40, rows)
        self.assertNotIn(200, rows)
        self.save_key(win2)
        box = self.new_window(second, known)
        self.answer(second, box, "Return")  # Yes
        done = wait_until(lambda: (water_rows(path) or set()) & {200}, SHOT_TIMEOUT, 0.3)
        self.assertTrue(done, "the second studio's save did not land")
        self.assertNotIn(40, water_rows(path))  # its own project, whole
        self.assertEqual(self.parts_beside(path), [])
        self.assertEqual(self.close(second, win2), 0)
        self.assertEqual(self.close(first, win1), 0)


if __name__ == "__main__":
    sys.exit(studio.main_of(__doc__))
